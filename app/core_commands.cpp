/*
 * Fills the command table with the editing, simulation and code generation commands. Each entry
 * forwards to an operation of the model, the engine or the code generator, so little is decided
 * here beyond the checks for an empty selection and a cancelled file choice.
 */
#include "app/core_commands.h"

#include <string>

#include "app/command_table.h"
#include "codegen/code_gen_command.h"
#include "engine/sim_commands.h"
#include "model/clipboard.h"
#include "model/compound.h"
#include "model/edit.h"
#include "model/history.h"
#include "model/selection.h"
#include "model/tree.h"
#include "model/undo.h"
#include "model/util/command_numbers.h"
#include "model/util/view.h"

namespace dvx {

void registerEditCommands() {
    registerCommand(kCmdUndo, [] { undoEdit(); });
    registerCommand(kCmdRedo, [] { redoEdit(); });
    registerCommand(kCmdCut, [] {
        // With nothing selected, Cut does nothing at all; Clear below has the same guard. Copy and
        // Rotate call their operations without this test.
        if (selectionSize() > 0) cutSelection();
    });
    registerCommand(kCmdCopy, [] { copySelection(); });
    registerCommand(kCmdClear, [] {
        if (selectionSize() > 0) clearSelection();
    });
    registerCommand(kCmdRotate, [] { rotateSelection(); });
    registerCommand(kCmdCreateCompound, [] { createCompoundFromSelection(); });
    registerCommand(kCmdGoUp, [] { goUp(); });
}

void registerSimulateCommands() {
    registerCommand(kCmdGo, goCommand);
    registerCommand(kCmdStop, stopCommand);
    // Two command numbers lead to the same stop operation, so both have to be registered.
    registerCommand(kCmdStopAlternate, stopCommand);
    registerCommand(kCmdContinue, continueCommand);
    registerCommand(kCmdSingleStep, stepCommand);
    registerCommand(kCmdEvaluateOnce, evaluateOnceCommand);
    registerCommand(kCmdReset, resetCommand);
    registerCommand(kCmdSnapStates, snapStatesCommand);
}

void registerCodeGenCommand() {
    registerCommand(kCmdCodeGen, [] {
        // The proposed name is fetched before the folder changes, and the file is chosen after it.
        const std::string proposed = proposedCodeFileName();
        enterCodeGenFolder();
        const std::string name = view().chooseFileToSave(proposed);
        if (name.empty()) {
            // An empty name means no file was chosen: the folder entered above is left again and
            // no code is generated.
            leaveCodeGenFolder();
            return;
        }
        runCodeGen(name);
    });
}

}  // namespace dvx
