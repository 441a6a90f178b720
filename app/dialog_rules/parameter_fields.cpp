/*
 * Decides which add-on parameters are texts, carries such texts inside a double, and words the
 * dialog titles. Packing and unpacking copy raw bytes, so a packed value must not be used or
 * converted as a number.
 */
#include "app/dialog_rules/parameter_fields.h"

#include <cstring>

#include "model/catalogue/block_type.h"

namespace dvx {

bool isTextParameter(const char* label, int blockKind) {
    if (blockKind != kKindUserFunction || !label) return false;
    std::string lower(label);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower.find("name") != std::string::npos;
}

double packParameterText(const std::string& text) {
    char bytes[kTextParameterChars] = {};
    // Longer text is cut without notice: "filename.dat" is kept as "filename".
    std::memcpy(bytes, text.data(), std::min<std::size_t>(text.size(), kTextParameterChars));
    double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

std::string unpackParameterText(double value) {
    // The ninth byte stays zero and ends a text that fills all eight.
    char bytes[kTextParameterChars + 1] = {};
    std::memcpy(bytes, &value, kTextParameterChars);
    return std::string(bytes);
}

std::string changeParametersTitle(const char* typeName) {
    return std::string("Change ") + (typeName ? typeName : "") + " block parameters";
}

std::string addonParametersTitle(const char* blockText) {
    return std::string("Change ") + (blockText ? blockText : "") + " parameters";
}

}  // namespace dvx
