/*
 * Enters editing and simulation operations in the command table. Both functions only register: an
 * operation runs when its number is dispatched, and a repeated call replaces the same entries.
 */
#include "app/core_commands.h"

#include "app/command_table.h"
#include "engine/sim_commands.h"
#include "model/clipboard.h"
#include "model/compound.h"
#include "model/edit.h"
#include "model/selection.h"
#include "model/tree.h"
#include "model/undo.h"
#include "model/util/command_numbers.h"

namespace dvx {

void registerEditCommands() {
    registerCommand(kCmdUndo, [] { undoLastCommand(); });
    registerCommand(kCmdCut, [] {
        // With nothing selected, Cut does nothing, so cutSelection is not entered from here with
        // an empty selection; Clear follows the same rule.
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
    // Two numbers lead to the same operation, so each must stay registered.
    registerCommand(kCmdStopAlternate, stopCommand);
    registerCommand(kCmdContinue, continueCommand);
    registerCommand(kCmdSingleStep, stepCommand);
    registerCommand(kCmdEvaluateOnce, evaluateOnceCommand);
    registerCommand(kCmdReset, resetCommand);
    registerCommand(kCmdSnapStates, snapStatesCommand);
}

}  // namespace dvx
