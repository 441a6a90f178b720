// Every block type's record says how its face is sized and drawn, which
// dialog a double-click opens and which records it keeps in the diagram
// file. A type left out of these slots silently got
// the plain box and the labelled-parameter dialog (the kind switches in the
// window used to fill such gaps), so each built-in type must name them.
#include <cstring>
#include <string>
#include <vector>

#include "model/catalogue/block_behavior.h"
#include "model/catalogue/catalogue.h"
#include "model_fixture.h"

namespace dvx::test {
namespace {

using BlockPresentationTest = ModelTest;

// Every entry a block can be made from: the main table's, the vector
// table's and the compound entry.
std::vector<const BlockType*> creatableTypes() {
    std::vector<const BlockType*> out;
    for (int i = 0; i < kMainCatalogueSize; ++i)
        if (isCreatableType(&mainCatalogue()[i])) out.push_back(&mainCatalogue()[i]);
    for (int i = 0; i < vectorCatalogueSize(); ++i)
        if (isCreatableType(&vectorCatalogue()[i])) out.push_back(&vectorCatalogue()[i]);
    out.push_back(&compoundBlockType());
    return out;
}

// The child widget, the gestures and the shared dialog's title each type
// had in the window before its record said them.
BlockWidget expectedWidget(int kind) {
    switch (kind) {
    case kKindPlot: return BlockWidget::plotFrame;
    case kKindStripChart: return BlockWidget::stripChartFrame;
    case kKindMeter: return BlockWidget::meterFrame;
    case kKindComment: return BlockWidget::commentEditor;
    case kKindSlider: return BlockWidget::slider;
    default: return BlockWidget::none;
    }
}

std::uint8_t expectedGestures(int kind) {
    switch (kind) {
    case kKindPlot: return kCtrlDragZooms;
    case kKindComment: return kRightClickTogglesEditing | kCornerDragSizes;
    case kKindSummingJunction: return kRightClickFlipsInputSign;
    case kKindCompound: return kRightClickOpensCompound;
    case kKindLogic:
    case kKindComparison: return kRightClickChangesOperator;
    default: return kNoGestures;
    }
}

const char* expectedDialogTitle(const char* type, BlockDialog dialog) {
    const struct {
        const char* type;
        BlockDialog dialog;
        const char* title;
    } titles[] = {
        {"import", BlockDialog::dataFileImport, "Data File Import"},
        {"export", BlockDialog::dataFileExport, "Data File Export"},
        {"map", BlockDialog::mapSetup, "Map Block Setup"},
        {"DDE", BlockDialog::ddeLink, "DDE Link Configure"},
        {"DDEreceive", BlockDialog::ddeLink, "DDE Receive Link Configure"},
        {"DDEsend", BlockDialog::ddeLink, "DDE Send Link Configure"},
    };
    for (const auto& t : titles)
        if (std::strcmp(t.type, type) == 0 && t.dialog == dialog) return t.title;
    return nullptr;
}

TEST_F(BlockPresentationTest, EveryCatalogueTypeNamesItsFaceItsDialogAndItsFileRecords) {
    const std::vector<const BlockType*> types = creatableTypes();
    ASSERT_GT(types.size(), 80u);
    for (const BlockType* type : types) {
        const BlockBehavior& record = blockBehavior(type);
        EXPECT_NE(record.face.size, FaceSize::unset) << type->name;
        EXPECT_NE(record.face.painter, nullptr) << type->name;
        EXPECT_NE(record.dialog, BlockDialog::unset) << type->name;
        EXPECT_NE(record.file.family, nullptr) << type->name;
        EXPECT_EQ(record.widget, expectedWidget(type->kind)) << type->name;
        EXPECT_EQ(record.gestures, expectedGestures(type->kind)) << type->name;
        const char* title = expectedDialogTitle(type->name, record.dialog);
        EXPECT_EQ(std::string(record.dialogTitle ? record.dialogTitle : "(none)"), title ? title : "(none)")
            << type->name;
    }
}

// The slots a block finds through behaviorOf are its own type's, also for
// the types that share a kind code with others.
TEST_F(BlockPresentationTest, ABlockFindsItsOwnTypesFaceAndDialog) {
    struct Case {
        const char* type;
        FaceSize size;
        const char* painter;
        BlockDialog dialog;
    };
    const Case cases[] = {
        {"summingJunction", FaceSize::junction, "summingJunction", BlockDialog::changeParameters},
        {"ramp", FaceSize::icon, "ramp", BlockDialog::changeParameters},
        {"relay", FaceSize::icon, "relay", BlockDialog::changeParameters},
        {"plot", FaceSize::display, "display", BlockDialog::plotSetup},
        {"stripChart", FaceSize::display, "display", BlockDialog::stripChartSetup},
        {"transferFunction", FaceSize::transferFunction, "transferFunction", BlockDialog::transferFunctionSetup},
        {"stateSpace", FaceSize::stateSpace, "stateSpace", BlockDialog::stateSpaceSetup},
        {"wireLabel", FaceSize::wireLabel, "boxedLabel", BlockDialog::rename},
        {"date", FaceSize::label, "boxedLabel", BlockDialog::changeParameters},
        {"DDEsend", FaceSize::label, "label", BlockDialog::ddeLink},
        {"and", FaceSize::label, "label", BlockDialog::logicRetype},
        {"timeDelay", FaceSize::label, "timeDelay", BlockDialog::changeParameters},
    };
    for (const Case& c : cases) {
        Node* b = make(c.type);
        ASSERT_NE(b, nullptr) << c.type;
        const BlockBehavior& record = behaviorOf(b);
        EXPECT_EQ(record.face.size, c.size) << c.type;
        EXPECT_EQ(std::string(record.face.painter ? record.face.painter : ""), c.painter) << c.type;
        EXPECT_EQ(record.dialog, c.dialog) << c.type;
    }
}

// The three exchange blocks were filled kind by kind (their routine, their
// run start and their extension hooks), so their records named no face,
// dialog or file records. Each now has a whole record, and a block made
// from one gets its extension record from it.
TEST_F(BlockPresentationTest, TheExchangeBlocksHaveWholeRecordsOfTheirOwn) {
    for (const char* name : {"DDE", "DDEreceive", "DDEsend"}) {
        const BlockType* type = findBlockType(name);
        ASSERT_NE(type, nullptr) << name;
        const BlockBehavior& record = blockBehavior(type);
        EXPECT_NE(record.evaluate, nullptr) << name;
        EXPECT_EQ(type->evaluate, record.evaluate) << name;
        EXPECT_NE(record.run.runStart, nullptr) << name;
        EXPECT_NE(record.extension.create, nullptr) << name;
        EXPECT_NE(record.extension.release, nullptr) << name;
        EXPECT_NE(record.extension.copy, nullptr) << name;
        EXPECT_EQ(record.dialog, BlockDialog::ddeLink) << name;
        EXPECT_EQ(std::string(record.file.family ? record.file.family : ""), "dde") << name;
        Node* b = make(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_NE(b->ext, nullptr) << name;
    }
}

}  // namespace
}  // namespace dvx::test
