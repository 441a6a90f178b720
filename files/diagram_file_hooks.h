// What the diagram reader and writer ask of modules that are built
// elsewhere (real-time driver, Library menu, DLL blocks, the variable
// conflict resolution of add mode). Each hook may be left empty; the
// reader and writer then behave as when that module is absent.
#pragma once

#include <functional>
#include <vector>

namespace dvx {

struct Node;

struct DiagramFileHooks {
    // RTGETINITSTR: the driver's initialisation text area (at least 513
    // bytes), or null when there is no driver text.
    std::function<char*()> realTimeInitText;
    // A library compound was read: append it to the "&Library" menu.
    std::function<void(Node* block)> addLibraryEntry;
    // Add mode: resolve the variable-name conflicts collected while loading
    // (the variables set aside). Empty: each is linked again, which reports
    // it and removes its input wire.
    std::function<void(const std::vector<Node*>& setAside)> resolveVariableConflicts;
};

DiagramFileHooks& diagramFileHooks();
void resetDiagramFileHooks();

}  // namespace dvx
