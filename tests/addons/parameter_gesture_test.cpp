// Opening the parameters of a userFunction block: the library's labels open
// the built-in dialog, a null answer means the library showed its own, and
// without labels (or with the setup key) "DLL Setup" rebinds the block.
#include <cstring>

#include "addon_fixture.h"

namespace dvx::test {
namespace {

// The leading fields of the record in libs/addontest.c, in the same order and with the same types.
// It may stop early because it is only used through a pointer into the library's own storage and
// is never copied as a whole.
struct AddonTestState {
    int initCalls;
    int zeroInitCalls;
    const void* zeroInitArg;
    int ownDialogCalls;
};

class ParameterGestureTest : public AddonTest {
protected:
    // The two dialogs are replaced by functions that note what they were shown and answer from the
    // members below. They hold this, so they must not be called once the fixture is gone.
    void SetUp() override {
        AddonTest::SetUp();
        addonUiHooks().editParameters = [this](const std::string& title, std::vector<UserParamField>& fields) {
            ++dialogs;
            shownTitle = title;
            // Noted before the answer is looked at, so a cancelled dialog still counts as shown;
            // the caller's fields are replaced only on OK.
            shownFields = fields;
            if (!answerOk) return false;
            fields = editedFields;
            return true;
        };
        addonUiHooks().dllSetup = [this](std::string& library, std::string& function) {
            ++setups;
            // Joined with a bar so that one comparison covers both names; two empty names give
            // "|".
            setupShown = library + "|" + function;
            if (!answerOk) return false;
            library = newLibrary;
            function = newFunction;
            return true;
        };
    }
    int dialogs = 0;
    int setups = 0;
    // False plays the user's Cancel in either dialog.
    bool answerOk = true;
    std::string shownTitle, setupShown, newLibrary, newFunction;
    std::vector<UserParamField> shownFields, editedFields;
};

TEST_F(ParameterGestureTest, LabelsOpenTheBuiltInDialogWithANameFieldAsText) {
    Node* b = userBlock("addontest.LABELS", 1, 1);
    // Gives the block its parameter storage, 16 bytes by LABELSPA's answer, which the memcpy below
    // writes into.
    setupUserFunction(b, false);
    const double gain = 1.5;
    std::memcpy(b->params, &gain, 8);
    // The name has 12 characters, but after the 8 bytes of the gain only 8 of the block's 16 bytes
    // are left for it, so "motor-unit-7" is cut to "motor-un".
    editedFields = {{"gain", false, 4.0, ""}, {"block name", true, 0.0, "motor-unit-7"}};
    setDiagramModified(false);
    EXPECT_TRUE(openUserFunctionParameters(b, false));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(shownTitle, "Change addontest.LABELS parameters");
    ASSERT_EQ(shownFields.size(), 2u);
    EXPECT_EQ(shownFields[0].label, "gain");
    EXPECT_FALSE(shownFields[0].isText);
    EXPECT_EQ(shownFields[0].value, 1.5);
    EXPECT_EQ(shownFields[1].label, "block name");
    EXPECT_TRUE(shownFields[1].isText);
    double stored;
    std::memcpy(&stored, b->params, 8);
    EXPECT_EQ(stored, 4.0);
    // The length is given because the name fills its 8 bytes and leaves no room for a terminating
    // zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->params) + 8, 8), "motor-un") << "8 characters kept";
    EXPECT_TRUE(diagramModified());

    // The run uses the stored gain.
    wire(constant(2.0), b);
    observe(b);
    setRange(0.0, 0.5, 0.25);
    ASSERT_EQ(go(), 0);
    // The input 2.0 times the edited gain 4.0; the earlier gain of 1.5 would have given 3.0.
    EXPECT_EQ(output(b, 1), 8.0);
}

TEST_F(ParameterGestureTest, CancelChangesNothing) {
    Node* b = userBlock("addontest.LABELS", 1, 1);
    setupUserFunction(b, false);
    // LABELS has no function to set initial values, so the gain is expected to be 0.0 still after
    // the cancelled dialog.
    answerOk = false;
    setDiagramModified(false);
    EXPECT_FALSE(openUserFunctionParameters(b, false));
    double stored;
    std::memcpy(&stored, b->params, 8);
    EXPECT_EQ(stored, 0.0);
    EXPECT_FALSE(diagramModified());
}

TEST_F(ParameterGestureTest, ANullAnswerMeansTheLibraryShowedItsOwnDialog) {
    Node* b = userBlock("addontest.OWNDLG", 1, 1);
    // False means that nothing changed: OWNDLGPC only counts its call and leaves the parameters
    // alone.
    EXPECT_FALSE(openUserFunctionParameters(b, false));
    // Reads the counter inside the library itself, which shows that its dialog function ran and
    // not merely that the built-in ones stayed closed.
    auto* lib = libraryState<AddonTestState>(userFolder_ / "addontest.so", "addontestState");
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->ownDialogCalls, 1);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(setups, 0);
}

// Regression: a change made in the library's own dialog left the diagram
// unmodified, so closing the window lost it without asking. The parameter
// block is compared across the call.
TEST_F(ParameterGestureTest, AChangeInTheLibrarysOwnDialogMarksTheDiagramModified) {
    Node* b = userBlock("addontest.OWNEDIT", 1, 1);
    setDiagramModified(false);
    // OWNEDITPC writes 42 straight into the block and returns null, so its answer says nothing
    // about a change. True can only come from comparing the block's bytes before and after the
    // call.
    EXPECT_TRUE(openUserFunctionParameters(b, false));
    ASSERT_NE(b->params, nullptr);
    EXPECT_EQ(b->params[0], 42.0);
    EXPECT_TRUE(diagramModified());
    // Asked again, the dialog leaves the value as it was: nothing changed.
    setDiagramModified(false);
    // 42 is written over 42, the bytes are equal, and so the diagram stays unmodified.
    EXPECT_FALSE(openUserFunctionParameters(b, false));
    EXPECT_FALSE(diagramModified());
    EXPECT_EQ(dialogs + setups, 0);
}

TEST_F(ParameterGestureTest, WithoutLabelsOrWithTheSetupKeyDllSetupRebindsTheBlock) {
    // ZERO offers no labels. LABELS does, but the setup key goes before them, and the dot typed
    // after "addontest" is not doubled in the joined name. The last block has no function yet, so
    // the dialog starts with both names empty.
    const struct {
        const char* text;
        bool setupKey;
        const char* library;
        const char* function;
        const char* shown;
        const char* joined;
    } table[] = {
        {"addontest.ZERO", false, "addontest", "LAYOUT", "addontest|ZERO", "addontest.LAYOUT"},
        {"addontest.LABELS", true, "addontest.", "LAYOUT", "addontest|LABELS", "addontest.LAYOUT"},
        {"", false, "addontest", "LAYOUT", "|", "addontest.LAYOUT"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.text);
        // Both counters are members that run on from row to row, so they start again for each one.
        dialogs = setups = 0;
        Node* b = userBlock(c.text, 1, 1);
        newLibrary = c.library;
        newFunction = c.function;
        EXPECT_TRUE(openUserFunctionParameters(b, c.setupKey));
        EXPECT_EQ(dialogs, 0);
        EXPECT_EQ(setups, 1);
        EXPECT_EQ(setupShown, c.shown);
        EXPECT_STREQ(b->name, c.joined);
        // 26 is LAYOUTPA's answer. Neither ZERO (0 bytes) nor LABELS (16 bytes) has that size, so
        // a record left over from the old function would be noticed.
        EXPECT_EQ(record(b).paramSize, 26u) << "set up for the new function";
        EXPECT_NE(record(b).function, nullptr);
        // Of the functions in this table only LAYOUT has an event function.
        EXPECT_NE(record(b).event, nullptr);
    }
}

}  // namespace
}  // namespace dvx::test
