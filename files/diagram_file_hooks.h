// What the diagram reader and writer ask of modules that are built
// elsewhere (real-time driver, Library menu). The variable conflicts of add
// mode go to the view (View::resolveVariableConflicts). Each hook may be left empty; the
// reader and writer then behave as when that module is absent.
#pragma once

#include <functional>

namespace dvx {

struct Node;

struct DiagramFileHooks {
    // RTGETINITSTR: the driver's initialisation text area (at least 513
    // bytes), or null when there is no driver text.
    std::function<char*()> realTimeInitText;
    // A library compound was read: append it to the "&Library" menu.
    std::function<void(Node* block)> addLibraryEntry;
};

DiagramFileHooks& diagramFileHooks();
void resetDiagramFileHooks();

}  // namespace dvx
