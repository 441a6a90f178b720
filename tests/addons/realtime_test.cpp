// The real-time driver: the shipped stub (no driver, every configuration
// request refused, "stub" as its text) and a fake driver that is present,
// through which the run sequence, the transfers, pacing and the per-mark
// error report are checked. Also the blocks' records in the diagram file.
#include <cstring>

#include "addon_fixture.h"
#include "model/util/command_numbers.h"
#include "app/command_table.h"
#include "files/diagram_reader.h"
#include "files/diagram_writer.h"

namespace dvx::test {
namespace {

constexpr const char* kNoDriver = "No real time driver present.";
constexpr const char* kCannotInitialize = "Cannot initialize real time unit, check installation.";
// Ends right after "PV=" so that a test can append the version number and the lines that follow
// it.
const std::string kHeader = "; Dravex Block Diagram Format (DBDF)\r\n; test\r\nPV=";

// Mirror of the fake driver's record (libs/rtfake.c).
struct RtFakeState {
    int paces;
    int failTransfers;
    double inputValue;
    int preconfigs, startups, timeSteps, shutdowns, printErrs, configChans, gets, sets;
    double lastSet;
    DvxRealTimeRunStart lastStart;
    int setParamsAnswer;
    int absent;
};

class RealTimeTest : public AddonTest {
protected:
    RtFakeState* useFakeDriver() {
        const fs::path fake = fs::path(DRAVEX_ADDON_TEST_LIBS) / "rtfake.so";
        // The driver has to be loaded before its record can be looked up.
        EXPECT_TRUE(loadRealTimeDriver(fake.string()));
        auto* state = libraryState<RtFakeState>(fake, "rtfakeState");
        EXPECT_NE(state, nullptr);
        // Clears counters and answers left by an earlier test. This writes the whole structure
        // into the driver's memory, so the mirror above must match the driver's record in size as
        // well as in field order.
        if (state) *state = RtFakeState{};
        return state;
    }
    // Reading runs at a recovery point, so an error that leaves the reader early comes back as a
    // code and not as a result. Both that case and a reader that never set a result give -1.
    static int load(const std::string& text) {
        int result = -1;
        const int code = runAtRecoveryPoint([&] { result = loadDiagramFromText(text, false); });
        return code ? -1 : result;
    }
};

TEST_F(RealTimeTest, WithTheStubARunWithADataInBlockDoesNotStart) {
    Node* in = make("rt-DataIn");
    observe(in);
    setRange(0.0, 1.0, 0.1);
    EXPECT_NE(go(), 0);
    // At least two, since the texts read below are the first two: the missing driver is told
    // first, then the refused start that follows from it.
    ASSERT_GE(testHost().messages.size(), 2u);
    EXPECT_EQ(testHost().messages[0].text, kNoDriver);
    EXPECT_EQ(testHost().messages[1].text, kCannotInitialize);
    EXPECT_EQ(testHost().messages[1].style, DVX_MB_OK);
    EXPECT_FALSE(runState().active);
    EXPECT_FALSE(testHost().sawMessage("Simulation complete"));
}

TEST_F(RealTimeTest, WithTheStubADiagramWithoutRealTimeBlocksRuns) {
    // RUN has functions for the start and end of a run, so the run goes through an add-on's
    // sequence while no real-time block asks for the driver.
    wire(constant(1.0), userBlock("addontest.RUN", 1, 0));
    setRange(0.0, 1.0, 0.5);
    EXPECT_EQ(go(), 0);
    EXPECT_FALSE(testHost().sawMessage(kNoDriver));
    EXPECT_FALSE(runState().driverPaces);
}

TEST_F(RealTimeTest, WithTheStubConfigurationRequestsOnlySayThereIsNoDriver) {
    EXPECT_EQ(dispatchCommand(kCmdRealTimeConfig), CommandResult::kHandled);
    ASSERT_EQ(testHost().messages.size(), 1u);
    EXPECT_EQ(testHost().messages[0].text, kNoDriver);

    for (const char* type : {"rt-DataIn", "rt-DataOut"}) {
        SCOPED_TRACE(type);
        testHost().clear();
        Node* b = make(type);
        setBlockName(b, "channel 1");
        // Making and naming the block may already have marked the diagram, so the mark is cleared
        // to judge the request alone.
        setDiagramModified(false);
        EXPECT_FALSE(openRealTimeParameters(b));
        ASSERT_EQ(testHost().messages.size(), 1u);
        EXPECT_EQ(testHost().messages[0].text, kNoDriver);
        EXPECT_STREQ(b->name, "channel 1");
        EXPECT_FALSE(diagramModified());
    }
}

TEST_F(RealTimeTest, WithTheStubASavedDiagramHoldsItsTextAndReadsItBack) {
    const std::string text = diagramFileText();
    EXPECT_NE(text.find("\r\nPr=\"stub\"\r\n"), std::string::npos) << text;

    // A driver's area takes the file's text from version 1.001 on.
    RtFakeState* fake = useFakeDriver();
    ASSERT_NE(fake, nullptr);
    // This is the driver's own buffer, not a copy: what the reader stores shows up here, and the
    // test can write to it directly.
    char* area = realTimeDriver().initText();
    const struct {
        const char* version;
        const char* stored;
    } table[] = {{"1.001", "card=3"}, {"1.000", "fake driver"}};
    for (const auto& c : table) {
        SCOPED_TRACE(c.version);
        // Put back for each row, because the first one leaves "card=3" behind, which would look as
        // if version 1.000 had stored it too.
        std::strcpy(area, "fake driver");
        // Both versions load with result 1; in the older one the Pr line is passed over without an
        // error.
        ASSERT_EQ(load(kHeader + c.version + "\r\nPr=\"card=3\"\r\n"), 1);
        EXPECT_STREQ(area, c.stored);
    }
}

TEST_F(RealTimeTest, TheBlockRecordsBytesSurviveTheDiagramFile) {
    Node* in = make("rt-DataIn");
    Node* out = make("rt-DataOut");
    DvxRealTimeRecord* r = realTimeRecord(in);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->data[0] & DVX_RT_INPUT_BLOCK, 1);
    EXPECT_EQ(realTimeRecord(out)->data[0] & DVX_RT_INPUT_BLOCK, 0);
    // Values that need both bytes, one of them negative, so a lost sign or a dropped high byte
    // does not go unnoticed.
    const std::int16_t w4 = -300, w6 = 1234, w20 = 32000;
    // Byte 1 is written to the file as a signed number and byte 2 as an unsigned one: the bits of
    // 251 must appear as -5, while 200 must stay 200.
    r->data[1] = static_cast<std::uint8_t>(-5);
    r->data[2] = 200;
    r->data[3] = 7;
    std::memcpy(r->data + 4, &w4, 2);
    std::memcpy(r->data + 6, &w6, 2);
    std::memcpy(r->data + 20, &w20, 2);
    r->data[0] |= 0x04;   // mirrored into byte 16 by the file
    r->data[17] = 1;
    r->data[19] = 9;
    // A copy, because the record goes away with the model before the comparison.
    std::uint8_t before[DVX_RT_RECORD_BYTES];
    std::memcpy(before, r->data, sizeof before);

    const std::string text = diagramFileText();
    // The file's order is not that of the record: Rc holds the word at 6, the word at 4, bytes 3,
    // 1 and 2, then the word at 20. Ra holds bytes 17, 18 and 19. Rf shows 4 although the input
    // bit of byte 0 is set as well, so that bit is not part of it.
    EXPECT_NE(text.find("Rc=1234,-300,7,-5,200,32000\r\nRf=4\r\nRa=1,0,9\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Rc=0,0,0,0,0,0\r\n"), std::string::npos) << "the out block writes Rc only";

    // The model is taken down and built anew, so what is found afterwards can only come from the
    // text. The pointers in, out and r belong to the old model and must not be used from here on.
    resetRunControlForTests();
    shutdownModel();
    initModel();
    ASSERT_EQ(load(text), 1);
    Node* restored = nullptr;
    for (int i = 0; i < globalNodes().curSize; ++i) {
        auto* b = static_cast<Node*>(globalNodes().items[i]);
        // Looked up by kind, as the loaded block is a new node.
        if (b->kind == kKindRtDataIn) restored = b;
    }
    ASSERT_NE(restored, nullptr);
    const DvxRealTimeRecord* back = realTimeRecord(restored);
    // Bytes 8 to 15 are left out of the comparison, and byte 16 is checked on its own below: it
    // was not set before saving and takes the 4 from the file.
    for (int offset : {0, 1, 2, 3, 4, 5, 6, 7, 17, 18, 19, 20, 21})
        EXPECT_EQ(back->data[offset], before[offset]) << "byte " << offset;
    EXPECT_EQ(back->data[16], 4);
    // Saving the loaded diagram gives the same text again, which also covers the out block and the
    // wiring of the file's other lines.
    EXPECT_EQ(diagramFileText(), text);
}

TEST_F(RealTimeTest, APresentDriverIsCalledInTheRunSequence) {
    RtFakeState* fake = useFakeDriver();
    ASSERT_NE(fake, nullptr);
    // Delivered at every transfer; times the gain of 2.0 it reaches rt-DataOut as 5.5.
    fake->inputValue = 2.75;
    Node* in = make("rt-DataIn");
    Node* out = make("rt-DataOut");
    Node* gain = make("gain");
    ASSERT_TRUE(storeSetValue(gain, 0, 2.0));
    wire(in, gain);
    wire(gain, out);
    const struct {
        int paces;
        bool driverPaces;
    } table[] = {{0, false}, {1, true}};
    for (const auto& c : table) {
        SCOPED_TRACE(c.paces);
        // The driver's counters run on over both runs, so each row compares against their values
        // before its own run.
        const int timeSteps = fake->timeSteps, shutdowns = fake->shutdowns, startups = fake->startups;
        fake->paces = c.paces;
        setRange(0.0, 1.0, 0.25);
        ASSERT_EQ(go(), 0) << testHost().lastMessage();
        EXPECT_EQ(fake->startups - startups, 1);
        // A step of 0.25 from 0 to 1 gives four intervals and five marks, as both ends count.
        EXPECT_EQ(fake->timeSteps - timeSteps, 5) << "t = 0, 0.25, ..., 1";
        EXPECT_EQ(fake->shutdowns - shutdowns, 1);
        EXPECT_EQ(runState().driverPaces, c.driverPaces);
    }
    // Two blocks in each of two runs; this counter is not taken as a difference but over the whole
    // test.
    EXPECT_EQ(fake->configChans, 4) << "each block at each run start";
    EXPECT_EQ(fake->lastStart.one, 1);
    EXPECT_EQ(fake->lastStart.fifty, 50);
    EXPECT_EQ(fake->lastStart.stepFinerThanClock, 0);
    EXPECT_EQ(fake->lastStart.baseStep, 0.25);
    EXPECT_EQ(fake->lastSet, 5.5) << "rt-DataIn's value through the gain into rt-DataOut";
    EXPECT_EQ(fake->printErrs, 0);
}

TEST_F(RealTimeTest, TheDriversEndComesAtEveryRunAlsoWithoutADriverPresent) {
    RtFakeState* fake = useFakeDriver();
    ASSERT_NE(fake, nullptr);
    // RTPRECONFIG now answers 0. The diagram has no real-time block, so the run starts all the
    // same.
    fake->absent = 1;
    wire(constant(1.0), userBlock("addontest.RUN", 1, 0));
    setRange(0.0, 1.0, 0.5);
    ASSERT_EQ(go(), 0);
    EXPECT_EQ(fake->preconfigs, 1);
    EXPECT_EQ(fake->startups, 0) << "asked only when a driver is present";
    // The end call does not depend on RTSTARTUP having been made, so a driver must accept it
    // without a start before it.
    EXPECT_EQ(fake->shutdowns, 1);
    // One call each at t = 0, 0.5 and 1, made although the driver said it is absent.
    EXPECT_EQ(fake->timeSteps, 3);
}

TEST_F(RealTimeTest, AFailingTransferMarksTheBlockAndIsReportedOncePerMark) {
    RtFakeState* fake = useFakeDriver();
    ASSERT_NE(fake, nullptr);
    fake->failTransfers = 1;
    Node* in = make("rt-DataIn");
    observe(in);
    setRange(0.0, 1.0, 0.1);
    ASSERT_EQ(go(), 0) << "the run goes on";
    // From 0 to 1 in steps of 0.1 there are 11 transfers. All of them fail and are still tried,
    // but only the first finds the block unmarked and is reported.
    EXPECT_EQ(fake->gets, 11);
    EXPECT_EQ(fake->printErrs, 1);
    EXPECT_TRUE(in->flags & kNodeHighlighted);

    // The mark outlives the run and holds back further reports, so without this line the second
    // run would add none.
    in->flags &= static_cast<std::uint8_t>(~kNodeHighlighted);   // the mark cleared
    ASSERT_EQ(go(), 0);
    EXPECT_EQ(fake->printErrs, 2);
}

TEST_F(RealTimeTest, TheDriversDialogMayChangeTheBlock) {
    RtFakeState* fake = useFakeDriver();
    ASSERT_NE(fake, nullptr);
    Node* in = make("rt-DataIn");
    setBlockName(in, "old");
    // The refusal comes first, while the name is still "old"; after an accepted answer the name
    // would be "AI0" and a refusal could no longer be told apart.
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        fake->setParamsAnswer = answer;
        setDiagramModified(false);
        EXPECT_EQ(openRealTimeParameters(in), answer == 1);
        EXPECT_STREQ(in->name, answer == 1 ? "AI0" : "old");
        EXPECT_EQ(diagramModified(), answer == 1);
    }
    EXPECT_EQ(realTimeRecord(in)->data[1], 5);
}

}  // namespace
}  // namespace dvx::test
