// userFunction blocks with real libraries: the examples in a run, setup by
// the library's PA/PI, the counts flag, run start and end, connector counts,
// copies, and every way a block can fail to find its function.
#include <cstring>

#include "addon_fixture.h"
#include "model/clone.h"

namespace dvx::test {
namespace {

// Mirror of the test library's observations record (libs/addontest.c).
struct AddonTestState {
    // The test reads the library's own record through a pointer of this type, so field order and
    // types have to match the C side exactly. A mismatch would still compile and just give wrong
    // numbers.
    int initCalls;
    int zeroInitCalls;
    const void* zeroInitArg;
    int ownDialogCalls;
    int runStarts;
    int runEnds;
    std::int32_t lastRunCount;
    // Index 0 holds the input count the function was shown, index 1 the output count.
    double countsSeen[2];
    int countsCalls;
};

class UserFunctionTest : public AddonTest {
protected:
    AddonTestState* testLibrary() { return libraryState<AddonTestState>(userFolder_ / "addontest.so", "addontestState"); }
};

TEST_F(UserFunctionTest, MinmaxlibComputesItsFiveOutputsInARun) {
    const double inputs[4] = {2.0, -1.0, 5.0, 0.5};
    Node* minmax = userBlock("minmaxlib.MINMAX", 4, 5);
    // Connector numbers start at 1 while the array starts at 0, hence i + 1.
    for (int i = 0; i < 4; ++i) wire(constant(inputs[i]), minmax, i + 1);
    observe(minmax);
    setRange(0.0, 1.0, 0.25);
    ASSERT_EQ(go(), 0) << testHost().lastMessage();

    // Worked by hand: max 5, min -1, mean (2 - 1 + 5 + 0.5) / 4, and the
    // parameters' initial values 1 - 3.
    EXPECT_DOUBLE_EQ(output(minmax, 1), 1.0) << "the time of the last step";
    EXPECT_EQ(output(minmax, 2), 5.0);
    EXPECT_EQ(output(minmax, 3), -1.0);
    // The sum is 6.5, and 6.5 / 4 = 1.625 has an exact binary form, so plain equality is enough
    // here.
    EXPECT_EQ(output(minmax, 4), 1.625);
    EXPECT_EQ(output(minmax, 5), -2.0);
    EXPECT_EQ(record(minmax).paramCount, 2);
    // Two parameters of 8 bytes each, matching the count of 2 above.
    EXPECT_EQ(record(minmax).paramSize, 16u);
    EXPECT_FALSE(testHost().sawMessage("Can't"));
}

#ifdef DRAVEX_HAVE_USERDLG
TEST_F(UserFunctionTest, UserdlgSetupGivesTwoIntegersSetToOne) {
    Node* b = userBlock("userdlg.USERDLG", 1, 1);
    setupUserFunction(b, false);
    ASSERT_NE(b->params, nullptr);
    // Four bytes hold the two 16-bit integers read below. The parameter count stays 0 although the
    // block has memory, so size and count must be checked separately.
    EXPECT_EQ(record(b).paramSize, 4u);
    EXPECT_EQ(record(b).paramCount, 0);
    std::int16_t values[2];
    std::memcpy(values, b->params, sizeof values);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 1);
    // Without a display its own dialog is not shown and nothing changes;
    // the built-in dialog is never asked for.
    bool builtInAsked = false;
    // The assignment inside the return both records the call and answers true, so a wrongly used
    // built-in dialog would show up in the flag and in the result.
    addonUiHooks().editParameters = [&](const std::string&, std::vector<UserParamField>&) {
        return builtInAsked = true;
    };
    EXPECT_FALSE(openUserFunctionParameters(b, false));
    EXPECT_FALSE(builtInAsked);
    std::memcpy(values, b->params, sizeof values);
    EXPECT_EQ(values[0], 1);
    // The hook holds a reference to the local flag above. Left installed, it would refer to a dead
    // variable once this test returns.
    addonUiHooks() = {};
}
#endif

TEST_F(UserFunctionTest, ParameterBlockOfZeroBytesGivesPINull) {
    Node* b = userBlock("addontest.ZERO", 1, 1);
    wire(constant(4.0), b);
    observe(b);
    setRange(0.0, 0.5, 0.25);
    ASSERT_EQ(go(), 0) << testHost().lastMessage();
    AddonTestState* lib = testLibrary();
    ASSERT_NE(lib, nullptr);
    // The call count has to be checked along with the argument: a null argument alone could also
    // mean that the init function never ran.
    EXPECT_EQ(lib->zeroInitCalls, 1);
    EXPECT_EQ(lib->zeroInitArg, nullptr);
    EXPECT_EQ(b->params, nullptr);
    EXPECT_EQ(record(b).paramSize, 0u);
    // An input of 4 still gives 8, so the function computes normally without any parameter memory.
    EXPECT_EQ(output(b, 1), 8.0);
}

TEST_F(UserFunctionTest, CountsFlagShowsTheConnectorCountsUpTo64) {
    const struct {
        int inputs, outputs;
        // The last row goes past the limit on both sides: 70 inputs and 66 outputs are each shown
        // as 64. The other rows are shown unchanged.
        double seenIn, seenOut;
    } table[] = {{3, 2, 3, 2}, {1, 0, 1, 0}, {70, 66, 64, 64}};
    for (const auto& c : table) {
        SCOPED_TRACE(c.inputs);
        // Each row starts from an empty model, so the block of the row before takes no part in
        // this run.
        resetCoreForTests();
        Node* b = userBlock("addontest.COUNTS", c.inputs, c.outputs);
        // A block without outputs has nothing to observe, so the row with 0 outputs gets a wired
        // input instead.
        if (c.outputs > 0) observe(b);
        else wire(constant(1.0), b);
        setRange(0.0, 0.5, 0.25);
        ASSERT_EQ(go(), 0) << testHost().lastMessage();
        AddonTestState* lib = testLibrary();
        ASSERT_NE(lib, nullptr);
        EXPECT_EQ(lib->countsSeen[0], c.seenIn);
        EXPECT_EQ(lib->countsSeen[1], c.seenOut);
        if (c.outputs > 0) {
            EXPECT_EQ(output(b, 1), c.seenIn) << "what the function saw at the last call";
        }
    }
}

TEST_F(UserFunctionTest, RunStartAndEndCallTheCompanionsWithTheRunCount) {
    wire(constant(1.0), userBlock("addontest.RUN", 1, 0));
    setRange(0.0, 1.0, 0.5);
    ASSERT_EQ(go(), 0);
    AddonTestState* lib = testLibrary();
    ASSERT_NE(lib, nullptr);
    // The range 0 to 1 by 0.5 takes more than one step, yet each companion is counted once: they
    // belong to the run, not to the step.
    EXPECT_EQ(lib->runStarts, 1);
    EXPECT_EQ(lib->runEnds, 1);
    EXPECT_EQ(lib->lastRunCount, 1);
}

TEST_F(UserFunctionTest, ABlockWithoutItsFunctionAbortsTheRun) {
    fs::path notALibrary = userFolder_ / "notalib.so";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a block tries to load it.
    std::ofstream(notALibrary) << "this is text, not a library\n";
    const struct {
        const char* text;
        const char* firstMessage;   // "" when the run-start message comes first
    } table[] = {
        {"nodot", ""},
        {"missinglib.F", "Can't load User DLL 'missinglib.so': No such file"},
        {"notalib.F", "Can't load User DLL 'notalib.so': Bad exe"},
        {"addonunresolved.BROKEN", "Can't load User DLL 'addonunresolved.so': ?"},
        {"addontest.NOEVAL", "Can't find 'NOEVAL' in 'addontest'"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.text);
        resetCoreForTests();
        // Messages are compared by position below, so those of the previous row must be gone.
        testHost().clear();
        Node* b = userBlock(c.text, 1, 0);
        wire(constant(1.0), b);
        setRange(0.0, 1.0, 0.5);
        EXPECT_NE(go(), 0) << "the run is abandoned at its start";
        EXPECT_FALSE(runState().active);
        const std::string abortMessage = std::string("Can't open DLL function ") + c.text;
        std::vector<std::string> texts;
        for (const auto& m : testHost().messages) texts.push_back(m.text);
        // The abort message is never the only one: even the row without a load message must show
        // two. The assertion also guards the indexing below.
        ASSERT_GE(texts.size(), 2u);
        // Position of the abort message. For "missinglib.F" the load failure is at 0 and moves it
        // to 1; for "nodot" it stays at 0.
        std::size_t at = 0;
        if (c.firstMessage[0]) {
            EXPECT_EQ(texts[at++], c.firstMessage);
        }
        EXPECT_EQ(texts[at], abortMessage);
        // Only the bits that choose the buttons are compared; other style bits may differ.
        EXPECT_EQ(testHost().messages[at].style & DVX_MB_TYPEMASK, DVX_MB_ABORTRETRYIGNORE);
        EXPECT_TRUE(b->flags & kNodeHighlighted);
        EXPECT_FALSE(testHost().sawMessage("Simulation complete"));
    }
}

TEST_F(UserFunctionTest, SetupAppliesTheLibrarysConnectorCountsExceptWhenRestoring) {
    Node* made = userBlock("addontest.CONNECT", 1, 1);
    setupUserFunction(made, false);
    // The block was made with 1 input and 1 output; setup replaces these with the library's 3 and
    // 2, and the signal record must follow the new output count.
    EXPECT_EQ(made->inputs.curSize, 3);
    EXPECT_EQ(made->outputs.curSize, 2);
    EXPECT_EQ(signalRecord(made)->elemCount, 2);

    Node* restored = userBlock("addontest.CONNECT", 1, 1);
    // With true, the counts the block already has win over the library's, so 1 and 1 remain.
    setupUserFunction(restored, true);
    EXPECT_EQ(restored->inputs.curSize, 1);
    EXPECT_EQ(restored->outputs.curSize, 1);

    wire(constant(1.5), made, 1);
    wire(constant(-4.0), made, 2);
    observe(made, 1);
    observe(made, 2);
    setRange(0.0, 0.5, 0.25);
    ASSERT_EQ(go(), 0);
    // Each output is its own input plus 1, so swapped connectors would show. The third input stays
    // unwired and does not stop the run.
    EXPECT_EQ(output(made, 1), 2.5);
    EXPECT_EQ(output(made, 2), -3.0);
}

TEST_F(UserFunctionTest, ACopyHasItsOwnLibraryReferenceAndParameterBlock) {
    Node* original = userBlock("addontest.LAYOUT", 1, 1);
    setupUserFunction(original, false);
    const double changed = 10.0;
    // Overwriting the first double makes the block differ from what setup gave it, so a copy that
    // merely ran setup again would fail the comparison below.
    std::memcpy(original->params, &changed, sizeof changed);
    Node* copy = cloneBlock(original);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->params, nullptr);
    EXPECT_NE(copy->params, original->params);
    EXPECT_EQ(std::memcmp(copy->params, original->params, 26), 0);
    // Both blocks use the same library, yet the count is 2: it counts references held by blocks,
    // not distinct files. Deleting the original gives back only its own.
    EXPECT_EQ(loadedAddonLibraryCount(), 2);
    ASSERT_TRUE(deleteBlock(original, false));
    EXPECT_EQ(loadedAddonLibraryCount(), 1);
    observe(copy);

    setRange(0.0, 0.5, 0.25);
    ASSERT_EQ(go(), 0) << testHost().lastMessage();
    // The 10 is the value written into the original before copying, so the sum of 14.5 shows that
    // the copied parameters are the ones used, after the original is gone.
    EXPECT_EQ(output(copy, 1), 10.0 - 2.5 + 7.0) << "the copy's own values, its library still loaded";
}

// A library beside the diagram is not loaded: only the add-on folders are.
TEST_F(UserFunctionTest, ARelativePathLoadsNothingAndTheRunStops) {
    fs::create_directories(root_ / "diagrams" / "libs");
    fs::copy_file(userFolder_ / "addontest.so", root_ / "diagrams" / "libs" / "local.so");
    shellState().currentFileName = (root_ / "diagrams" / "model.dvx").string();
    Node* b = userBlock("libs/local.ZERO", 1, 1);
    setupUserFunction(b, false);
    EXPECT_EQ(record(b).function, nullptr);
    EXPECT_EQ(loadedAddonLibraryCount(), 0);
    EXPECT_TRUE(testHost().sawMessage("Can't load User DLL 'libs/local.so': No such path"));
    observe(b);
    EXPECT_NE(go(), 0);
    EXPECT_TRUE(testHost().sawMessage("Can't open DLL function libs/local.ZERO"));
}

}  // namespace
}  // namespace dvx::test
