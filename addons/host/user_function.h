// User function blocks (kind 65): a block whose text names a library and a
// function ("lib.Function") and calls that function at every evaluation.
// Blocks made from an add-on library's registered entries are the same kind,
// named by the library and the entry's function.
//
// For a block whose function base name is F the library may export F (the
// evaluation), F"PA", F"PI", F"PC", F"SS", F"SE" and F"Event" (see
// dravex_addon.h). The block owns its library handle (released when setup
// runs again and when the block is deleted) and its raw parameter block,
// kept in the block's parameter pointer (GALLOC memory, `paramSize` bytes).
//
// Lifecycle:
//  - setup (setupUserFunction): after "DLL Setup" is left with OK, when the
//    diagram reader restores the block, and at run start or on opening the
//    parameters while the block has no library bound;
//  - run start: setup when unbound; a missing function marks the block,
//    shows "Can't open DLL function %Fs" (Abort/Retry/Ignore) and aborts
//    the run; otherwise F"SS" with the parameter block and the run count;
//  - evaluation: up to 64 inputs read by the readInput rule, the counts
//    written into parameters 0 and 1 when the library asked for them, F
//    called, up to 64 outputs copied into the block's outputs;
//  - end of run: F"SE".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dravex.h"

namespace dvx {

struct Node;

constexpr int kUserFunctionMaxPorts = 64;
// Largest parameter block a library may ask for; a larger (or negative)
// size gives no parameter block.
constexpr std::int32_t kUserParamBlockLimit = 1 << 24;

// Extension record of every kind 65 block.
struct UserFunctionRecord {
    std::uint8_t flags;          // kUserFunctionWantsCounts
    void* library;               // dlopen handle, null while none
    DvxBlockFn function;         // F, or null
    DvxEventFn event;            // F"Event", or null
    std::uint8_t paramCount;     // doubles the built-in dialog shows
    std::uint32_t paramSize;     // bytes of the parameter block
};
constexpr std::uint8_t kUserFunctionWantsCounts = 0x01;

// The record of a kind 65 block, or null.
UserFunctionRecord* userFunctionRecord(const Node* block);

// The library and function base name of the block's text: split at the
// first "." after the last "/" (so a path such as "../lib/m.F" keeps its
// folders, and the loader then refuses it as a path). False when the text
// has no such ".".
bool splitUserFunctionText(const char* text, std::string& library, std::string& function);

// The export "<function base name><suffix>" of the block's library, loading
// the library into the block first when it holds none. With `report`,
// a failed load shows "Can't load User DLL '%s': %s" and a missing export
// "Can't find '%s' in '%s'" (export name, library name). Null when the
// text names no function, the library does not load or the export is
// missing.
void* findAddonFunction(Node* block, const char* suffix, bool report);

// Setup of the block (see above). `restoring`: the diagram reader restores
// the block, so the connector counts the library asks for are not applied.
void setupUserFunction(Node* block, bool restoring);

// Releases the block's library (the parameter block stays).
void releaseUserFunctionLibrary(Node* block);

// Run start, evaluation and end of run of a kind 65 block.
void userFunctionRunStart(Node* block);
void evaluateUserFunction(Node* block);
void userFunctionRunEnd(Node* block);

// ---- The parameter gesture --------------------------------------------

// One field of the built-in parameter dialog "Change %Fs parameters": a
// double of the parameter block, or (label containing "name") a text of up
// to 8 characters kept in that double's 8 bytes.
struct UserParamField {
    std::string label;
    bool isText = false;
    double value = 0.0;
    std::string text;
};

// The fields for labels "a;b;..." (one per label, at most the parameter
// count, and never past the end of the parameter block), with the block's
// current values.
std::vector<UserParamField> userParamFields(Node* block, const char* labels);
// Stores edited fields back into the parameter block (in order).
void storeUserParamFields(Node* block, const std::vector<UserParamField>& fields);

// What the user interface answers. Unset: the gesture does nothing.
struct AddonUiHooks {
    // The built-in dialog: `title` is "Change <text> parameters"; the
    // dialog edits `fields` and returns true for OK.
    std::function<bool(const std::string& title, std::vector<UserParamField>& fields)> editParameters;
    // "DLL Setup": edits the library and the function base name; true for
    // OK.
    std::function<bool(std::string& library, std::string& function)> dllSetup;
};
AddonUiHooks& addonUiHooks();

// Opening the parameters of a kind 65 block: with F"PC" (and the setup key
// not held) its labels open the built-in dialog, a null result means the
// library showed its own; otherwise "DLL Setup", whose OK joins the names
// with one "." and runs setup. Returns true when the block changed.
bool openUserFunctionParameters(Node* block, bool setupKeyHeld);

// "DLL Setup"'s OK: the block's new text from the two names ("." added
// unless the library name ends with one).
std::string joinUserFunctionText(const std::string& library, const std::string& function);

// Installs the kind's record hooks, run steps, evaluation and the diagram
// file hooks (installDllFileBinding). Called by installCore().
void installUserFunctionBlocks();
void installDllFileBinding();
// The user solver library "dsolver" for the implicit solver's method 3.
void installUserSolver();

}  // namespace dvx
