// Which dialog (or action) the parameter gesture on a block opens.
#pragma once

namespace dvx {

struct Node;

enum class BlockDialog {
    clearHighlight,        // a highlighted block only loses its highlight
    plotSetup,
    stripChartSetup,
    meterSetup,
    dataFileImport,
    dataFileExport,
    mapSetup,
    rename,                // compounds, wire labels, variables
    toggleButton,          // no dialog: the button switches on or off
    realTimeConfig,        // the real-time driver's own configuration
    neuralNetSetup,
    addonParameters,       // the add-on's labels, or its own dialog
    dllSetup,
    ddeLink,
    transferFunctionSetup,
    stateSpaceSetup,
    logicRetype,           // logic blocks pop up the Boolean menu instead
    changeParameters,
    noParameters,          // "Sorry, no parameters for that function"
};

// `ctrlHeld`: the modifier that asks a user function block for its DLL
// setup. `addonDeclaresParameters`: the block's library has a parameter
// entry (only looked at for user function blocks).
BlockDialog chooseBlockDialog(const Node* block, bool ctrlHeld, bool addonDeclaresParameters);

// Parameter dialogs with more than this many parameters use the larger
// layout, which shows at most kMaxLargeLayoutParameters.
constexpr int kSmallLayoutParameters = 3;
constexpr int kMaxLargeLayoutParameters = 12;
// Control numbers of parameter i: its label and its value field.
constexpr int kParamLabelControl = 270;
constexpr int kParamValueControl = 286;

}  // namespace dvx
