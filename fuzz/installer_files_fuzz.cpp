// libFuzzer target: what the installer reads and writes beyond the setup
// script's own text. The first byte picks one:
//   0  a settings file the "Profile" section edits (any text already there),
//      with the section, key and value from the input's first lines: a
//      sane key written reads back, and every other key stays as it read;
//   1  program groups from a setup script ("progman.groups" and the group
//      sections), made as menu and desktop entry files in a scratch folder:
//      every file stays in that folder, and an entry's values stay on
//      their own lines;
//   2  the copy list of a setup script: entries of "app.copy.appstuff" and
//      the sections they name, their path codes against the "disks"
//      section, the disk passes, and the command line words.
// Run: scripts/fuzz.sh fuzz_installer_files fuzz/corpus/fuzz_installer_files -- -max_len=4096
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "install/desktop_groups.h"
#include "install/installer.h"
#include "install/path_codes.h"
#include "install/profile_file.h"
#include "install/setup_script.h"
#include "fuzz/fuzz_scratch.h"

using namespace dvx::install;
namespace fs = std::filesystem;

namespace {

void fail(const std::string& what) {
    std::fprintf(stderr, "installer files: %s\n", what.c_str());
    std::abort();
}

const std::string& scratch() {
    static const std::string folder = dvx::fuzz::scratchPath("installer");
    return folder;
}

std::string takeLine(std::string_view& rest) {
    const std::size_t nl = rest.find('\n');
    const std::string line(rest.substr(0, nl));
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    return line;
}

std::string trimmed(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Names a line of a settings file can hold so that they read back.
bool saneName(const std::string& s, const char* forbidden) {
    return !s.empty() && trimmed(s) == s && s.find_first_of(forbidden) == std::string::npos && s[0] != ';' &&
           s[0] != '[';
}

void profile(std::string_view rest) {
    const std::string section = takeLine(rest), key = takeLine(rest), value = takeLine(rest),
                      other = takeLine(rest);
    const std::string file = scratch() + "/app.ini";
    fs::create_directories(scratch());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << rest;
    const auto otherBefore = readProfileString(file, section, other);
    (void)readProfileString(file, section, key);
    if (!writeProfileString(file, section, key, value)) fail("a settings file in the scratch folder was not written");
    if (!saneName(section, "[]\r\n") || !saneName(key, "=\r\n") || value.find_first_of("\r\n") != std::string::npos)
        return;
    const auto after = readProfileString(file, section, key);
    if (!after || *after != trimmed(value)) fail("a written key does not read back: [" + section + "] " + key);
    if (!equalsIgnoreCase(key, other) && readProfileString(file, section, other) != otherBefore)
        fail("a write changed another key: [" + section + "] " + other);
}

// Every line of a desktop entry file is a header, "Key=value" of the keys
// the installer writes, or empty.
void checkDesktopEntry(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line == "[Desktop Entry]") continue;
        const std::string key = line.substr(0, line.find('='));
        if (key != "Type" && key != "Name" && key != "Exec" && key != "Terminal" && key != "Categories")
            fail("a desktop entry holds a line of its own: " + line);
    }
}

void groups(const std::string& text) {
    const SetupScript script = SetupScript::fromText(text);
    const ScriptSection* list = script.section("progman.groups");
    if (!list) return;
    const fs::path root = scratch() + "/desktop";
    std::error_code ec;
    fs::remove_all(root, ec);
    DesktopGroups desktop({(root / "data").string(), (root / "config").string()});
    int made = 0;
    for (const auto& entry : list->entries) {
        if (++made > 8) break;
        const std::string group = entryField(entry, 1).value_or("");
        if (group.empty()) continue;
        desktop.createGroup(group);
        if (const ScriptSection* items = script.section(group)) {
            int n = 0;
            for (const auto& item : items->entries) {
                if (++n > 8) break;
                desktop.addItem(entryField(item, 2).value_or(""), entryField(item, 3).value_or(""),
                                entryField(item, 1).value_or(""));
            }
        }
    }
    if (!fs::exists(root)) return;
    const std::string inside = fs::canonical(root).string() + "/";
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (fs::canonical(e.path()).string().rfind(inside, 0) != 0) fail("a file outside the scratch folder");
        if (e.path().extension() == ".desktop" || e.path().extension() == ".directory") checkDesktopEntry(e.path());
    }
}

void copyList(const std::string& text) {
    const SetupScript script = SetupScript::fromText(text);
    const PathContext ctx{&script, "/cfg", "/dest", "/src/disk1"};
    std::vector<CopyItem> items;
    std::vector<std::string> words;
    const ScriptSection* list = script.section("app.copy.appstuff");
    if (!list) return;
    for (const auto& entry : list->entries) {
        const std::string source = entryField(entry, 1).value_or("");
        const std::string dest = entryField(entry, 2).value_or("");
        (void)resolvePath(ctx, dest);
        words.push_back(dest);
        if (!source.empty() && source[0] == '#') {
            (void)sectionFlagsOf(source.substr(1));
            if (const ScriptSection* s = script.section(source.substr(1)))
                for (const auto& e : s->entries) {
                    CopyItem item{entryField(e, 1).value_or(""), entryField(e, 2).value_or(""),
                                  entryField(e, 3).value_or(""), true, true, s->name, 0};
                    items.push_back(item);
                }
        } else {
            items.push_back({source, "", "", false, false, "", 0});
        }
    }
    const auto ordered = inDiskPassOrder(items);
    if (ordered.size() != items.size()) fail("the disk passes lost an entry");
    for (const auto& item : ordered) {
        const std::string resolved = resolvePath(ctx, item.sourceSpec);
        (void)fileNamePart(resolved);
        (void)directoryPart(resolved);
        (void)nativePath(item.sourceSpec);
        (void)scriptText(script, item.copyingText);
    }
    (void)parseInstallerCommandLine(words);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0: profile(text); break;
    case 1: groups(text); break;
    default: copyList(text); break;
    }
    return 0;
}
