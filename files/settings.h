// The settings file "dravex.ini", section "Dravex".
//
// The file lives in $XDG_CONFIG_HOME/dravex/ (else ~/.config/dravex/). It is
// read and written one key at a time; writing a key keeps every other line
// of the file as it was. A missing or unreadable file reads as missing keys.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dvx {

constexpr const char* kSettingsFileName = "dravex.ini";
constexpr const char* kSettingsSection = "Dravex";

// Full path of the settings file: $XDG_CONFIG_HOME/dravex/dravex.ini when
// XDG_CONFIG_HOME is an absolute path, else $HOME/.config/dravex/dravex.ini
// (the home folder of the user's account when HOME is unset). Evaluated on
// every call; the folder is created on the first write.
std::string settingsFilePath();

// Writes. Only writeSettingText reports the outcome; the others ignore a
// refused write, as every caller does.
bool writeSettingText(const char* key, const std::string& text);
void writeSettingInt(const char* key, int value);
void writeSettingColour(const char* key, std::uint32_t value);
void writeSettingBits(const char* key, std::uint32_t value);
void writeSettingReal(const char* key, double value);

// Writes several keys with one rewrite of the file (the placement keys of
// one frame event, "stateFlags" with "cxRadius"). Values are texts in their
// written form (see the format functions below). False when refused.
bool writeSettingTexts(const std::vector<std::pair<std::string, std::string>>& keyValues);

// Reads the text of `key`, cut to `maxChars` characters; a missing key reads
// as "". Returns the number of characters read.
int readSettingText(const char* key, std::string& out, int maxChars);

// True and `target` set when the key exists and is not empty; false and
// `target` unchanged otherwise (the caller's prior value is the default).
bool readSettingInt(const char* key, int& target);          // 16-bit value
bool readSettingColour(const char* key, std::uint32_t& target);
bool readSettingBits(const char* key, std::uint32_t& target);
bool readSettingReal(const char* key, double& target);

// Parsers of the value representations, exposed for tests and for callers
// holding a value text already. Each reads only the first characters of the
// text, as the file readers do: 31 for integers and hexadecimal, 63 for reals.
//  - integer: blanks and tabs skipped, an optional sign, then decimal digits
//    up to the first other character (none gives 0); kept in 16 bits.
//  - hexadecimal (colours, bit sets): blanks and tabs skipped, an optional
//    "0x", then hexadecimal digits up to the first other character (none
//    gives 0); values beyond 32 bits give 0xffffffff.
//  - real: decimal floating-point text with a "." whatever the locale;
//    text that is not a number gives 0.
int parseSettingInt(const std::string& text);          // 16-bit, leading digits
std::uint32_t parseSettingHex(const std::string& text); // optional "0x"
double parseSettingReal(const std::string& text);

// Written forms: decimal ("-" when negative), "0x" and lowercase hex digits
// without leading zeros, lowercase hex digits without prefix, and "%.6g"
// with a "." whatever the locale.
std::string formatSettingInt(int value);
std::string formatSettingColour(std::uint32_t value);
std::string formatSettingBits(std::uint32_t value);
std::string formatSettingReal(double value);

}  // namespace dvx
