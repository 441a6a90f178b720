// The entry points of the dialogs: one function per gesture or command.
// The canvas connects its block-dialog and rename requests here; the shell
// calls the setup dialogs from its menus. Every function runs its dialog
// modally and returns whether it was confirmed.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace dvx {
struct Node;
}

namespace dvx::ui {

// Once at start-up: fills the block dialog hooks of the kinds whose dialogs
// need their module (linear systems, add-on and real-time blocks, the
// displays), and keeps the exported field helpers in the program (no code
// of the program calls them; add-ons find them when they are loaded).
void installDialogs();

// The core's requests through its view (model/util/view.h): the window's
// View::openBlockDialog(block) calls openBlockDialog(block, false, window)
// and View::askCompoundName(compound) calls askCompoundName(compound,
// window).
bool askCompoundName(Node* compound, QWidget* parent);

// The parameter gesture on a block (right-click or double click);
// `ctrlHeld` asks a user function block for its DLL setup.
bool openBlockDialog(Node* block, bool ctrlHeld, QWidget* parent);

// The rename tool: the rename dialog of the block's kind, or "Cannot
// rename that block.".
bool renameBlock(Node* block, QWidget* parent);

// Simulate menu and File menu dialogs.
bool openSimulationSetup(QWidget* parent);
bool openOptimizationSetup(QWidget* parent);
bool openPageSetup(QWidget* parent);

// "Code Gen Setup": the path of the created output file, or nothing when
// cancelled. The folder chosen is remembered (settings key "codeGenDir").
std::optional<QString> openCodeGenSetup(QWidget* parent);

}  // namespace dvx::ui
