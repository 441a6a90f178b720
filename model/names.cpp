// Block names for messages and the caption drawn in a block.
#include "model/names.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "model/catalogue/block_type.h"
#include "model/extensions.h"

namespace dvx {
namespace {

// Turns a block into text for messages and for drawing, using two display switches and a pair of
// buffers kept in one static record. nodeName writes into the buffers in turn, so its result lasts
// until the second call after it, while the other functions return strings of their own. caption
// tries the kind's own hook, then fixed rules for some kinds, then the block's name, and falls
// back to nodeName.
struct NameState {
    char buffers[2][kNodeNameBufferSize] = {};
    int next = 0;
    bool showParameters = false;
    bool highPrecision = false;
};

NameState& nameState() {
    static NameState state;
    return state;
}

const char* typeName(const Node* block) {
    // A missing block, type or name gives "", so callers can format the result without testing it.
    return block && block->blockType && block->blockType->name ? block->blockType->name : "";
}

// A parameter whose label mentions "name" holds up to 8 characters of text
// in its double's bytes.
bool isTextParameter(const BlockType* type, int i) {
    if (!type->paramDefs || !type->paramDefs[i].label) return false;
    const char* label = type->paramDefs[i].label;
    // The comparison ignores case and stops at the first mismatch, so it never reads past the
    // closing zero. "FileName" matches at its fifth character.
    for (const char* p = label; *p; ++p)
        if (std::tolower(static_cast<unsigned char>(p[0])) == 'n' &&
            std::tolower(static_cast<unsigned char>(p[1])) == 'a' &&
            std::tolower(static_cast<unsigned char>(p[2])) == 'm' &&
            std::tolower(static_cast<unsigned char>(p[3])) == 'e')
            return true;
    return false;
}

std::string formatValue(double value) {
    char text[40];
    // 1234567 becomes "1.23457e+06" normally and "1234567" in high precision.
    std::snprintf(text, sizeof text, nameState().highPrecision ? "%.14g" : "%.6g", value);
    return text;
}

}  // namespace

void setShowBlockParameters(bool on) { nameState().showParameters = on; }
bool showBlockParameters() { return nameState().showParameters; }
void setHighPrecisionDisplay(bool on) { nameState().highPrecision = on; }
bool highPrecisionDisplay() { return nameState().highPrecision; }

const char* nodeName(const Node* block) {
    NameState& state = nameState();
    char* buffer = state.buffers[state.next];
    // The index runs 0, 1, 0, so a third call overwrites the text returned by the first.
    state.next = 1 - state.next;
    std::string text = typeName(block);
    const BlockType* type = block ? block->blockType : nullptr;
    if (state.showParameters && type && type->paramCount > 0 && block->params) {
        const int count = type->paramCount < kMaxDisplayedParams ? type->paramCount : kMaxDisplayedParams;
        text += '(';
        for (int i = 0; i < count; ++i) {
            if (i > 0) text += ',';
            // The set values follow the working values: with 3 parameters, parameter 1 is read
            // from index 4.
            const double* value = &block->params[type->paramCount + i];
            char part[48];
            if (isTextParameter(type, i)) {
                // Nine zeroed bytes for eight of text: the ninth ends the string when all eight
                // are used.
                char chars[9] = {};
                std::memcpy(chars, value, 8);
                std::snprintf(part, sizeof part, "\"%s\"", chars);
            } else {
                std::snprintf(part, sizeof part, "%.14g", *value);
            }
            text += part;
        }
        text += ')';
    }
    // The text goes through "%s" so that a percent sign in a name is not taken as a format. At
    // most 127 characters remain.
    std::snprintf(buffer, kNodeNameBufferSize, "%s", text.c_str());
    return buffer;
}

std::string parameterText(const Node* block, int i) {
    const BlockType* type = block ? block->blockType : nullptr;
    // The index is checked before the array is touched; a block without such a parameter gives "".
    if (!type || !block->params || i < 0 || i >= type->paramCount) return {};
    const double* value = &block->params[type->paramCount + i];
    if (isTextParameter(type, i)) {
        char chars[9] = {};
        std::memcpy(chars, value, 8);
        return chars;
    }
    // Follows the precision switch, whereas nodeName writes 14 digits whatever the switch says.
    return formatValue(*value);
}

std::string nameWithId(const Node* block) {
    // The extra 16 characters leave room for the id behind a name that fills the usual buffer.
    char text[kNodeNameBufferSize + 16];
    std::snprintf(text, sizeof text, "%s%d", typeName(block), block ? block->id : 0);
    return text;
}

std::string caption(const Node* block) {
    if (!block) return "";
    if (const auto ownCaption = behaviorOf(block).extension.caption) {
        std::string text;
        // A hook that returns false declines, and the rules below apply; whatever it put in the
        // text is dropped.
        if (ownCaption(block, text)) return text;
    }
    const int paramCount = block->blockType ? block->blockType->paramCount : 0;
    switch (block->kind) {
    case kKindDisplay: case kKindSlider:
        // Index 0 is the working value, so the caption follows what the block currently holds.
        return block->params ? formatValue(block->params[0]) : formatValue(0);
    case kKindConst: case kKindGain:
        // Index paramCount is the first set value: with one parameter it is index 1, so changes to
        // the working value do not show.
        return block->params ? formatValue(block->params[paramCount]) : formatValue(0);
    case kKindDate: {
        // The clock is read at each call, so the caption is only as fresh as the last drawing.
        const std::time_t now = std::time(nullptr);
        char text[32] = {};
        std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", std::localtime(&now));
        return text;
    }
    case kKindVecToScalar: return "V->S";
    case kKindScalarToVec: return "S->V";
    default:
        break;
    }
    // An empty name counts as none and leads to the type name.
    if (block->name && block->name[0]) return block->name;
    return nodeName(block);
}

}  // namespace dvx
