// The settings file "dravex.ini", section "Dravex".
//
// The file lives in $XDG_CONFIG_HOME/dravex/ (else ~/.config/dravex/). It is
// read and written one key at a time; writing a key keeps every other line
// of the file as it was. A missing or unreadable file reads as missing keys.
#pragma once

#include <cstdint>
#include <string>

namespace dvx {

constexpr const char* kSettingsFileName = "dravex.ini";
constexpr const char* kSettingsSection = "Dravex";

// Full path of the settings file (the folder is created on the first write).
std::string settingsFilePath();

// Writes. Only writeSettingText reports the outcome; the others ignore a
// refused write, as every caller does.
bool writeSettingText(const char* key, const std::string& text);
void writeSettingInt(const char* key, int value);
void writeSettingColour(const char* key, std::uint32_t value);
void writeSettingBits(const char* key, std::uint32_t value);
void writeSettingReal(const char* key, double value);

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
// holding a value text already.
int parseSettingInt(const std::string& text);          // 16-bit, leading digits
std::uint32_t parseSettingHex(const std::string& text); // optional "0x"
double parseSettingReal(const std::string& text);

}  // namespace dvx
