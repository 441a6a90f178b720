// Block names and captions.
#pragma once

#include <string>

#include "model/node.h"

namespace dvx {

constexpr int kNodeNameBufferSize = 128;
constexpr int kMaxDisplayedParams = 12;

// The catalogue name of the block's type; with parameter display on (View
// detailed block parameters, command 231) and parameters present, followed by
// "(" up to 12 parameters (set values, "%.14g"; a parameter whose label
// contains "name" as its 8 bytes of text in double quotes) separated by ","
// and ")". Built in one of two static 128-character buffers used in turn, so
// two names can appear in one message; cut to fit.
const char* nodeName(const Node* block);

// Set value of parameter `i` as the block shows it: "%.6g" (or "%.14g" in
// high precision), a text parameter (label containing "name") as its up to
// 8 characters. "" when the block has no such parameter.
std::string parameterText(const Node* block, int i);

// Catalogue name followed by the decimal id ("%s%d"), for messages.
std::string nameWithId(const Node* block);

// The text drawn in the block (see caption rules in names.cpp): integrators
// "1/S" plus the name from its first "(", "1/Z", "e-sTd", "S&H", "+",
// displayed values with "%.6g" (or "%.14g" in high precision), the date,
// "V->S", "S->V", a kind hook's text, else the block's name, else nodeName.
std::string caption(const Node* block);

// Parameter display switch (command 231), off by default.
void setShowBlockParameters(bool on);
bool showBlockParameters();

// High Precision Display preference, off by default.
void setHighPrecisionDisplay(bool on);
bool highPrecisionDisplay();

}  // namespace dvx
