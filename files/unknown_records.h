// File data kept per block for the diagram writer: block-type records of
// kinds whose own module is not built yet (kept verbatim, in file order, and
// written back unchanged after the block's text record), a compound's
// picture settings, and the original type of a block whose add-on type was
// not available (so that saving keeps it for a later session that has the
// add-on).
//
// The data lives beside the block, keyed by its address; it is dropped
// when the block is destroyed (through the model's side-data hooks) and
// copied when the block is cloned.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dvx {

struct Node;

struct BlockFileExtras {
    // Whole records without their line end, e.g. "pt=\"Title\"" or
    // "DLF[2]=\n1.5\n2.5"; line breaks inside are "\n".
    std::vector<std::string> records;
    // Compound picture ("Mb" and "MB"): kept even when the picture file
    // could not be loaded, so that saving does not drop the setting.
    bool showsPicture = false;
    std::int16_t pictureCell[4] = {0, 0, 1, 1};
    void* picture = nullptr;          // loadDib result (GALLOC), or null
    // Unavailable add-on block: its type name and its value list as read,
    // "(" ... ")" included, or "" when it had none.
    std::string unavailableType;
    std::string unavailableValues;
    // A DLL (userFunction) block's value list as read, "(" ... ")": its
    // values belong in the parameter area that binding its DLL gives it,
    // so until then they are kept and written back as they were.
    std::string dllValues;
};

// The extras of `block`, created empty on first use.
BlockFileExtras& blockFileExtras(const Node* block);
// The extras of `block`, or null when it has none.
const BlockFileExtras* findBlockFileExtras(const Node* block);
void dropBlockFileExtras(const Node* block);
// Drops every entry (New, tests).
void clearBlockFileExtras();
std::size_t blockFileExtrasCount();

}  // namespace dvx
