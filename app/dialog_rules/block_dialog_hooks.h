// What the block dialogs ask of the modules that own a block kind's record,
// and of the dialogs that other parts of the user interface own. Each
// module fills its entry when it starts; an empty entry means the kind's
// module is not present (the dialog then says so or does nothing).
#pragma once

#include <functional>
#include <string>

#include "app/dialog_rules/linear_system_rules.h"
#include "app/dialog_rules/neural_setup_rules.h"

namespace dvx {

struct Node;

struct LinearSystemDialogHooks {
    // Fills the form from the block; a block specified by a file whose
    // matrices are missing loads them first.
    std::function<void(Node*, LinearSystemForm&)> load;
    // Loads the matrices of `form.fileName` into the block and updates the
    // counts in the form; false when the file could not be read.
    std::function<bool(Node*, LinearSystemForm&)> loadFile;
    // Stores gain, polynomials, initial values, the discrete flag and dT;
    // with the polynomial method also converts into the state-space form.
    std::function<void(Node*, const LinearSystemForm&)> store;
};

struct NeuralNetDialogHooks {
    std::function<void(Node*, NeuralNetForm&)> load;
    // Stores the form; `rebuild` asks for the network to be built again.
    std::function<void(Node*, const NeuralNetForm&, bool rebuild)> store;
    // "Reset": stores the form and rebuilds the network.
    std::function<void(Node*, const NeuralNetForm&)> reset;
    // "Read": reads the weight file named in the form.
    std::function<void(Node*, const NeuralNetForm&)> readWeights;
};

struct UserFunctionDialogHooks {
    // True when the block's library has a parameter entry.
    std::function<bool(Node*)> hasParameterEntry;
    // Calls the parameter entry: true with the labels (";"-separated) for
    // the built-in dialog, false when the library showed its own dialog.
    std::function<bool(Node*, std::string& labels)> parameterLabels;
    // The doubles the built-in dialog edits, and how many of them.
    std::function<double*(Node*)> parameterBlock;
    std::function<int(Node*)> parameterCount;
    // Binds the block to its library again after "DLL Setup".
    std::function<void(Node*)> setup;
};

struct BlockDialogHooks {
    LinearSystemDialogHooks linearSystem;
    NeuralNetDialogHooks neuralNet;
    UserFunctionDialogHooks userFunction;
    // The real-time driver's configuration: 1 when something changed.
    std::function<int(Node*)> realTimeConfigure;
    // Dialogs owned by the displays, the DDE links and the canvas; true
    // when left with OK.
    std::function<bool(Node*)> plotSetup;
    std::function<bool(Node*)> stripChartSetup;
    std::function<bool(Node*)> meterSetup;
    std::function<bool(Node*)> ddeLink;
    std::function<void(Node*)> logicRetype;
    // Opens the help file on a topic.
    std::function<void(const std::string& topic)> showHelp;
};

BlockDialogHooks& blockDialogHooks();
void resetBlockDialogHooksForTests();

// The help topic of a block: its catalogue name followed by " block".
std::string blockHelpTopic(const Node* block);

}  // namespace dvx
