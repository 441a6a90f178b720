// Import and map evaluation over files read at run start.
#include "data_file_fixture.h"
#include "model/names.h"

namespace dvx::test {
namespace {

using ImportBlock = DataFileTest;
using MapBlock = DataFileTest;

// Rows lie one interval apart: with 0.5 as the third header number, 1, 3 and 5 belong to t = 0,
// 0.5 and 1. Halfway through the first interval gives 2. Outside the rows the nearest segment is
// extended, so t = 1.5 gives 5 + 2 = 7 and t = -0.5 gives 1 - 2 = -1.
TEST_F(ImportBlock, FixedIntervalHeaderInterpolatesAndExtrapolates) {
    writeFile("in.dat", "#I=0,1,0.5\n1\n3\n5\n");
    Node* b = makeWithFile("import", "in.dat");
    dataFileRunStart(b);
    EXPECT_EQ(rec(b).rowCount, 3);
    EXPECT_EQ(rec(b).columnCount, 1);
    struct Case { double t, value; };
    for (const Case& c : {Case{0.25, 2}, Case{1.0, 5}, Case{1.5, 7}, Case{0.0, 1}, Case{-0.5, -1}}) {
        at(c.t);
        eval(b);
        EXPECT_DOUBLE_EQ(output(b, 1), c.value) << "t=" << c.t;
    }
    // Evaluating before the first row and past the last one must not stop the run.
    EXPECT_EQ(runState().stopCode, kStopNone);
}

// The rows are unevenly spaced in time, so the segment has to be searched for and cannot be
// computed from an interval.
TEST_F(ImportBlock, TimeColumnModeSearchesTheTimeColumnAndOutputsEveryColumn) {
    writeFile("in.dat", "#T=1\n0 10 -1\n2 30 -3\n3 60 -5\n");
    Node* b = makeWithFile("import", "in.dat");
    dataFileRunStart(b);
    EXPECT_TRUE(rec(b).flags & kDataTimeColumn);
    EXPECT_EQ(rec(b).startTime, 0);
    EXPECT_EQ(rec(b).endTime, 3);
    // 2.5 is halfway between the rows at 2 and 3: 30 + 0.5 * 30 = 45 and -3 + 0.5 * -2 = -4. That
    // is segment 1, which stays behind as the hint for the next evaluation.
    at(2.5);
    eval(b);
    EXPECT_DOUBLE_EQ(output(b, 1), 2.5);   // the time column is an output too
    EXPECT_DOUBLE_EQ(output(b, 2), 45);
    EXPECT_DOUBLE_EQ(output(b, 3), -4);
    EXPECT_EQ(rec(b).lookupHint, 1);
    // A quarter of the way from time 0 to 2 gives 10 + 0.25 * 20 = 15. The stale hint 1 must not
    // keep the search in the later segment.
    at(0.5);   // back down from the hint
    eval(b);
    EXPECT_DOUBLE_EQ(output(b, 2), 15);
    EXPECT_EQ(rec(b).lookupHint, 0);
}

TEST_F(ImportBlock, OutputsStopAtTheSmallerOfOutputsAndColumns) {
    writeFile("in.dat", "#I=0,1,1\n1 2\n3 4\n");
    Node* b = makeWithFile("import", "in.dat");   // three outputs, two columns
    // A marker in the third output (elems counts from 0, ports from 1). Set ahead of the run
    // start, it shows that neither the run start nor the evaluation writes an output that has no
    // column.
    signalRecord(b)->elems[2].v.d = 99;
    dataFileRunStart(b);
    at(0.5);
    eval(b);
    EXPECT_DOUBLE_EQ(output(b, 1), 2);
    EXPECT_DOUBLE_EQ(output(b, 2), 3);
    EXPECT_DOUBLE_EQ(output(b, 3), 99);
}

TEST_F(ImportBlock, OneRowGivesItsValuesAndNoRowLeavesTheOutputs) {
    writeFile("one.dat", "#I=0,1,1\n4 5\n");
    Node* one = makeWithFile("import", "one.dat");
    dataFileRunStart(one);
    // A single row has no segment to interpolate in, so a time far from the row still gives its
    // values unchanged.
    at(7);
    eval(one);
    EXPECT_EQ(output(one, 1), 4);
    EXPECT_EQ(output(one, 2), 5);

    writeFile("none.dat", "#I=0,1,1\nno numbers here\n");
    Node* none = makeWithFile("import", "none.dat");
    dataFileRunStart(none);
    // Set after the run start, so the check concerns the evaluation alone: with no rows it must
    // leave the old value in place.
    signalRecord(none)->elems[0].v.d = 42;
    eval(none);
    EXPECT_EQ(output(none, 1), 42);
}

TEST_F(ImportBlock, MissingIntervalStopsTheRunAfterTheMessage) {
    // Without a header line nothing gives the spacing of the rows.
    writeFile("in.dat", "1\n2\n3\n");
    Node* b = makeWithFile("import", "in.dat");
    dataFileRunStart(b);
    EXPECT_TRUE(hostLog().sawMessage("Data file has no data point interval"));
    EXPECT_EQ(runState().stopCode, kStopHalt);
    EXPECT_TRUE(runState().blockErrorReported);
}

TEST_F(ImportBlock, MissingIntervalAsksAgainWhileTheDialogIsLeftWithOk) {
    writeFile("in.dat", "1\n2\n3\n");
    Node* b = makeWithFile("import", "in.dat");
    ScriptedView dialog;
    int opened = 0;
    // Returning true stands for leaving the dialog with OK. The counter makes the first answer
    // useless, so the run start has to check the interval again after each OK.
    dialog.blockDialog = [&](Node* block) {
        // The first OK leaves the interval at 0; the second sets it.
        if (++opened == 2) rec(block).interval = 0.5;
        return true;
    };
    setView(&dialog);
    dataFileRunStart(b);
    EXPECT_EQ(dialog.dialogBlocks, (std::vector<Node*>{b, b}));
    EXPECT_EQ(runState().stopCode, kStopNone);
    // With the interval now 0.5, the rows are at 0, 0.5 and 1, so 0.75 lies halfway between 2 and
    // 3.
    at(0.75);
    eval(b);
    EXPECT_DOUBLE_EQ(output(b, 1), 2.5);
}

TEST_F(MapBlock, OneDimensionalInterpolatesAndExtrapolates) {
    // Both row orders describe the same curve and must give the same results: 1.5 gives 10 + 0.5 *
    // 30 = 25, -1 extends the lower segment to -10, and 3 extends the upper one to 70.
    for (const char* text : {"0 0\n1 10\n2 40\n", "2 40\n1 10\n0 0\n"}) {   // increasing, decreasing
        writeFile("t.map", text);
        Node* b = makeWithFile("map", "t.map");
        dataFileRunStart(b);
        feed(b, {0});
        struct Case { double x, y; };
        for (const Case& c : {Case{1.5, 25}, Case{-1, -10}, Case{3, 70}, Case{0.5, 5}, Case{2, 40}}) {
            setInput(b, 1, c.x);
            eval(b);
            EXPECT_DOUBLE_EQ(output(b, 1), c.y) << "x=" << c.x << " file " << text;
        }
        deleteBlock(b, true);
    }
}

TEST_F(MapBlock, OneDimensionalWithSeveralOutputColumns) {
    writeFile("t.map", "0 0 100\n1 10 200\n");
    Node* b = makeWithFile("map", "t.map");
    addConnector(b, false);   // two outputs
    dataFileRunStart(b);
    feed(b, {0.25});
    // One lookup in the first column serves both outputs: a quarter of the way gives 2.5 between 0
    // and 10, and 125 between 100 and 200.
    eval(b);
    EXPECT_DOUBLE_EQ(output(b, 1), 2.5);
    EXPECT_DOUBLE_EQ(output(b, 2), 125);
}

TEST_F(MapBlock, TwoDimensionalIsBilinear) {
    // The first line holds the breakpoints of input 1; each later line starts with a breakpoint of
    // input 2, followed by the values. The cases (1, 0) = 10 and (0, 1) = 20 would swap if the
    // axes were mixed up.
    writeFile("t.map", "0 1\n0 0 10\n1 20 30\n");
    Node* b = makeWithFile("map", "t.map", 2);
    // Set before the run start, which reads the file, so that the first line is taken as
    // breakpoints.
    rec(b).flags |= kDataTwoDimensional;
    dataFileRunStart(b);
    // An assertion that ends the test here, since the evaluations below need the table.
    ASSERT_NE(rec(b).table, nullptr);
    feed(b, {0.5, 0.5});
    struct Case { double x, y, z; };
    // The centre is the mean of the four corners, (0 + 10 + 20 + 30) / 4 = 15. At (2, 0) the first
    // row is extended past its last breakpoint to 20.
    for (const Case& c : {Case{0.5, 0.5, 15}, Case{0, 0, 0}, Case{1, 0, 10}, Case{0, 1, 20},
                          Case{1, 1, 30}, Case{2, 0, 20}}) {
        setInput(b, 1, c.x);
        setInput(b, 2, c.y);
        eval(b);
        EXPECT_DOUBLE_EQ(output(b, 1), c.z) << c.x << "," << c.y;
    }
}

TEST_F(MapBlock, TwoDimensionalAboveTheLimitKeepsTheOldTable) {
    writeFile("t.map", "0 1\n0 0 10\n1 20 30\n");
    Node* b = makeWithFile("map", "t.map", 2);
    rec(b).flags |= kDataTwoDimensional;
    dataFileRunStart(b);
    std::string big;
    for (int i = 0; i < 64001; ++i) big += std::to_string(i) + " 1\n";   // 128002 numbers
    writeFile("t.map", big);
    EXPECT_EQ(readDataFile(b, false), DataReadResult::tooLarge);
    EXPECT_TRUE(hostLog().sawMessage("Exceeded 128000 data point limit in " + path("t.map")));
    // The centre of the small table again: 15 shows that the refused read replaced nothing.
    feed(b, {0.5, 0.5});
    eval(b);
    EXPECT_DOUBLE_EQ(output(b, 1), 15);
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

// A "nan" or text row only showed "Unexpected data in file" and the run
// ended as a success with wrong values; a file with a header and no rows
// gave zeros without a word. Both are the block's error at run start,
// naming the block, the file and (for text) the line; the numbers read
// stay as they were read.
TEST_F(ImportBlock, TextRowsAndFilesWithoutRowsAreBlockErrors) {
    // message is a printf format that takes the file path first and the block name second.
    struct Case { const char* type; const char* text; const char* message; };
    // Line numbers count the header and start at 1. Not-a-number words are refused with either
    // sign and in either case, with "\r\n" endings too, and text after the last good row is still
    // an error.
    const Case cases[] = {
        {"import", "#I=0,1,0.5\n1\nabc\n3\n", "Unexpected data in file %s, line 3 (block %s)"},
        {"import", "#I=0,1,0.5\n1\nnan\n3\n", "Unexpected data in file %s, line 3 (block %s)"},
        {"import", "#T=1\n0 1\r\n0.5 2 -nan\r\n1 3\r\n", "Unexpected data in file %s, line 3 (block %s)"},
        {"import", "title\n#I=0,1,0.5\n", "No data rows in file %s (block %s)"},
        {"import", "#I=0,1,0.5\n", "No data rows in file %s (block %s)"},
        {"import", "", "No data rows in file %s (block %s)"},
        {"map", "0 0\n1 10\nNaN 40\n", "Unexpected data in file %s, line 3 (block %s)"},
        {"import", "#I=0,1,1\n1\n2\nend of data\n", "Unexpected data in file %s, line 4 (block %s)"},
        {"map", "# x y\n", "No data rows in file %s (block %s)"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Messages and the error flag outlive a case, so both are cleared; otherwise an earlier
        // case could satisfy the checks.
        testHost().clear();
        runState().blockErrorReported = false;
        const std::string file = "bad" + std::to_string(n++) + ".dat";
        writeFile(file, c.text);
        Node* b = makeWithFile(c.type, file);
        dataFileRunStart(b);
        char expected[1024];
        std::snprintf(expected, sizeof expected, c.message, path(file).c_str(), nameWithId(b).c_str());
        EXPECT_TRUE(hostLog().sawMessage(expected)) << c.text << "\n" << hostLog().lastMessage();
        EXPECT_TRUE(runState().blockErrorReported) << c.text;
        EXPECT_TRUE(b->flags & kNodeHighlighted) << c.text;

        // The next run reads nothing new (the file is unchanged) and
        // reports it again.
        b->flags &= static_cast<std::uint8_t>(~kNodeHighlighted);
        // Cleared so that only the second run start can set it.
        runState().blockErrorReported = false;
        dataFileRunStart(b);
        EXPECT_TRUE(runState().blockErrorReported) << c.text;
    }
    // The text row keeps the numbers around it.
    writeFile("kept.dat", "#I=0,1,0.5\n1\nabc\n3\n");
    Node* b = makeWithFile("import", "kept.dat");
    dataFileRunStart(b);
    // The text row is dropped and takes no place in the table: only 1 and 3 count as rows.
    EXPECT_EQ(rec(b).rowCount, 2);
    EXPECT_TRUE(sawNote("Unexpected data in file"));
}

// A file that could not be opened (No to "Try again?", as a batch run
// always answers) left a map's output at 0 and the run a success.
TEST_F(ImportBlock, AFileGivenUpAtRunStartFailsTheRun) {
    for (const char* type : {"import", "map"}) {
        runState().blockErrorReported = false;
        Node* b = makeWithFile(type, "missing.dat");
        rec(b).flags |= kDataTimeColumn;   // an import that needs no interval
        dataFileRunStart(b);
        EXPECT_TRUE(hostLog().sawMessage("Cannot open " + path("missing.dat") + ". Try again?")) << type;
        EXPECT_TRUE(runState().blockErrorReported) << type;
        EXPECT_TRUE(b->flags & kNodeHighlighted) << type;
        deleteBlock(b, true);
    }
}

TEST_F(ImportBlock, GoodFilesAndCommentsAreNoBlockError) {
    // Text is accepted after a semicolon or between the header and the first numbers, unlike text
    // among the rows. "1.#QNAN" also passes, although "nan" is refused.
    const char* const texts[] = {
        "#I=0,1,0.5\n1\n2 ; a note\n3\n",
        "#I=0,1,1\ntime value\n0 1\n1 2\n",
        "#T=1\n0 1\n1 2\n",
        "#I=0,1,1\n1.#QNAN 2\n",
    };
    for (const char* text : texts) {
        writeFile("good.dat", text);
        Node* b = makeWithFile("import", "good.dat");
        runState().blockErrorReported = false;
        dataFileRunStart(b);
        EXPECT_FALSE(runState().blockErrorReported) << text << hostLog().lastMessage();
        deleteBlock(b, true);
    }
}

}  // namespace
}  // namespace dvx::test
