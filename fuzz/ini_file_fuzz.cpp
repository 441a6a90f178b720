// libFuzzer target: any bytes read as a settings file ("dravex.ini"), with
// a section, a key and a value taken from the input's first lines. Reading
// must end without a crash or a hang; a storable key written into the text
// must read back as its value (blanks around it dropped), and a write must
// leave every other key of the file as it read before. Every 16th input
// goes through a real file: write, then read back. A value read is also
// parsed in the forms the settings take (16-bit integer, hex, real).
// Run: scripts/fuzz.sh fuzz_ini_file fuzz/corpus/fuzz_ini_file -- -max_len=4096
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "files/ini_file.h"
#include "files/settings.h"
#include "fuzz/fuzz_scratch.h"

namespace {

// The next line of `rest` (without its "\n"), which it removes.
std::string_view takeLine(std::string_view& rest) {
    const std::size_t nl = rest.find('\n');
    const std::string_view line = rest.substr(0, nl);
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    return line;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

void fail(const char* what, std::string_view section, std::string_view key) {
    std::fprintf(stderr, "settings file: %s ([%.*s] %.*s)\n", what, static_cast<int>(section.size()),
                 section.data(), static_cast<int>(key.size()), key.data());
    std::abort();
}

bool sameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view section = takeLine(rest);
    const std::string_view key = takeLine(rest);
    const std::string_view value = takeLine(rest);
    const std::string_view otherKey = takeLine(rest);
    const std::string_view text = rest;

    const std::optional<std::string> before = dvx::findIniValue(text, section, key);
    const std::optional<std::string> otherBefore = dvx::findIniValue(text, section, otherKey);
    if (before) {
        // The value forms a setting is read in.
        (void)dvx::parseSettingInt(*before);
        (void)dvx::parseSettingHex(*before);
        (void)dvx::formatSettingReal(dvx::parseSettingReal(*before));
    }
    const std::string written = dvx::withIniValue(text, section, key, value);
    if (!dvx::isStorableIniSection(section) || !dvx::isStorableIniAssignment(key, value)) return 0;

    const std::optional<std::string> after = dvx::findIniValue(written, section, key);
    if (!after || *after != trimmed(value)) fail("a written key does not read back", section, key);
    if (!sameKey(key, otherKey) && dvx::findIniValue(written, section, otherKey) != otherBefore)
        fail("a write changed another key", section, otherKey);
    if (before && *before == trimmed(value) && dvx::withIniValue(written, section, key, value) != written)
        fail("writing a key again changed the text", section, key);

    static unsigned count = 0;
    if (++count % 16 == 0) {
        static const std::string path = dvx::fuzz::scratchPath("ini", ".ini");
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
            const std::string s(section), k(key);
            if (!dvx::writeIniValue(path, s, k, value)) fail("a storable key was not written", section, key);
            const std::optional<std::string> read = dvx::readIniValue(path, s, k);
            if (!read || *read != trimmed(value)) fail("a key written to a file does not read back", section, key);
            std::remove(path.c_str());
        }
    }
    return 0;
}
