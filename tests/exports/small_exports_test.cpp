// The small exports of the add-on interface: reading a block input and the
// "not in execution graph" report, file name variants, environment entries,
// beep and wait cursor, and the request entry with block registration.
#include <cstdlib>
#include <cstring>
#include <string>

#include "dravex.h"
#include "engine/sim_settings.h"
#include "exports_fixture.h"

namespace dvx::test {
namespace {

// Tests call the exports directly through the add-on interface, then compare the caller's buffer,
// the scripted host's record and the model or add-on area with what the call should leave. Outputs
// are filled with a marker beforehand, this number or the letter Z, so a value that was never
// written differs from a written zero or empty text. The fixture resets the core around a test,
// which lets the expected counts start from zero. Environment variables and a replaced host lie
// outside that scheme, so the tests put those back themselves.
constexpr double kUntouched = -123.5;

// --- _GETDOUBLESIGNAL -----------------------------------------------------

TEST_F(ExportsTest, DoubleSignalReadsEachInputByTheReadInputRule) {
    Node* b = make("gain");
    // The resolved inputs are filled in directly, without an ordering. The third one is a null
    // entry, which must read as 0.0 and still count as success.
    feed(b, {real(2.5), integer(-7), off()});
    const struct {
        int input;
        double expected;
    } table[] = {{1, 2.5}, {2, -7.0}, {3, 0.0}};
    for (const auto& c : table) {
        SCOPED_TRACE(c.input);
        // Marked again for each row: for the unconnected input, 0.0 then proves that the export
        // wrote a zero.
        double value = kUntouched;
        EXPECT_EQ(_GETDOUBLESIGNAL(reinterpret_cast<DvxNode*>(b), c.input, &value), 1);
        EXPECT_EQ(value, c.expected);
    }
    EXPECT_TRUE(testHost().messages.empty());
    EXPECT_FALSE(b->flags & kNodeHighlighted);
}

// Inputs count from 1 up to the number resolved. With two resolved, 3, 40 and 0 all fail; with
// none resolved even input 1 fails, which is how a block outside the graph shows itself.
TEST_F(ExportsTest, DoubleSignalOutsideTheResolvedInputsReportsAndFails) {
    const struct {
        const char* what;
        int resolved;
        int input;
    } table[] = {
        {"one past the last input", 2, 3},
        {"far past", 2, 40},
        {"input 0", 2, 0},
        {"block outside the execution graph", 0, 1},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.what);
        // Highlights and the reported flag would survive from the previous row and make the checks
        // below pass without a new report.
        resetModelForTests();
        resetRunStateForTests();
        testHost().clear();
        Node* b = make("gain");
        // The block sits inside a compound so that the marking can be followed upwards: block and
        // compound are highlighted, the root is not.
        Node* compound = enclose(b);
        ASSERT_NE(compound, nullptr);
        ASSERT_EQ(b->parent, compound);
        if (c.resolved == 2) feed(b, {real(1.0), real(2.0)});
        else feed(b, {});
        // Drops whatever the host recorded while the compound was made, so the single message
        // counted below is the report itself.
        testHost().clear();

        double value = kUntouched;
        EXPECT_EQ(_GETDOUBLESIGNAL(reinterpret_cast<DvxNode*>(b), c.input, &value), 0);
        EXPECT_EQ(value, kUntouched);
        ASSERT_EQ(testHost().messages.size(), 1u);
        EXPECT_EQ(testHost().messages[0].text, "Block not in execution graph");
        // The mask keeps the button set and ignores other style bits, such as an icon.
        EXPECT_EQ(testHost().messages[0].style & DVX_MB_TYPEMASK, DVX_MB_ABORTRETRYIGNORE);
        EXPECT_TRUE(b->flags & kNodeHighlighted);
        EXPECT_TRUE(compound->flags & kNodeHighlighted);
        EXPECT_FALSE(modelState().rootCompound->flags & kNodeHighlighted);
        EXPECT_TRUE(runState().blockErrorReported);
    }
}

// The first failure already leaves the block marked, and that mark must not silence the second
// one.
TEST_F(ExportsTest, DoubleSignalReportsEveryFailedReadOfAMarkedBlock) {
    Node* b = make("gain");
    feed(b, {});
    double value = 0.0;
    EXPECT_EQ(_GETDOUBLESIGNAL(reinterpret_cast<DvxNode*>(b), 1, &value), 0);
    EXPECT_EQ(_GETDOUBLESIGNAL(reinterpret_cast<DvxNode*>(b), 1, &value), 0);
    EXPECT_EQ(testHost().messages.size(), 2u) << "each failure is told to the user";
}

// --- _GETVARIANTOFBASEFILE ------------------------------------------------

TEST_F(ExportsTest, VariantOfBaseFileReplacesOrAppendsTheExtension) {
    // The extension is sought in the last path part alone: the dot in "/home/u.v2/model" stays,
    // and "a.b.dvx" loses just ".dvx". The suffix is joined as given, so "_out.txt" needs no
    // leading dot.
    const struct {
        const char* fileName;
        const char* suffix;
        const char* expected;
    } table[] = {
        {"Diagram1", ".log", "Diagram1.log"},
        {"/home/u/tank.dvx", ".c", "/home/u/tank.c"},
        {"a.b.dvx", ".m", "a.b.m"},
        {"/home/u.v2/model", ".net", "/home/u.v2/model.net"},
        {"tank.dvx", "", "tank"},
        {"tank.dvx", "_out.txt", "tank_out.txt"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.fileName);
        shellState().currentFileName = c.fileName;
        char out[DVX_TEXT_BUFFER];
        std::memset(out, 'Z', sizeof out);
        _GETVARIANTOFBASEFILE(out, c.suffix);
        EXPECT_STREQ(out, c.expected);
    }
}

// After the fixture's reset no file name is set, so the base is Diagram1. A null suffix acts like
// an empty one.
TEST_F(ExportsTest, VariantOfBaseFileStartsFromDiagram1AndTakesANullSuffix) {
    char out[DVX_TEXT_BUFFER];
    _GETVARIANTOFBASEFILE(out, ".dat");
    EXPECT_STREQ(out, "Diagram1.dat");
    _GETVARIANTOFBASEFILE(out, nullptr);
    EXPECT_STREQ(out, "Diagram1");
}

// Texts longer than the buffer are cut to DVX_TEXT_BUFFER - 1 characters;
// the byte after the buffer is never written.
TEST_F(ExportsTest, TextExportsNeverWritePastTheBuffer) {
    // The path has 410 characters, so the cut falls among the p's and neither the name nor the new
    // suffix fits. The result is the start of the path, not a shortened name with ".c".
    const std::string longPath = "/" + std::string(400, 'p') + "/name.dvx";
    const std::string longValue(1000, 'v');
    ASSERT_EQ(setenv("DVX_EXPORTS_LONG", longValue.c_str(), 1), 0);
    shellState().currentFileName = longPath;

    // Eight bytes beyond the buffer act as a guard; the first of them would be hit by a terminator
    // written one place too far.
    char guarded[DVX_TEXT_BUFFER + 8];
    std::memset(guarded, 'Z', sizeof guarded);
    _GETVARIANTOFBASEFILE(guarded, ".c");
    EXPECT_EQ(std::strlen(guarded), static_cast<std::size_t>(DVX_TEXT_BUFFER - 1));
    EXPECT_EQ(std::string(guarded), longPath.substr(0, DVX_TEXT_BUFFER - 1));
    EXPECT_EQ(guarded[DVX_TEXT_BUFFER], 'Z');

    std::memset(guarded, 'Z', sizeof guarded);
    _GETENVENTRY(guarded, "DVX_EXPORTS_LONG");
    EXPECT_EQ(std::string(guarded), longValue.substr(0, 255));
    EXPECT_EQ(guarded[DVX_TEXT_BUFFER], 'Z');
    unsetenv("DVX_EXPORTS_LONG");
}

// --- _GETENVENTRY -----------------------------------------------------------

TEST_F(ExportsTest, EnvEntryCopiesTheValueOrGivesAnEmptyText) {
    char out[DVX_TEXT_BUFFER];
    ASSERT_EQ(setenv("DVX_EXPORTS_ENV", "C:\\sim;/opt/sim", 1), 0);
    _GETENVENTRY(out, "DVX_EXPORTS_ENV");
    EXPECT_STREQ(out, "C:\\sim;/opt/sim");

    ASSERT_EQ(setenv("DVX_EXPORTS_ENV", "", 1), 0);
    // Refilled before each empty case, so an empty result shows that the terminator was really
    // written. Set but empty, unset and a null name all give the same text.
    std::memset(out, 'Z', sizeof out);
    _GETENVENTRY(out, "DVX_EXPORTS_ENV");
    EXPECT_STREQ(out, "");

    unsetenv("DVX_EXPORTS_ENV");
    std::memset(out, 'Z', sizeof out);
    _GETENVENTRY(out, "DVX_EXPORTS_ENV");
    EXPECT_STREQ(out, "") << "unset";

    std::memset(out, 'Z', sizeof out);
    _GETENVENTRY(out, nullptr);
    EXPECT_STREQ(out, "");
}

// --- _BEEP and SETWAITCURSOR ------------------------------------------------

TEST_F(ExportsTest, BeepAndWaitCursorReachTheHost) {
    _BEEP();
    _BEEP();
    EXPECT_EQ(testHost().beeps, 2);
    SETWAITCURSOR(1);
    EXPECT_TRUE(testHost().waitCursor);
    SETWAITCURSOR(0);
    EXPECT_FALSE(testHost().waitCursor);
}

// --- DVXREQUEST and _SETUSERBLOCKMENU ---------------------------------------

TEST_F(ExportsTest, RequestAnswersZeroForKnownCodesAndFFFFOtherwise) {
    for (std::int16_t code = -1; code <= 9; ++code) {
        SCOPED_TRACE(code);
        double values[8];
        // Eight slots for at most five results: slots 5 to 7 reveal a request that writes too far,
        // and all eight reveal a request that should write nothing.
        for (double& v : values) v = kUntouched;
        // Codes 1 to 6 answer 0, while -1, 0, 8 and 9 are unknown; 7 is skipped below.
        const std::int32_t expected = code >= 1 && code <= 6 ? 0 : DVX_REQ_UNKNOWN;
        if (code == DVX_REQ_REGISTER_BLOCKS) continue;   // needs descriptors
        EXPECT_EQ(DVXREQUEST(&code, values), expected);
        // Without unknowns or constraints only the settings request (4)
        // writes: m, n, relaxation, iterations, tolerance.
        const SimSettings& s = simSettings();
        const double settings[5] = {0.0, 0.0, s.relaxation, static_cast<double>(s.implicitMaxIterations),
                                    s.implicitTolerance};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(values[i], code == DVX_REQ_SOLVER_SETTINGS && i < 5 ? settings[i] : kUntouched) << i;
    }
    EXPECT_EQ(DVXREQUEST(nullptr, nullptr), DVX_REQ_UNKNOWN);
    EXPECT_TRUE(testHost().messages.empty());
}

TEST_F(ExportsTest, SetUserBlockMenuRegistersTheGroupAndItsBlocks) {
    static const DvxAddonBlockDescriptor descriptors[] = {
        {"Statistics", "minmaxlib", 0, 0, {}},
        {"Min Max", "MINMAX", 4, 5, {}},
        {"Mean", "MEAN", 2, 1, {}},
        {nullptr, nullptr, 0, 0, {}},
    };
    // The result counts the two blocks. The entry count also includes the group title, hence 3,
    // and the descriptor with a null menu text ends the list.
    EXPECT_EQ(_SETUSERBLOCKMENU(descriptors), 2);
    ASSERT_EQ(addonEntryCount(), 3);
    EXPECT_STREQ(addonLibraryName(1), "minmaxlib");
    const BlockType* area = addonArea();
    EXPECT_EQ(area[0].kind, kKindGroupTitle);
    EXPECT_STREQ(area[0].name, "Statistics");
    EXPECT_EQ(area[1].kind, kKindAddonEntry);
    // The entry carries the general type name, not the menu text "Min Max"; library and function
    // are joined in the block text instead.
    EXPECT_STREQ(area[1].name, "userFunction");
    EXPECT_EQ(area[1].inputCount, 4);
    EXPECT_EQ(area[1].outputCount, 5);
    EXPECT_EQ(addonBlockText(area[2]), "minmaxlib.MEAN");
}

// Request 7 runs with 0-based matrix indices whatever the caller's base,
// and restores the caller's base afterwards. The refusal of the 16th
// library is shown during the request, so the box sees the base in force.
class BaseRecordingHost : public ScriptedHost {
public:
    // The base is read before delegating, while the request is still running; the base class then
    // records the text and supplies the answer.
    int messageBox(const char* text, unsigned style) override {
        zeroBasedDuringBox = matIndexIsZeroBased();
        return ScriptedHost::messageBox(text, style);
    }
    bool zeroBasedDuringBox = false;
};

TEST_F(ExportsTest, RegistrationRequestRunsZeroBasedAndRefusesTheSixteenthLibrary) {
    static const DvxAddonBlockDescriptor descriptors[] = {
        {"Group", "lib", 0, 0, {}},
        {"Block", "FN", 1, 1, {}},
        {nullptr, nullptr, 0, 0, {}},
    };
    const std::int16_t code = DVX_REQ_REGISTER_BLOCKS;
    // Repeating the same library name still uses up a place, so fifteen calls fill the table.
    for (int i = 0; i < 15; ++i) ASSERT_EQ(DVXREQUEST(&code, const_cast<DvxAddonBlockDescriptor*>(descriptors)), 0);
    EXPECT_EQ(addonLibraryCount(), 15);

    BaseRecordingHost recorder;
    setHost(&recorder);
    // The fixture starts zero-based, which would hide both the switch and the restoring, so the
    // caller's base is made 1-based here.
    matSetIndexBase(false);
    recorder.answer(DVX_IDIGNORE);
    const std::int32_t result =
        DVXREQUEST(&code, const_cast<DvxAddonBlockDescriptor*>(descriptors));
    const bool zeroBasedAfter = matIndexIsZeroBased();
    // The recorder is a local object, so the shared host returns before the checks; the values
    // they need were saved first.
    setHost(&testHost());

    // A refused library still answers 0; the box and the unchanged library count are the signs of
    // refusal.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(addonLibraryCount(), 15);
    EXPECT_EQ(recorder.lastMessage(), "User DLL count (16) exceeded");
    EXPECT_TRUE(recorder.zeroBasedDuringBox);
    EXPECT_FALSE(zeroBasedAfter) << "the caller's 1-based indices are restored";
}

}  // namespace
}  // namespace dvx::test
