// The export block: interval setup, decimation, the last-pass sample, the
// file writer's header and rows, periodic flush, append, and a file that
// cannot be opened.
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "data_file_fixture.h"
#include "model/util/recovery.h"

namespace dvx::test {
namespace {

// Drives an export block through a simulated run by hand and checks the file it leaves. run()
// fills the global settings, starts the run, then for each step sets the inputs before the output
// pass that records them, and finally ends the run, after which the tests read the file back as
// lines or as numbers. Block record, settings, run state and host log are shared between these
// calls, so a test that runs several cases clears or recreates what the previous case left.
// Interval tests skip the run and call the setup alone.
class ExportBlock : public DataFileTest {
protected:
    // One output pass at time t; lastPass marks the last step of the run.
    void pass(Node* b, double t, bool lastPass = false) {
        // Time and the last-pass mark are global state that the output pass works from, so both
        // are set before it is called.
        at(t);
        setSystemVariable(kSysLastPass, lastPass ? 1.0 : 0.0);
        dataFileOutputPass(b);
    }
    // Runs from start to end with step h, the inputs set by `inputs(t)`.
    template <typename Inputs>
    void run(Node* b, double start, double end, double h, Inputs inputs) {
        SimSettings& s = simSettings();
        s.startTime = start;
        s.endTime = end;
        s.stepSize = h;
        dataFileRunStart(b);
        // Adding 0.5 rounds to the nearest step count. 0.3 / 0.1 gives 2.9999999999999996 in
        // doubles, which a bare cast would cut to 2, losing the final step and its last-pass mark.
        const int steps = static_cast<int>((end - start) / h + 0.5);
        // Both ends are included, so a run makes steps + 1 passes; with start equal to end it
        // makes a single pass that is first and last at once.
        for (int i = 0; i <= steps; ++i) {
            // Computed from the step number rather than summed, so rounding errors do not build up
            // over a long run.
            const double t = start + i * h;
            inputs(t);
            pass(b, t, i == steps);
        }
        dataFileEndOfRun(b);
    }
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // The numbers of every data row of `file` (the header line left out).
    std::vector<std::vector<double>> dataRows(const std::string& file) const {
        std::vector<std::vector<double>> out;
        for (const std::string& line : lines(readFile(file))) {
            if (line.rfind("#", 0) == 0) continue;
            std::istringstream fields(line);
            std::vector<double> row;
            // Reading stops at the first field that is not a number. A row without numbers still
            // adds an empty vector, so a stray blank line shows up in the row count.
            for (double v; fields >> v;) row.push_back(v);
            out.push_back(row);
        }
        return out;
    }
};

TEST_F(ExportBlock, TooFewDataPointsWidenTheIntervalWithAWarning) {
    Node* b = makeWithFile("export", "out.dat", 1);
    SimSettings& s = simSettings();
    s.startTime = 0;
    s.endTime = 10;
    s.stepSize = 0.01;
    rec(b).interval = 0.01;
    ASSERT_EQ(rec(b).maxDataPoints, 512);
    setupExportInterval(b);
    EXPECT_TRUE(hostLog().sawMessage(
        "Data point count too small for export interval. Interval increased from 0.01 to 0.0195695"));
    // 512 points span 511 intervals, hence 10 / 511 = 0.0195695. Decimation follows as 0.0195695 /
    // 0.01 - 0.5 = 1.457, cut to 1.
    EXPECT_DOUBLE_EQ(rec(b).interval, 10.0 / 511);
    EXPECT_EQ(rec(b).decimation, 1);
}

TEST_F(ExportBlock, IntervalSetupCases) {
    struct Case { std::int32_t maxPoints; double interval, expectInterval; int decimation; bool warns; };
    // Decimation is interval / step - 0.5, cut to a whole number. An interval equal to the step
    // gives 0.5 -> 0, so no step is skipped; the widened 2.5 gives 25 - 0.5 = 24.5 -> 24.
    const Case cases[] = {
        {0, 0.5, 0.1, 0, false},      // no maximum: every output interval
        {512, 0.0, 0.1, 0, false},    // below the output interval: raised to it
        {512, 0.3, 0.3, 2, false},    // 0.3 / 0.1 - 0.5 = 2.5 -> 2
        {5, 0.1, 2.5, 24, true},      // 10 / 4
        {1, 0.1, 0.1, 0, false},      // a maximum of 1 does not widen
    };
    SimSettings& s = simSettings();
    s.startTime = 0;
    s.endTime = 10;
    s.stepSize = 0.1;
    for (const Case& c : cases) {
        // Without this the warning of the fourth case would still be in the log when the fifth
        // expects none.
        testHost().clear();
        Node* b = makeWithFile("export", "out.dat", 1);
        rec(b).maxDataPoints = c.maxPoints;
        rec(b).interval = c.interval;
        setupExportInterval(b);
        EXPECT_NEAR(rec(b).interval, c.expectInterval, 1e-12) << c.maxPoints << " " << c.interval;
        EXPECT_EQ(rec(b).decimation, c.decimation) << c.maxPoints << " " << c.interval;
        EXPECT_EQ(hostLog().sawMessage("Data point count too small"), c.warns);
        EXPECT_EQ(rec(b).startTime, 0);
        EXPECT_EQ(rec(b).endTime, 10);
    }
}

TEST_F(ExportBlock, DecimationRecordsEveryOtherSampleAndTheLastPass) {
    Node* b = makeWithFile("export", "out.dat", 1);
    rec(b).maxDataPoints = 3;   // 0 .. 0.625 in 5 steps: interval 0.3125, decimation 2
    feed(b, {0});
    // Step and end are sums of powers of two, so t * 8 is exactly the step number and the rows can
    // be compared without a tolerance.
    run(b, 0, 0.625, 0.125, [&](double t) { setInput(b, 1, t * 8); });
    // 0.3125 / 0.125 - 0.5 = 2. Decimation counts the steps skipped between two samples, so step 3
    // follows step 0; step 6 would be next, but the run ends at 5.
    EXPECT_EQ(rec(b).decimation, 2);
    // Samples at steps 0 and 3, then the last pass (step 5).
    EXPECT_EQ(rec(b).rowsCollected, 3);
    const std::vector<std::vector<double>> expected = {{0}, {3}, {5}};
    EXPECT_EQ(dataRows("out.dat"), expected);
}

TEST_F(ExportBlock, WarningCaseRecordsEverySecondSample) {
    Node* b = makeWithFile("export", "out.dat", 1);
    rec(b).interval = 0.01;
    feed(b, {0});
    run(b, 0, 10, 0.01, [&](double t) { setInput(b, 1, t); });
    EXPECT_EQ(rec(b).decimation, 1);
    // Step 1000 is both a regular sample and the last pass, and is recorded once: 1000 / 2 + 1 =
    // 501.
    EXPECT_EQ(rec(b).rowsCollected, 501);   // steps 0, 2, ..., 1000
    const auto rows = dataRows("out.dat");
    ASSERT_EQ(rows.size(), 501u);
    EXPECT_NEAR(rows[1][0], 0.02, 1e-12);
    EXPECT_NEAR(rows[500][0], 10.0, 1e-9);
    EXPECT_LE(rec(b).rowsCollected, rec(b).maxDataPoints);
}

// A diagram file may ask for any data point count. The columns were
// presized to it, with the byte count cut to 32 bits: 600,000,000 points
// asked for 4.8 GB and got 505 MB, which the column then took for room for
// all 600,000,000 values.
TEST_F(ExportBlock, AHugeDataPointCountPresizesOnlyWhatTheRunRecords) {
    Node* b = makeWithFile("export", "out.dat", 1);
    rec(b).maxDataPoints = 600000000;
    feed(b, {0});
    run(b, 0, 1, 0.1, [&](double t) { setInput(b, 1, 2 * t); });
    const auto rows = dataRows("out.dat");
    // Steps 0 to 10 are all recorded, although the requested count is far above what the run can
    // supply.
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_NEAR(rows[10][0], 2.0, 1e-12);
    EXPECT_EQ(rec(b).columns[0].maxSize, 0) << "no room taken for the file's count";
}

TEST_F(ExportBlock, AColumnTooLargeForABlockIsOutOfMemory) {
    DList column{};
    // 2^29 doubles of 8 bytes need 2^32 bytes, a size that becomes 0 when cut to 32 bits. The
    // message shows the request in hexadecimal: 100000000 for the values plus 10, which is 16 more
    // bytes.
    const int result = runAtRecoveryPoint([&] { presizeColumn(&column, 1 << 29); });   // 2^32 bytes
    EXPECT_NE(result, 0);
    EXPECT_TRUE(hostLog().sawMessage("Out of memory (requesting 100000010 bytes)")) << hostLog().lastMessage();
    // The failed request must leave the column as it was, not with a size that has no memory
    // behind it.
    EXPECT_EQ(column.maxSize, 0);
    EXPECT_EQ(column.items, nullptr);
}

TEST_F(ExportBlock, WritesTheIntervalHeaderAndTabbedRows) {
    Node* b = makeWithFile("export", "out.dat", 3);
    feedSome(b, {0, 0}, 1);   // input 3 unconnected
    rec(b).precision = 4;
    run(b, 0, 0.2, 0.1, [&](double t) {
        setInput(b, 1, t / 3);
        setInput(b, 2, -1e-7);
    });
    const std::vector<std::string> l = lines(readFile("out.dat"));
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0].rfind("#I=0,0.2,0.1; " + currentFileName() + " ", 0), 0u) << l[0];
    EXPECT_NE(l[0].find(" @ "), std::string::npos);
    // Subtracting 3 takes off the " @ " itself, leaving the length of the time stamp. Only its
    // length is checked, as its text changes with the time of the run.
    EXPECT_EQ(l[0].size() - l[0].find(" @ ") - 3, 24u);   // the calendar form
    // Two values, not three: the unconnected input has no column. Precision counts significant
    // digits, so 0.0333333 becomes 0.03333 in the next row.
    EXPECT_EQ(l[1], "\t0\t-1e-07");
    EXPECT_EQ(l[2], "\t0.03333\t-1e-07");
    EXPECT_EQ(l[3], "\t0.06667\t-1e-07");
}

// The header's comment held the command line and the diagram's name as
// they were: a newline in an argument (or in the name) ended the header
// there and put the rest of it among the data rows, which an import then
// failed to read. Control characters are written as their escapes.
TEST_F(ExportBlock, ControlCharactersOfTheCommandLineStayOnTheHeaderLine) {
    // The \x1b literal is split before the b because a hex escape in C++ takes in every hex digit
    // that follows it.
    const struct {
        const char* what;
        std::string commandLine, diagramName, expected;
    } cases[] = {
        {"newline in an argument", "dravex -re \"two\nlines.dvx\"", "model.dvx",
         "model.dvx dravex -re \"two\\nlines.dvx\""},
        {"return, tab and escape", "dravex\r-re\ta\x1b" "b", "model.dvx", "model.dvx dravex\\r-re\\ta\\x1Bb"},
        {"newline in the diagram's name", "dravex", "two\nlines.dvx", "two\\nlines.dvx dravex"},
        {"delete character", "dravex \x7f", "model.dvx", "model.dvx dravex \\x7F"},
    };
    for (const auto& c : cases) {
        dataFileHooks().commandLine = [&] { return c.commandLine; };
        // Only the name is used for the header; no diagram file of that name is created.
        shellState().currentFileName = (dir_ / c.diagramName).string();
        Node* b = makeWithFile("export", "out.dat", 1);
        feed(b, {0});
        run(b, 0, 0.1, 0.1, [&](double t) { setInput(b, 1, 1 + t); });
        const std::vector<std::string> l = lines(readFile("out.dat"));
        // One header and two rows. A newline written as it is would add a fourth line.
        ASSERT_EQ(l.size(), 3u) << c.what << ": " << readFile("out.dat");
        const std::string comment = "#I=0,0.1,0.1; " + (dir_.string() + "/") + c.expected + " @ ";
        EXPECT_EQ(l[0].rfind(comment, 0), 0u) << c.what << ": " << l[0];
        // With the prefix matched above, the exact length shows that nothing but the time stamp
        // follows " @ ".
        EXPECT_EQ(l[0].size(), comment.size() + 24) << c.what << ": " << l[0];
        EXPECT_EQ(l[1], "\t1") << c.what;
        EXPECT_EQ(l[2], "\t1.1") << c.what;
        deleteBlock(b, true);
        std::filesystem::remove(path("out.dat"));
    }
}

TEST_F(ExportBlock, TimeColumnModeWritesTheTimeFirst) {
    Node* b = makeWithFile("export", "out.dat", 1);
    rec(b).flags |= kDataTimeColumn;
    feed(b, {0});
    // The input is twice the time, so a swapped or repeated column would not pass.
    run(b, 1, 1.2, 0.1, [&](double t) { setInput(b, 1, 2 * t); });
    const std::vector<std::string> l = lines(readFile("out.dat"));
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0].rfind("#T=1; ", 0), 0u);
    EXPECT_EQ(l[1], "\t1\t2");
    EXPECT_EQ(l[2], "\t1.1\t2.2");
    EXPECT_EQ(l[3], "\t1.2\t2.4");
}

TEST_F(ExportBlock, SuppressedHeaderWritesOnlyRowsStartingWithATab) {
    Node* b = makeWithFile("export", "out.dat", 2);
    rec(b).flags |= kDataHeaderSuppressed;
    feed(b, {1, 2});
    run(b, 0, 0.3, 0.1, [](double) {});
    const std::vector<std::string> l = lines(readFile("out.dat"));
    ASSERT_EQ(l.size(), 4u);
    // The tab comes before each value rather than between values, so the first column has one too.
    for (const std::string& line : l) EXPECT_EQ(line, "\t1\t2");
}

TEST_F(ExportBlock, PeriodicFlushWritesTheHeaderOnceAndAppendsRows) {
    Node* b = makeWithFile("export", "out.dat", 1);
    rec(b).flags |= kDataPeriodicFlush;
    rec(b).flushInterval = 5;
    feed(b, {0});
    SimSettings& s = simSettings();
    s.endTime = 1;
    s.stepSize = 0.1;
    dataFileRunStart(b);
    // The test steps the passes itself instead of using run(), because the clock has to advance
    // between them.
    EXPECT_EQ(rec(b).nextFlushTime, clock_ + 5);
    for (int i = 0; i <= 10; ++i) {
        clock_ += 1;
        setInput(b, 1, i);
        pass(b, i * 0.1, i == 10);
        if (i == 4) {   // the first flush: 5 seconds after the start
            // The clock reaches start + 5 at i = 4, and the flush includes the row recorded in
            // that same pass: rows 0 to 4, plus the header in the file.
            EXPECT_EQ(rec(b).rowsWritten, 5);
            EXPECT_EQ(lines(readFile("out.dat")).size(), 6u);
        }
    }
    // The row of i = 10 is still waiting here; the end of the run writes it.
    EXPECT_EQ(rec(b).rowsWritten, 10);   // second flush at i = 9
    dataFileEndOfRun(b);
    const std::vector<std::string> l = lines(readFile("out.dat"));
    ASSERT_EQ(l.size(), 12u);
    int headers = 0;
    for (const std::string& line : l) headers += line.rfind("#I=", 0) == 0;
    EXPECT_EQ(headers, 1);
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(l[i + 1], "\t" + std::to_string(i));
}

TEST_F(ExportBlock, EachRunReplacesTheFileUnlessAppendIsOn) {
    Node* b = makeWithFile("export", "out.dat", 1);
    rec(b).flags |= kDataHeaderSuppressed;
    feed(b, {7});
    run(b, 0, 0.1, 0.1, [](double) {});
    run(b, 0, 0.1, 0.1, [](double) {});
    // The header is suppressed, so lines equal rows: the second run leaves 2 rows, not 4.
    EXPECT_EQ(lines(readFile("out.dat")).size(), 2u);
    rec(b).flags |= kDataAppend;
    run(b, 0, 0.1, 0.1, [](double) {});
    EXPECT_EQ(lines(readFile("out.dat")).size(), 4u);
}

TEST_F(ExportBlock, PrecisionAndSpecialValues) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case { int precision; double value; const char* text; };
    // 17 digits show the double nearest to 0.1, while 0.5 is exact and gains no digits at 32.
    // 1e999 is beyond the range of a double, so a standard parser such as strtod turns it back
    // into infinity.
    const Case cases[] = {
        {2, 3.14159, "3.1"},  {15, 0.1, "0.1"}, {17, 0.1, "0.10000000000000001"},
        {32, 0.5, "0.5"},     {1, 3.14159, "3.1"},   // below 2: 2 digits
        {15, kInf, "1e999"}, {15, -kInf, "-1e999"}, {15, std::nan(""), "1.#QNAN"},
    };
    for (const Case& c : cases) {
        Node* b = makeWithFile("export", "p.dat", 1);
        rec(b).flags |= kDataHeaderSuppressed;
        rec(b).precision = static_cast<std::uint8_t>(c.precision);
        feed(b, {c.value});
        run(b, 0, 0, 0.1, [](double) {});
        EXPECT_EQ(readFile("p.dat"), std::string("\t") + c.text + "\n") << c.precision;
        deleteBlock(b, true);
    }
}

TEST_F(ExportBlock, WrittenFileReadsBackThroughImport) {
    Node* e = makeWithFile("export", "round.dat", 2);
    rec(e).maxDataPoints = 0;
    feed(e, {0, 0});
    run(e, 0, 1, 0.05, [&](double t) {
        setInput(e, 1, t * t);
        setInput(e, 2, 1 - t);
    });
    Node* i = makeWithFile("import", "round.dat");
    dataFileRunStart(i);
    // 1 / 0.05 + 1 rows. With no maximum on the export, none of them is thinned out.
    EXPECT_EQ(rec(i).rowCount, 21);
    EXPECT_NEAR(rec(i).interval, 0.05, 1e-12);
    // Step 10 of the export fell on this time, so the expected values are 0.5 * 0.5 and 1 - 0.5.
    at(0.5);
    eval(i);
    EXPECT_NEAR(output(i, 1), 0.25, 1e-12);
    EXPECT_NEAR(output(i, 2), 0.5, 1e-12);
}

TEST_F(ExportBlock, AFileThatCannotBeOpenedAsksAndFailsTheRun) {
    Node* b = makeWithFile("export", "no/such/dir/out.dat", 1);
    rec(b).flags |= kDataHeaderSuppressed;
    feed(b, {3});
    run(b, 0, 0.2, 0.1, [](double) {});
    EXPECT_TRUE(hostLog().sawMessage("Cannot open " + path("no/such/dir/out.dat") + ". Try again?"));
    EXPECT_TRUE(sawNote("Export data not written to " + path("no/such/dir/out.dat")));
    EXPECT_TRUE(runState().blockErrorReported);
    EXPECT_EQ(rec(b).rowsWritten, 0);
    // Rows are counted as collected even though none of them reached a file.
    EXPECT_EQ(rec(b).rowsCollected, 3);

    // Yes: the dialog gives a usable name and the run writes its rows there.
    ScriptedView dialog;
    dialog.blockDialog = [](Node* block) {
        setBlockName(block, "fixed.dat");
        return true;
    };
    setView(&dialog);
    setBlockName(b, "no/such/dir/out.dat");
    testHost().answer(DVX_IDYES);
    // Still set by the first run; it is cleared so that the check below speaks for the second run
    // alone.
    runState().blockErrorReported = false;
    run(b, 0, 0.2, 0.1, [](double) {});
    // All three rows are there, so none was lost to the failed attempt to open the first name.
    EXPECT_EQ(readFile("fixed.dat"), "\t3\n\t3\n\t3\n");
    EXPECT_FALSE(runState().blockErrorReported);
    // The view is a local object, so it is unregistered before it goes out of scope.
    setView(nullptr);
}

}  // namespace
}  // namespace dvx::test
