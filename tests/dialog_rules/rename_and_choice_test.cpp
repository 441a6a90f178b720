/*
 * Checks which dialog a gesture on a block opens, what the rename form offers, and what applying a
 * new name does to the model. Blocks are made by type name in the fixture's model, then passed to
 * the rule functions and inspected through their flags, names and signal records. The rename tests
 * run in sequence on the same blocks, so each expectation builds on the names set before it. The
 * last test needs no model, as it only splits and joins strings.
 */
#include <gtest/gtest.h>

#include "app/dialog_rules/dialog_choice.h"
#include "app/dialog_rules/rename_rules.h"
#include "model/shell_state.h"
#include "model/model_fixture.h"
#include "model/signal_record.h"

namespace dvx::test {
namespace {

class DialogModelTest : public ModelTest {};

TEST_F(DialogModelTest, GestureChoosesTheDialogOfTheKind) {
    struct Case { const char* type; BlockDialog want; };
    const Case cases[] = {
        {"gain", BlockDialog::changeParameters}, {"sinusoid", BlockDialog::changeParameters},
        {"import", BlockDialog::dataFileImport}, {"export", BlockDialog::dataFileExport},
        {"map", BlockDialog::mapSetup},          {"variable", BlockDialog::rename},
        {"wireLabel", BlockDialog::rename},      {"button", BlockDialog::toggleButton},
        {"meter", BlockDialog::meterSetup},      {"plot", BlockDialog::plotSetup},
        {"and", BlockDialog::logicRetype},       {"abs", BlockDialog::noParameters},
    };
    for (const Case& c : cases) {
        Node* b = make(c.type);
        // A null block ends the test here, before the dialog rule is called with it.
        ASSERT_NE(b, nullptr) << c.type;
        EXPECT_EQ(chooseBlockDialog(b, false, false), c.want) << c.type;
    }
    Node* compound = makeCompound(1, 1);
    EXPECT_EQ(chooseBlockDialog(compound, false, false), BlockDialog::rename);
    Node* gain = make("gain");
    // Highlighting takes precedence over the kind: the same gain block would otherwise open
    // changeParameters, as in the table.
    gain->flags |= kNodeHighlighted;
    EXPECT_EQ(chooseBlockDialog(gain, false, false), BlockDialog::clearHighlight);
}

// The parameter dialog needs the third argument true and the second, Ctrl, false. Either one
// changed leads to the DLL setup.
TEST_F(DialogModelTest, UserFunctionBlocksOpenTheirParametersUnlessCtrlIsHeld) {
    Node* f = make("userFunction");
    EXPECT_EQ(chooseBlockDialog(f, false, true), BlockDialog::addonParameters);
    EXPECT_EQ(chooseBlockDialog(f, true, true), BlockDialog::dllSetup);
    EXPECT_EQ(chooseBlockDialog(f, false, false), BlockDialog::dllSetup);
}

TEST_F(DialogModelTest, RenamePromptsByKindAndRefusals) {
    EXPECT_STREQ(renameFormFor(make("button"))->prompt, "Button &Label");
    EXPECT_EQ(renameFormFor(make("wireLabel"))->style, RenameStyle::setupText);
    EXPECT_EQ(renameFormFor(makeCompound(0, 0))->style, RenameStyle::setupTextWithPicture);
    EXPECT_EQ(renameFormFor(make("variable"))->style, RenameStyle::variableName);
    EXPECT_STREQ(renameFormFor(make("userFunction"))->prompt, "DLL lib.Function");
    // A kind that cannot be renamed yields an empty result, so callers must test it before reading
    // the prompt or style.
    EXPECT_FALSE(renameFormFor(make("gain")));
    Node* label = make("wireLabel");
    // With no name set, the form starts from the type name instead of an empty text.
    setBlockName(label, nullptr);
    EXPECT_EQ(initialRenameText(label), "wireLabel");
}

TEST_F(DialogModelTest, VariableNameEndingInBracketsMakesVectorConnectors) {
    Node* v = make("variable");
    // Clearing the flag first proves that the rename itself marks the diagram as modified.
    setDiagramModified(false);
    ASSERT_TRUE(applyRename(v, "bus[]", false));
    EXPECT_TRUE(diagramModified());
    EXPECT_TRUE(in(v, 1)->flags & kWartVector);
    EXPECT_TRUE(out(v, 1)->flags & kWartVector);
    // Dropping the brackets must undo the vector flag on both connectors, not merely leave the
    // name changed.
    ASSERT_TRUE(applyRename(v, "bus", false));
    EXPECT_FALSE(in(v, 1)->flags & kWartVector);
    EXPECT_TRUE(out(v, 1)->flags & kWartScalar);
    // An empty name is refused, and the previous name stays in place.
    EXPECT_FALSE(applyRename(v, "", false));
    EXPECT_STREQ(v->name, "bus");
}

TEST_F(DialogModelTest, RenamedVariableJoinsTheGroupOfItsNewName) {
    Node* a = make("variable");
    Node* b = make("variable");
    applyRename(a, "speed", false);
    applyRename(b, "level", false);
    // Variables share a signal record exactly when their names match here, so a rename must move
    // the block out of its old group as well as into the new one.
    EXPECT_NE(signalRecord(a), signalRecord(b));
    applyRename(b, "speed", false);
    EXPECT_EQ(signalRecord(a), signalRecord(b));
    applyRename(b, "flow", false);
    EXPECT_NE(signalRecord(a), signalRecord(b));
    // Names come back sorted, and "level" is gone because no block carries it any longer.
    EXPECT_EQ(variableNamesInUse(), (std::vector<std::string>{"flow", "speed"}));
}

TEST(DllName, SplitAtTheFirstDotAndJoinedWithOne) {
    EXPECT_EQ(splitDllName("mylib.Filter").library, "mylib");
    EXPECT_EQ(splitDllName("mylib.Filter").function, "Filter");
    // Only the first dot separates, so later dots stay in the function part. Without a dot the
    // function is empty.
    EXPECT_EQ(splitDllName("a.b.c").function, "b.c");
    EXPECT_EQ(splitDllName("plain").function, "");
    EXPECT_EQ(joinDllName("mylib", "Filter"), "mylib.Filter");
    // A library name that already ends in a dot does not get a second one.
    EXPECT_EQ(joinDllName("mylib.", "Filter"), "mylib.Filter");
}

}  // namespace
}  // namespace dvx::test
