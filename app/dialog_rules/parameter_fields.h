// The fields of the parameter dialogs: which parameters are texts and how a
// text lives in the 8 bytes of a parameter value.
#pragma once

#include <string>

namespace dvx {

constexpr int kTextParameterChars = 8;

// A parameter whose label contains "name" (any letter case) in an add-on
// (user function) block is a text of at most 8 characters.
bool isTextParameter(const char* label, int blockKind);

// The text's first 8 characters in the value's 8 bytes (zero-filled).
double packParameterText(const std::string& text);
// The text held in a value's 8 bytes (up to the first zero byte).
std::string unpackParameterText(double value);

// "Change %s block parameters" with the catalogue name.
std::string changeParametersTitle(const char* typeName);
// "Change %Fs parameters" with the add-on block's text.
std::string addonParametersTitle(const char* blockText);

}  // namespace dvx
