// How the dialogs read and write numbers.
//
// Numbers are always written and read with a '.' decimal point, whatever
// the user's locale. Two readings exist: the lenient one of the exported
// field helpers (letters in lower case, "e" and "pi" as constants, else the
// leading decimal number, 0 when there is none) and the strict one used
// when a dialog is confirmed, which refuses text that is not one whole
// number, so that a typo never turns silently into a different value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dvx {

constexpr double kDialogE = 2.718281828;
constexpr double kDialogPi = 3.141592653589793;
constexpr int kDialogNumberMaxChars = 64;
constexpr int kDialogHexMaxChars = 32;

// "%.14g" in the C locale.
std::string formatDialogNumber(double value);

// The lenient reading: at most 64 characters are looked at.
double readDialogNumber(const std::string& text);

// The strict reading: blanks around the text are ignored; "e" and "pi" in
// any letter case are the constants; otherwise the whole text must be one
// decimal number (C locale). Empty text, "1,5", "1e" or "2x" give nothing.
std::optional<double> parseDialogNumber(const std::string& text);

// A whole number of the strict reading that fits in [lo, hi].
std::optional<long> parseDialogInteger(const std::string& text, long lo, long hi);

// The message shown for text the strict reading refuses.
std::string invalidNumberMessage(const std::string& text);

// "%02X" of the low byte.
std::string formatDialogHex(int value);
// At most 32 characters read as a hexadecimal number (an optional "0x"
// prefix; reading stops at the first character that is not a hex digit;
// 0 when there is none).
std::int32_t readDialogHex(const std::string& text);

// A list of numbers separated by blanks (strict reading of each). The
// first word that is not a number is returned in `badWord`.
std::optional<std::vector<double>> parseNumberList(const std::string& text,
                                                   std::string* badWord = nullptr);

// The numbers joined by single blanks, each as coefficient lists show it
// (floatToString of model/util/number_text.h: "-.5", ".25"; 0 stays "0").
std::string numberListText(const std::vector<double>& values);

}  // namespace dvx
