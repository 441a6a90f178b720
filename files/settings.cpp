/*
 * Stores typed values as texts in one section of the settings file. A write formats the value and
 * passes the text to the ini writer. A typed read fetches the text, parses it and assigns the
 * target only when the text is not empty, so callers put their default there first. The parsers
 * report no errors: a text without digits reads as 0 and still counts as found.
 */
#include "files/settings.h"

#include <locale.h>
#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <optional>

#include "files/ini_file.h"

namespace dvx {

namespace {

constexpr std::size_t kIntegerTextChars = 31;
constexpr std::size_t kHexTextChars = 31;
constexpr std::size_t kRealTextChars = 63;

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir)
        return account->pw_dir;
    return std::string();
}

std::string configFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;  // relative values are ignored
    std::string home = homeFolder();
    if (home.empty()) return std::string();
    return home + "/.config";
}

// The value text of `key`, or nothing when the key is missing or empty.
std::optional<std::string> nonEmptyValue(const char* key) {
    std::optional<std::string> value = readIniValue(settingsFilePath(), kSettingsSection, key);
    // A key with nothing after it counts as missing, so the caller's default stands.
    if (!value || value->empty()) return std::nullopt;
    return value;
}

// The C locale, for reading reals with a "." whatever the user's locale.
locale_t cLocale() {
    // Created on first use and kept for the life of the process; null if creation failed, which
    // parseSettingReal checks.
    static locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

std::string_view skipBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

std::string hexDigits(std::uint32_t value) {
    char buffer[16];
    // to_chars adds no terminator, so the string is built up to result.ptr; 32 bits need at most 8
    // digits.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string settingsFilePath() {
    std::string folder = configFolder();
    if (folder.empty()) return std::string();
    return folder + "/dravex/" + kSettingsFileName;
}

// ---- parsers and written forms ------------------------------------------

int parseSettingInt(const std::string& text) {
    // The cut comes before the skipping, so leading blanks use up some of the 31 characters.
    std::string_view s = skipBlanks(std::string_view(text).substr(0, kIntegerTextChars));
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Accumulating modulo 2^16 keeps the low 16 bits however long the digits run.
    std::uint32_t value = 0;
    while (!s.empty() && s.front() >= '0' && s.front() <= '9') {
        // For "70000" the last step gives 7000 * 10 + 0 = 70000, which the mask reduces to 4464.
        value = (value * 10 + static_cast<std::uint32_t>(s.front() - '0')) & 0xffffu;
        s.remove_prefix(1);
    }
    // Negates within 16 bits: 10 becomes 65526, which the cast below turns into -10. The mask
    // brings "-0" back from 0x10000 to 0.
    if (negative) value = (0x10000u - value) & 0xffffu;
    // Values from 32768 up come out negative: "40000" gives -25536.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

std::uint32_t parseSettingHex(const std::string& text) {
    std::string_view s = skipBlanks(std::string_view(text).substr(0, kHexTextChars));
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
    std::uint64_t value = 0;
    for (char c : s) {
        unsigned digit;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else break;
        value = value * 16 + digit;
        // Stopping at the first value beyond 32 bits also keeps the 64-bit sum from wrapping on a
        // long run of digits.
        if (value > 0xffffffffu) return 0xffffffffu;
    }
    return static_cast<std::uint32_t>(value);
}

double parseSettingReal(const std::string& text) {
    std::string cut = text.substr(0, kRealTextChars);
    locale_t locale = cLocale();
    // Without the C locale, the current locale decides which decimal separator is accepted.
    if (locale == static_cast<locale_t>(nullptr)) return std::strtod(cut.c_str(), nullptr);
    return ::strtod_l(cut.c_str(), nullptr, locale);
}

std::string formatSettingInt(int value) { return std::to_string(value); }

// Blue is the highest of the three colour bytes, so pure blue is written "0xff0000" and pure red
// "0xff".
std::string formatSettingColour(std::uint32_t value) { return "0x" + hexDigits(value); }

std::string formatSettingBits(std::uint32_t value) { return hexDigits(value); }

std::string formatSettingReal(double value) {
    char buffer[32];
    // Six significant digits are kept, so 1234567 is written as "1.23457e+06" and reads back as
    // 1234570.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

// ---- writes ---------------------------------------------------------------

bool writeSettingText(const char* key, const std::string& text) {
    return writeIniValue(settingsFilePath(), kSettingsSection, key, text);
}

bool writeSettingTexts(const std::vector<std::pair<std::string, std::string>>& keyValues) {
    return writeIniValues(settingsFilePath(), kSettingsSection, keyValues);
}

void writeSettingInt(const char* key, int value) { writeSettingText(key, formatSettingInt(value)); }

void writeSettingColour(const char* key, std::uint32_t value) {
    writeSettingText(key, formatSettingColour(value));
}

void writeSettingBits(const char* key, std::uint32_t value) {
    writeSettingText(key, formatSettingBits(value));
}

void writeSettingReal(const char* key, double value) {
    writeSettingText(key, formatSettingReal(value));
}

// ---- reads ----------------------------------------------------------------

int readSettingText(const char* key, std::string& out, int maxChars) {
    // Unlike the typed reads, this one overwrites the target even when the key is missing, so a
    // default must be applied after the call.
    std::optional<std::string> value = readIniValue(settingsFilePath(), kSettingsSection, key);
    out = value ? *value : std::string();
    if (maxChars < 0) maxChars = 0;
    if (out.size() > static_cast<std::size_t>(maxChars)) out.resize(static_cast<std::size_t>(maxChars));
    return static_cast<int>(out.size());
}

bool readSettingInt(const char* key, int& target) {
    std::optional<std::string> value = nonEmptyValue(key);
    if (!value) return false;
    target = parseSettingInt(*value);
    return true;
}

bool readSettingColour(const char* key, std::uint32_t& target) {
    std::optional<std::string> value = nonEmptyValue(key);
    if (!value) return false;
    target = parseSettingHex(*value);
    return true;
}

// Shares the colour reader, so a "0x" prefix is accepted here too, although formatSettingBits
// writes none.
bool readSettingBits(const char* key, std::uint32_t& target) { return readSettingColour(key, target); }

bool readSettingReal(const char* key, double& target) {
    std::optional<std::string> value = nonEmptyValue(key);
    if (!value) return false;
    target = parseSettingReal(*value);
    return true;
}

}  // namespace dvx
