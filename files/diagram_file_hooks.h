// What the diagram reader and writer ask of modules that are built
// elsewhere (real-time driver, Library menu). The variable conflicts of add
// mode go to the view (View::resolveVariableConflicts). Each hook may be left empty; the
// reader and writer then behave as when that module is absent.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace dvx {

struct Node;

// The parameter block of a bound DLL block, as the writer stores it: the
// first `valueCount` doubles go into the block record's value list (those
// whose bit is set in `textValues` as 8-character texts), and `layout`, the
// library's answer to the layout event (null for none), describes the whole
// block for the DP and DL records.
struct DllParamArea {
    unsigned char* area = nullptr;
    std::uint32_t size = 0;
    int valueCount = 0;
    std::uint64_t textValues = 0;
    const char* layout = nullptr;
    bool bound = false;
};

struct DiagramFileHooks {
    // RTGETINITSTR: the driver's initialisation text area (at least 513
    // bytes), or null when there is no driver text.
    std::function<char*()> realTimeInitText;
    // A library compound was read: append it to the "&Library" menu.
    std::function<void(Node* block)> addLibraryEntry;
    // A DLL block's text record was read: bind the library the text names
    // (restoring: the file's connector counts stay) and copy `values` (8-byte
    // slots, texts packed as the block record stores them) into the first
    // doubles of its parameter area. True when the library is bound.
    std::function<bool(Node* block, const std::vector<double>& values)> bindDllBlock;
    // The bound parameter area of a DLL block (bound false when none).
    std::function<DllParamArea(const Node* block)> dllParamArea;
};

DiagramFileHooks& diagramFileHooks();
void resetDiagramFileHooks();

}  // namespace dvx
