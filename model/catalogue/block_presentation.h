// How a block type shows itself, as far as the core can say it without a
// window system: the rule its face is sized by, the painter that draws it
// (a key under which the user interface registered the drawing), the
// dialog its parameter gesture opens, and the family of block-type records
// it keeps in the diagram file (a key under which the file module
// registered their reader and writer). A type names these in its
// BlockBehavior (model/catalogue/block_behavior.h); every slot has an
// "unset" value that the test of the catalogue refuses for a built-in type,
// and that the user interface and the files treat as the plain block.
#pragma once

#include <cstdint>

namespace dvx {

// Size rules of faces (the width and height a face asks for).
enum class FaceSize : std::uint8_t {
    unset,             // not given: as `label`
    label,             // connector columns, two characters and the caption's widest line; rows high
    display,           // plot, strip chart, meter: a frame the user sizes after creation
    comment,           // a text frame the user sizes after creation
    wirePositioner,    // one character wide
    junction,          // square-ish: the inputs' height scaled by the display aspect
    numberField,       // room for the widest number text
    slider,            // a number field over a scroll bar
    transferFunction,  // gain and the wider of numerator and denominator, two rows
    stateSpace,        // "A|B" and at least two rows
    icon,              // an icon of one and a half rows scaled by the aspect
    wireLabel,         // the caption's lines, however many
    compound,          // its picture, or the caption's lines; free while exploded
};

// What the parameter gesture (a double-click) on a block of the type opens.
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
    changeParameters,      // the labelled parameters (a block without any: noParameters)
    noParameters,          // "Sorry, no parameters for that function"
    unset,                 // not given: as changeParameters
};

// The child widget a block's view carries in the window, over its face.
enum class BlockWidget : std::uint8_t {
    none,              // the face alone
    commentEditor,     // a text editor, shown while the comment is edited
    slider,            // a scroll bar under the number
    plotFrame,         // a display frame that can be maximized and zoomed
    stripChartFrame,   // a display frame that scrolls: neither maximized nor zoomed
    meterFrame,        // a display frame with a narrow smallest width
};

inline constexpr bool isDisplayFrame(BlockWidget w) {
    return w == BlockWidget::plotFrame || w == BlockWidget::stripChartFrame || w == BlockWidget::meterFrame;
}

// Gestures particular to a type (flags, any combination).
enum BlockGesture : std::uint8_t {
    kNoGestures = 0,
    kRightClickFlipsInputSign = 1 << 0,   // on an input connector: its sign flips
    kRightClickChangesOperator = 1 << 1,  // the operator menu instead of the dialog
    kRightClickOpensCompound = 1 << 2,    // opens (Ctrl: renames) instead of the dialog
    kRightClickTogglesEditing = 1 << 3,   // a single right-click starts or ends text editing
    kCtrlDragZooms = 1 << 4,              // Ctrl and the left button zoom the display
    kCornerDragSizes = 1 << 5,            // the bottom right corner sizes the frame
};

// The face of a type.
struct BlockFace {
    FaceSize size = FaceSize::unset;
    // Key of the painter (ui/canvas/face_painters.h); null: the plain box
    // with the caption.
    const char* painter = nullptr;
};

// Keys of the shared painters and record families.
inline constexpr char kLabelPainter[] = "label";             // the box and the caption's lines
inline constexpr char kNoFileRecords[] = "none";             // only the common block record

// The faces most types have.
inline constexpr BlockFace kLabelFace{FaceSize::label, kLabelPainter};

// A type's block-type records in the diagram file: the key of the record
// family the file module reads and writes for it (files/block_record_
// families.h), or kNoFileRecords. Null: not given (treated as none).
struct BlockFileRecords {
    const char* family = nullptr;
};

inline constexpr BlockFileRecords kCommonRecordOnly{kNoFileRecords};

}  // namespace dvx
