// The reader's rules: versions, add mode, values and defaults, type
// lookup, sizes and positions, texts, connections, member lists and every
// condition that stops reading.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "engine/optimization_settings.h"
#include "engine/sim_settings.h"
#include "file_test_support.h"
#include "files/diagram_font.h"
#include "files/diagram_reader.h"
#include "files/page_settings.h"
#include "files/unknown_records.h"
#include "files/view_scroll.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/extensions.h"
#include "model/model_state.h"
#include "model/shell_state.h"
#include "model/util/host.h"

namespace dvx {
namespace {

using test::fileHeader;
using test::testHost;

// Loads small diagram texts and checks the model, settings, messages and notes that result. Most
// tests pass fileHeader() and a few records to load(), which gives 1 when reading got through and
// 0 when it was stopped, and then look at blocks by their place in the global node list, counted
// from 1. Several go on to saved() to see that what was read is also written back. The model,
// settings and host are shared by the tests, so one that sets another host puts the old one back.
Node* block(int id) { return static_cast<Node*>(globalNodes().items[id - 1]); }
// params has two halves of paramCount entries, the working values first and the set values after
// them. For a type with two parameters, set value 0 is params[2].
double setValue(const Node* b, int i) { return b->params[b->blockType->paramCount + i]; }
// Tabs count from 1, as in the file's i1 and o1, while the list starts at 0. Tab 0, the control
// connector, is not in this list but in the block's control field.
Wart* input(const Node* b, int port) { return static_cast<Wart*>(b->inputs.items[port - 1]); }
Wart* output(const Node* b, int port) { return static_cast<Wart*>(b->outputs.items[port - 1]); }

// With isBatch() false the reader may ask its version question and gets the reply scripted by
// answer(). The shared test host lets a newer file through unasked.
class InteractiveHost : public test::ScriptedHost {
public:
    bool isBatch() const override { return false; }
};

class DiagramReader : public test::FileTest {};

TEST_F(DiagramReader, HeaderOnlyFileGivesAnEmptyDiagramWithItsSettings) {
    // The checks compare doubles exactly, even 0.01, which binary cannot hold, so the reader must
    // convert the text to the same double as the compiler does. Lines end in CRLF here and in a
    // bare LF in other tests; both must read alike.
    std::string text = fileHeader() +
        "PS=2\r\nPE=30.5\r\nPP=0.01\r\nPI=174\r\nPX=0.5\r\nPN=1e-08\r\nPL=9\r\nPT=0.001\r\n"
        "Pn=-12,8,20,\"Arial\"\r\nPc=0\r\nPo=0.5,20,665\r\nPC=n,7,0.002,0.5,1e-05\r\n"
        "PD=1024x768\r\nPR=\r\nPA=1\r\nPf=0x1\r\nPs=2000,0,0,1500,0,0\r\nPd=42\r\nPM=1.5,0.5,2,0.25\r\n";
    ASSERT_EQ(load(text), 1);
    const SimSettings& sim = simSettings();
    EXPECT_EQ(blockCount(), 0);
    EXPECT_EQ(sim.startTime, 2);
    EXPECT_EQ(sim.endTime, 30.5);
    EXPECT_EQ(sim.stepSize, 0.01);
    EXPECT_EQ(sim.method, 174);
    EXPECT_EQ(sim.maxStep, 0.5);
    EXPECT_EQ(sim.minStep, 1e-8);
    EXPECT_EQ(sim.maxIterations, 9);
    EXPECT_EQ(sim.maxTruncationError, 0.001);
    EXPECT_EQ(diagramFont().sizeValue, -12);
    EXPECT_EQ(diagramFont().face, "Arial");
    EXPECT_EQ(optimizationSettings().tolerance, 0.5);
    EXPECT_EQ(optimizationSettings().iterationLimit, 20);
    EXPECT_EQ(optimizationSettings().methodCode, 665);
    EXPECT_EQ(sim.implicitMethod, kImplicitNewtonRaphson);
    EXPECT_EQ(sim.implicitMaxIterations, 7);
    EXPECT_EQ(sim.implicitTolerance, 0.002);
    EXPECT_EQ(sim.relaxation, 0.5);
    EXPECT_EQ(sim.perturbation, 1e-5);
    EXPECT_TRUE(sim.runRealTime);
    EXPECT_TRUE(sim.autoRestart);
    EXPECT_TRUE(sim.suppressConvergeWarnings);
    EXPECT_EQ(mainView().scroll.hMax, 2000);
    EXPECT_EQ(mainView().scroll.vMax, 1500);
    EXPECT_EQ(sim.randomSeed, 42);
    EXPECT_EQ(pageSettings().rightMargin, 1.5);
    EXPECT_EQ(pageSettings().bottomMargin, 0.25);
    EXPECT_TRUE(testHost().messages.empty());
}

// A positive size p is stored as 2 - p: 12 gives -10 and 5 gives -3. Pn and PF set the same field,
// so the later record wins.
TEST_F(DiagramReader, PositiveFontSizeIsStoredAsTwoMinusIt) {
    ASSERT_EQ(load(fileHeader() + "Pn=12,1,1,\"Arial\"\nPF=5\n"), 1);
    EXPECT_EQ(diagramFont().sizeValue, -3);   // PF=5 came last
    ASSERT_EQ(load(fileHeader() + "Pn=12,1,1,\"Arial\"\n"), 1);
    EXPECT_EQ(diagramFont().sizeValue, -10);
}

TEST_F(DiagramReader, OpenModeResetsTheSettingsAFileMayOmit) {
    // Non-default values go in first. The file has no settings records, so the defaults found
    // below can come only from the reset at opening.
    simSettings().runRealTime = true;
    simSettings().implicitMethod = kImplicitUser;
    simSettings().implicitMaxIterations = 3;
    ASSERT_EQ(load(fileHeader()), 1);
    EXPECT_FALSE(simSettings().runRealTime);
    EXPECT_EQ(simSettings().implicitMethod, kImplicitNone);
    EXPECT_EQ(simSettings().implicitMaxIterations, 10);
}

TEST_F(DiagramReader, CurrentVersionReadsWithoutAQuestion) {
    InteractiveHost interactive;
    setHost(&interactive);
    EXPECT_EQ(load(fileHeader("1.500")), 1);
    EXPECT_TRUE(interactive.messages.empty());
    // The host was set by the address of a local object, so the shared one must return before that
    // object is gone.
    setHost(&testHost());
}

TEST_F(DiagramReader, NewerVersionAsksAndNoStops) {
    InteractiveHost interactive;
    setHost(&interactive);
    // No ends the load with 0 before the block record is used; the same text with Yes gives 1 and
    // one block. Version 1.600 is shown with two decimals.
    interactive.answer(DVX_IDNO);
    EXPECT_EQ(load(fileHeader("1.600") + "N.1=\"gain\"(2)*1x1\n"), 0);
    ASSERT_EQ(interactive.messages.size(), 1u);
    EXPECT_EQ(interactive.messages[0].text,
              "Diagram file version 1.60 is newer than this Dravex.\nContinue?");
    EXPECT_EQ(blockCount(), 0);
    interactive.answer(DVX_IDYES);
    EXPECT_EQ(load(fileHeader("1.600") + "N.1=\"gain\"(2)*1x1\n"), 1);
    EXPECT_EQ(blockCount(), 1);
    setHost(&testHost());
}

TEST_F(DiagramReader, BatchModeDoesNotAskAboutNewerVersions) {
    EXPECT_EQ(load(fileHeader("2.000")), 1);
    EXPECT_TRUE(testHost().messages.empty());
}

TEST_F(DiagramReader, OldFileWithConnectionsBeforeBlocksUsesASecondPass) {
    std::string text = fileHeader("0.700") +
        "G.3=1,\n"
        "I.2.i1=1.o1\n"
        "N.1=\"gain\"(3)*2x2\n"
        "n=\"a\"\n"
        "N.2=\"gain\"(4)*10x2\n"
        "N.3=\"Compound\"*20x2<C>\n";
    ASSERT_EQ(load(text), 1) << testHost().lastMessage();
    ASSERT_EQ(blockCount(), 3);
    EXPECT_EQ(input(block(2), 1)->source, output(block(1), 1));
    List* members = compoundMembers(block(3));
    ASSERT_NE(members, nullptr);
    ASSERT_EQ(members->curSize, 1);
    EXPECT_EQ(members->items[0], block(1));
    EXPECT_EQ(block(1)->parent, block(3));
}

TEST_F(DiagramReader, AddModeOffsetsIdsAndKeepsTheCurrentSettings) {
    std::string base = fileHeader();
    for (int i = 1; i <= 5; ++i) base += "N." + std::to_string(i) + "=\"gain\"(1)*" + std::to_string(i * 3) + "x1\n";
    ASSERT_EQ(load(base + "PS=1\n"), 1);
    // These values are changed after the first load, so the checks can tell them from both files:
    // 0.25 is neither the base's 1 nor the added file's 9.
    simSettings().startTime = 0.25;
    const int fontSize = diagramFont().sizeValue;
    mainView().scroll.hMax = 777;
    std::string added = fileHeader() +
        "PS=9\nPn=-20,1,1,\"Courier\"\nPs=5,0,0,5,0,0\n"
        "N.1=\"gain\"(1)*1x1\nN.2=\"gain\"(2)*5x1\nN.3=\"gain\"(3)*9x1\n"
        "I.1.i1=2.o1\n";
    ASSERT_EQ(load(added, true), 1);
    ASSERT_EQ(blockCount(), 8);
    // With five blocks present, added ids 1, 2 and 3 become 6, 7 and 8. The wire record needs the
    // same offset, or I.1.i1=2.o1 would join two blocks of the base diagram.
    EXPECT_EQ(block(6)->id, 6);
    EXPECT_EQ(setValue(block(8), 0), 3);
    EXPECT_EQ(input(block(6), 1)->source, output(block(7), 1));
    EXPECT_EQ(simSettings().startTime, 0.25);
    EXPECT_EQ(diagramFont().sizeValue, fontSize);
    EXPECT_EQ(mainView().scroll.hMax, 777);
}

TEST_F(DiagramReader, MissingValuesGiveZeroAndTheTimeDelayBuffer128) {
    // gain has no value list and gets 0, not its usual default. The list of timeDelay stops after
    // the first value, and its second falls back to 128 instead of 0.
    ASSERT_EQ(load(fileHeader() + "N.1=\"gain\"*1x1\nN.2=\"timeDelay\"(0.5)*4x1\n"), 1);
    EXPECT_EQ(setValue(block(1), 0), 0.0);
    EXPECT_EQ(setValue(block(2), 0), 0.5);
    EXPECT_EQ(setValue(block(2), 1), 128.0);
}

// Regression: the values read went only into the set half, so a const
// (whose output is taken from its working value at ordering, with no run
// start of its own) kept its default of 1 in every loaded diagram.
TEST_F(DiagramReader, ValuesReadAreAlsoTheWorkingValues) {
    ASSERT_EQ(load(fileHeader() + "N.1=\"const\"(5)*1x1\nN.2=\"limit\"(-2,3)*4x1\nN.3=\"gain\"*8x1\n"), 1);
    // params[0] lies in the working half, which setValue() does not look at. A missing value must
    // reach this half too, as the gain's 0 shows.
    EXPECT_EQ(block(1)->params[0], 5.0);
    EXPECT_EQ(block(2)->params[0], -2.0);
    EXPECT_EQ(block(2)->params[1], 3.0);
    EXPECT_EQ(block(3)->params[0], 0.0);
}

// Regression: a button's on/off state (its highlighted flag) was neither
// put into its set value before writing nor taken from the value read, so
// every button of a saved diagram came back off.
TEST_F(DiagramReader, ButtonOnStateTravelsInItsSetValue) {
    ASSERT_EQ(load(fileHeader() + "N.1=\"button\"(1)*1x1\nN.2=\"button\"(0)*6x1\n"), 1);
    EXPECT_TRUE(block(1)->flags & kNodeHighlighted);
    EXPECT_FALSE(block(2)->flags & kNodeHighlighted);
    block(1)->flags &= ~kNodeHighlighted;   // the user switches the first off
    block(2)->flags |= kNodeHighlighted;    // and the second on
    const std::string text = saved();
    EXPECT_NE(text.find("N.1=\"button\"(0)*1x1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("N.2=\"button\"(1)*6x1\r\n"), std::string::npos) << text;
    // Saving changes the model as well as the text: this button was read as 0, and saved() moved
    // its flag into the set value.
    EXPECT_EQ(setValue(block(2), 0), 1.0);
}

TEST_F(DiagramReader, UnknownTypeNameGivesANamedCompoundWithTheStoredTabs) {
    // The part #2,1 gives two inputs and one output. The values (1,2) do not stop the load, and
    // the member list exists but is empty.
    ASSERT_EQ(load(fileHeader() + "N.1=\"noSuchType\"(1,2)*1x1#2,1\n"), 1);
    Node* b = block(1);
    EXPECT_EQ(b->kind, kKindCompound);
    ASSERT_NE(b->name, nullptr);
    EXPECT_STREQ(b->name, "noSuchType");
    EXPECT_EQ(b->inputs.curSize, 2);
    EXPECT_EQ(b->outputs.curSize, 1);
    EXPECT_EQ(compoundMembers(b)->curSize, 0);
}

TEST_F(DiagramReader, MissingAddonTypeBecomesAPlaceholderThatSavesBackUnchanged) {
    // Unlike the unknown name in the previous test, this record carries <CU> and gives a
    // placeholder and a message. The whole record is compared, so values, quoted text, tab counts
    // and flags must all survive.
    const std::string record = "N.1=\"myAddon\"(1.5,\"abc\")*1x1#2,3<CU>\r\n";
    ASSERT_EQ(load(fileHeader() + record), 1);
    EXPECT_EQ(testHost().lastMessage(), "Custom block myAddon not available");
    EXPECT_EQ(block(1)->kind, kKindUnavailable);
    EXPECT_NE(saved().find(record), std::string::npos) << saved();
}

// Regression: a userFunction block has no parameters of its own before its
// DLL is bound, so the values of its block record were dropped and the
// next save lost them. A value list cut short (here by the end of a
// truncated file) is written back with its ")", so the record stays
// readable.
TEST_F(DiagramReader, DllBlockValuesAreWrittenBackReadably) {
    const std::string dll = "N.1=\"userFunction\"(2.5,\"ab\",-1)*1x1\r\nn=\"lib.fn\"\r\n";
    // The second record ends after the 5, with no closing bracket, position or line end. It still
    // makes a block, placed at 0x0, and the load gives 1.
    ASSERT_EQ(load(fileHeader() + dll + "N.2=\"userFunction\"(4,5"), 1);
    const std::string text = saved();
    EXPECT_NE(text.find(dll), std::string::npos) << text;
    EXPECT_NE(text.find("N.2=\"userFunction\"(4,5)*0x0\r\n"), std::string::npos) << text;
}

TEST_F(DiagramReader, GridSizeZeroIsResizedWithANote) {
    // The first pair is the position, the second the size. A size of 0x0 becomes 10 character
    // widths by 10 character heights, reported as a note while the load succeeds.
    ASSERT_EQ(load(fileHeader() + "N.1=\"plot\"*2x2*0x0\n"), 1);
    const BlockRect r = block(1)->rect;
    EXPECT_EQ(r.right - r.left, 10 * diagramFont().charWidth);
    EXPECT_EQ(r.bottom - r.top, 10 * diagramFont().charHeight);
    EXPECT_NE(std::find(testHost().notes.begin(), testHost().notes.end(),
                        "Misshapen block resized to fit diagram"),
              testHost().notes.end());
}

TEST_F(DiagramReader, NegativePositionIsBroughtBackWithANote) {
    ASSERT_EQ(load(fileHeader() + "N.1=\"gain\"(1)*-3x4\n"), 1);
    EXPECT_EQ(block(1)->rect.left, 0);
    EXPECT_EQ(block(1)->rect.top, 4 * gridCellHeight());
    EXPECT_NE(std::find(testHost().notes.begin(), testHost().notes.end(),
                        "Lost block repositioned to fit diagram"),
              testHost().notes.end());
}

// Positions, sizes and scroll states were read and kept in 16 bits: a
// diagram wider than 32,767 pixels (a long chain of blocks) came back with
// its far blocks wrapped to negative positions and piled up at the left
// edge, and was written so. They are 32-bit now, and a block beyond the
// screen's area is not moved.
TEST_F(DiagramReader, CoordinatesBeyondSixteenBitsReadAndWriteBackUnchanged) {
    // Each string is both input and expected output, so it must have the writer's exact form, CRLF
    // included. The Ms record belongs to the compound just before it.
    const std::string records[] = {
        "N.1=\"gain\"(2)*40000x70000\r\n",
        "N.2=\"plot\"*123456x3*40x20\r\n",
        "N.3=\"Compound\"*5000000x9<C>\r\nMs=6000000,0,0,7000000,0,0\r\n",
    };
    std::string text = fileHeader() + "Ps=5000000,0,0,4000000,0,0\r\n";
    for (const std::string& r : records) text += r;
    ASSERT_EQ(load(text), 1);
    EXPECT_TRUE(testHost().messages.empty()) << testHost().lastMessage();
    EXPECT_TRUE(testHost().notes.empty()) << testHost().notes.front();
    EXPECT_EQ(block(1)->rect.left, 40000 * gridCellWidth());
    EXPECT_EQ(block(1)->rect.top, 70000 * gridCellHeight());
    EXPECT_EQ(block(2)->rect.left, 123456 * gridCellWidth());
    EXPECT_EQ(block(2)->rect.right, (123456 + 40) * gridCellWidth());
    EXPECT_EQ(block(3)->rect.left, 5000000 * gridCellWidth());
    EXPECT_EQ(storedScroll(block(3)).hMax, 6000000);
    EXPECT_EQ(mainView().scroll.hMax, 5000000);
    const std::string again = saved();
    for (const std::string& r : records) EXPECT_NE(again.find(r), std::string::npos) << r << again;
    EXPECT_NE(again.find("Ps=5000000,0,0,4000000,0,0\r\n"), std::string::npos) << again;
}

// A crafted coordinate beyond what 32 bits hold wrapped silently (4294967297
// read as 1) or overflowed when scaled to pixels. Every coordinate field is
// read whole and held to the diagram's limit, the first such field of a
// load said with the file's name and its line.
TEST_F(DiagramReader, CoordinateBeyondReachIsHeldToTheLimitWithTheFileAndLine) {
    const struct {
        const char* what;
        std::string record;
        std::string field;
        std::function<long long()> value;
        long long expected;
        long recordLine;   // of the field's record within `record`
    } cases[] = {
        {"position wrapping in 32 bits", "N.1=\"gain\"(1)*4294967297x1\n", "block position 4294967297",
         [] { return static_cast<long long>(block(1)->rect.left); }, kCoordinateLimit, 1},
        {"position overflowing when scaled", "N.1=\"gain\"(1)*3x999999999\n", "block position",
         [] { return static_cast<long long>(block(1)->rect.top); }, kCoordinateLimit, 1},
        {"pixel size", "N.1=\"plot\"@0x10@99999999999999999999x5\n", "block size",
         [] { return static_cast<long long>(block(1)->rect.right) - block(1)->rect.left; }, kCoordinateLimit, 1},
        {"edge beyond the limit", "N.1=\"plot\"@999999999x10@999999999x5\n", "block edge",
         [] { return static_cast<long long>(block(1)->rect.right); }, kCoordinateLimit, 1},
        {"scroll range", "Ps=3000000000,0,0,0,0,0\nN.1=\"gain\"(1)*1x1\n", "scroll range 3000000000",
         [] { return static_cast<long long>(mainView().scroll.hMax); }, kCoordinateLimit, 1},
        {"compound's scroll", "N.1=\"Compound\"*1x1<C>\nMs=0,0,0,-5000000000,0,0\n", "scroll range -5000000000",
         [] { return static_cast<long long>(storedScroll(block(1)).vMax); }, -kCoordinateLimit, 2},
    };
    const std::string path = ::testing::TempDir() + "far_coordinates.dvx";
    const long headerLines = 3;
    for (const auto& c : cases) {
        clearDiagram();
        testHost().clear();
        {
            // The stream is a temporary that closes at the end of this statement, so the text is
            // complete on disk before loadDiagram() opens it.
            std::ofstream(path, std::ios::binary) << fileHeader() << "PD=0x0\n" << c.record;
        }
        // The record's line: the header and the PD record come first.
        const long line = headerLines + 1 + c.recordLine;
        ASSERT_EQ(loadDiagram(path.c_str(), false), 1) << c.what;
        EXPECT_EQ(c.value(), c.expected) << c.what;
        ASSERT_EQ(testHost().messages.size(), 1u) << c.what;
        const std::string said = testHost().lastMessage();
        // A search by rfind() from position 0 can match only at the very start, so the result 0
        // means that the message begins with this text.
        EXPECT_EQ(said.rfind(path + ", line " + std::to_string(line) + ": " + c.field, 0), 0u) << c.what << ": " << said;
        EXPECT_NE(said.find("beyond the diagram's reach"), std::string::npos) << said;
    }
    std::remove(path.c_str());
}

TEST_F(DiagramReader, PixelFormIsRescaledByTheSavingScreen) {
    testHost().screen = {1024, 768};
    // The saving screen is half the host's in each direction, so the factor is 2 for position and
    // size alike: 100x50 becomes 200x100, and 200x100 becomes 400x200.
    ASSERT_EQ(load(fileHeader() + "PD=512x384\nN.1=\"plot\"@100x50@200x100\n"), 1);
    const BlockRect r = block(1)->rect;
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 200);
}

TEST_F(DiagramReader, NotANumberTextReadsAsOne) {
    // A reader that merely stopped at the # would also give 1; the note is what proves that the
    // text was recognised as not a number.
    ASSERT_EQ(load(fileHeader() + "N.1=\"const\"(1.#QNAN)*1x1\n"), 1);
    EXPECT_EQ(setValue(block(1), 0), 1.0);
    EXPECT_NE(std::find(testHost().notes.begin(), testHost().notes.end(), "Read Floating point NAN"),
              testHost().notes.end());
}

TEST_F(DiagramReader, TextRecordKeepsSixtyFourCharacters) {
    const std::string seventy(70, 'x');
    ASSERT_EQ(load(fileHeader() + "N.1=\"variable\"*1x1\nn=\"" + seventy + "\"\n"), 1);
    EXPECT_EQ(std::strlen(block(1)->name), 64u);
}

TEST_F(DiagramReader, TextWithQuoteAndBackslashRoundTrips) {
    // Without the C++ escapes, the file has a\"b\\c between its quotes and the name is the five
    // characters a"b\c.
    ASSERT_EQ(load(fileHeader() + "N.1=\"variable\"*1x1\nn=\"a\\\"b\\\\c\"\n"), 1);
    EXPECT_STREQ(block(1)->name, "a\"b\\c");
    EXPECT_NE(saved().find("n=\"a\\\"b\\\\c\"\r\n"), std::string::npos);
}

TEST_F(DiagramReader, ConnectionToAMissingTabIsReportedAndMakesNoWire) {
    // The record is reported and passed over, and the load still gives 1. The source's target list
    // must stay empty, or the wire would exist at one end only.
    ASSERT_EQ(load(fileHeader() + "N.1=\"*\"*1x1\nN.2=\"gain\"(1)*6x1\nI.1.i5=2.o1\n"), 1);
    EXPECT_EQ(testHost().lastMessage(), "*.1(*) is missing input tab 5");
    EXPECT_EQ(output(block(2), 1)->targets.curSize, 0);
}

// Ids were read in 16 bits, so 70000 wrapped to 4464 and two blocks of a
// file took one id: the second was "used twice" and its wires went to the
// first. Every record that names a block (N, I, f, G) reads the whole id.
TEST_F(DiagramReader, IdsBeyondSixteenBitsNameTheirOwnBlocks) {
    // The ids are chosen to meet in 16 bits: 70000 - 65536 = 4464, and both 131073 and 196609
    // leave 1. Since block() counts in order of creation, these five ids are block(1) to block(5)
    // as listed.
    ASSERT_EQ(load(fileHeader() +
                   "N.4464=\"const\"(3)*1x1\nN.70000=\"const\"(5)*1x5\nN.70001=\"summingJunction\"*9x1\n"
                   "N.131073=\"Compound\"*20x1<C>\nN.196609=\"gain\"(2)*1x1<M>\n"
                   "I.70001.i1=70000.o1\nf70001.2.i=-\nI.70001.i2=4464.o1\nG.131073=196609,\n"),
              1);
    EXPECT_FALSE(testHost().sawMessage("used twice"));
    ASSERT_EQ(blockCount(), 5);
    EXPECT_EQ(setValue(block(2), 0), 5);
    EXPECT_EQ(input(block(3), 1)->source, output(block(2), 1));
    EXPECT_EQ(input(block(3), 2)->source, output(block(1), 1));
    // The f record comes before the wire to the same tab, so connecting must not reset the label.
    EXPECT_EQ(input(block(3), 2)->label, '-');
    EXPECT_EQ(input(block(3), 1)->label, '+');
    EXPECT_EQ(block(5)->parent, block(4));
}

TEST_F(DiagramReader, ControlConnectorIsTabZeroAndCreatedWhenMissing) {
    // Block 1 has no c flag in its record, so the connection to tab 0 must create the connector
    // before it can be wired.
    ASSERT_EQ(load(fileHeader() + "N.1=\"gain\"(1)*1x1\nN.2=\"const\"(1)*6x1\nI.1.i0=2.o1\n"), 1);
    ASSERT_NE(block(1)->control, nullptr);
    EXPECT_EQ(block(1)->control->source, output(block(2), 1));
}

TEST_F(DiagramReader, MemberListsReportMissingIdsAndRefuseCycles) {
    // Block 9 does not exist, and block 1 is the compound itself, whose parent chain would never
    // end. Both are skipped with a message; block 2 is kept.
    std::string text = fileHeader() +
        "N.1=\"Compound\"*1x1<C>\nN.2=\"gain\"(1)*1x1<M>\n"
        "G.1=2,9,1,\n";
    ASSERT_EQ(load(text), 1);
    EXPECT_TRUE(testHost().sawMessage("Bad member id 9 for compound .1"));
    EXPECT_TRUE(testHost().sawMessage("Bad member id 1 for compound .1"));
    ASSERT_EQ(compoundMembers(block(1))->curSize, 1);
    EXPECT_EQ(block(2)->parent, block(1));
}

TEST_F(DiagramReader, MemberListCutByTheEndOfTheFile) {
    // The text stops right after the comma. Id 2 was complete and stays a member, and the early
    // end is reported without making the result 0.
    ASSERT_EQ(load(fileHeader() + "N.1=\"Compound\"*1x1<C>\nN.2=\"gain\"(1)*1x1<M>\nG.1=2,"), 1);
    EXPECT_EQ(testHost().lastMessage(), "Unexpected End of File");
    EXPECT_EQ(compoundMembers(block(1))->curSize, 1);
}

TEST_F(DiagramReader, TabFlagsSetLabelAndVectorMarks) {
    // The first two records apply: '-' labels input 2 and v marks input 1. Input 3 is beyond the
    // block's tabs and q is no known mark, so each gives a message and reading goes on.
    ASSERT_EQ(load(fileHeader() + "N.1=\"summingJunction\"*1x1\nf1.2.i=-\nf1.1.i=v\nf1.3.i=v\nf1.1.i=q\n"), 1);
    EXPECT_EQ(input(block(1), 2)->label, '-');
    EXPECT_TRUE(input(block(1), 1)->flags & kWartVector);
    EXPECT_TRUE(testHost().sawMessage("Inconsistent tab count for summingJunction."));
    EXPECT_TRUE(testHost().sawMessage("Bad wart flag encountered at line"));
}

TEST_F(DiagramReader, BlockFlagsAreApplied) {
    // R must both set the rotated flag and flip the tabs. The unknown x is reported, but the
    // letters before it still apply and the load gives 1.
    ASSERT_EQ(load(fileHeader() + "N.1=\"gain\"(1)*1x1<cKRx>\n"), 1);
    Node* b = block(1);
    EXPECT_NE(b->control, nullptr);
    EXPECT_TRUE(b->flags2 & kNodeLetterK);
    EXPECT_TRUE(b->flags & kNodeRotated);
    EXPECT_TRUE(input(b, 1)->flags & kWartFlipped);
    EXPECT_TRUE(testHost().sawMessage("Bad block flag encountered at line 4!"));
}

// The message is compared whole, which fixes the line number, the character and its decimal code.
struct StopCase {
    const char* name;
    const char* records;
    const char* message;
};

TEST_F(DiagramReader, EveryStopConditionEndsWithResultZero) {
    const StopCase cases[] = {
        {"header without =", "PS:1\n", "Line 4: Bad input char ':' (58)!"},
        {"T record without =", "N.1=\"meter\"*1x1*9x9\nTt5\n", "Line 5: Bad input char '5' (53)!"},
        {"pf record without =", "N.1=\"plot\"*1x1*9x9\npfS\n", "Line 5: Bad input char 'S' (83)!"},
        {"F not followed by =", "Fx\n", "Line 4: Bad input char 'x' (120)!"},
        {"N with neither . nor =", "N-1\n", "Line 4: Bad input char '-' (45)!"},
        {"old value list without .", "N=gain(1)*1x1\n", "Line 4: Bad input char '*' (42)!"},
        {"I without .", "I:1\n", "Line 4: Bad input char ':' (58)!"},
    };
    for (const auto& c : cases) {
        SetUp();
        testHost().clear();
        EXPECT_EQ(load(fileHeader() + c.records), 0) << c.name;
        EXPECT_EQ(testHost().lastMessage(), c.message) << c.name;
    }
}

TEST_F(DiagramReader, SecondPassStopsAtAnUnexpectedCharacter) {
    EXPECT_EQ(load(fileHeader("0.700") + "N.1=\"gain\"(1)*1x1\nX\n"), 0);
    EXPECT_EQ(testHost().lastMessage(), "Line 5: Bad input char 'X' (88)!");
}

TEST_F(DiagramReader, OldFormBlockRecord) {
    // The old form has an unquoted name and puts the id after the values; the same block is now
    // written N.1="gain"(2.5)*3x2.
    ASSERT_EQ(load(fileHeader("0.700") + "N=gain(2.5).1*3x2\n"), 1);
    ASSERT_EQ(blockCount(), 1);
    EXPECT_EQ(setValue(block(1), 0), 2.5);
    EXPECT_EQ(block(1)->rect.left, 3 * gridCellWidth());
}

TEST_F(DiagramReader, RecordsBeforeAnyBlockAreSkipped) {
    // With no block to belong to, these records are dropped. DLF[2]= must take its two value lines
    // with it, or 1 and 2 would be read as records of their own.
    ASSERT_EQ(load(fileHeader() + "n=\"x\"\npt=\"title\"\nDLF[2]=\n1\n2\nf1.1.i=v\n"), 1);
    EXPECT_EQ(blockCount(), 0);
    EXPECT_EQ(blockFileExtrasCount(), 0u);
}

TEST_F(DiagramReader, AFileThatCannotBeOpenedGivesZero) {
    EXPECT_EQ(loadDiagram("/nonexistent/dir/x.dvx", false), 0);
}

TEST_F(DiagramReader, CompoundScrollMovesMembersAndIsCleared) {
    // Ms stands before the member and the G list, so the shift has to wait until membership is
    // known. The third number moves the member 30 pixels right and the fifth, -16, moves it 16
    // down. Those offsets are then cleared, or the next save and load would shift the member
    // again; the range of 100 stays.
    std::string text = fileHeader() +
        "N.1=\"Compound\"*1x1<C>\nMs=100,0,30,200,-16,0\n"
        "N.2=\"gain\"(1)*2x2<M>\nG.1=2,\n";
    ASSERT_EQ(load(text), 1);
    const Node* member = block(2);
    EXPECT_EQ(member->rect.left, 2 * gridCellWidth() + 30);
    EXPECT_EQ(member->rect.top, 2 * gridCellHeight() + 16);
    ScrollState st = storedScroll(block(1));
    EXPECT_EQ(st.hPos, 0);
    EXPECT_EQ(st.vMin, 0);
    EXPECT_EQ(st.hMax, 100);
}

}  // namespace
}  // namespace dvx
