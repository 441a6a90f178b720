// The export file during and after a run: rows reach the disk as they are
// recorded (the run keeps no column of them); a failed write leaves the old
// file as it was and fails the run; with periodic flush the file is written
// in place under a lock that a second writer is refused by; an input wired
// to an unassigned variable keeps its column.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "data_file_fixture.h"
#include "engine/read_input.h"
#include "engine/sim_commands.h"
#include "model/util/safe_file_replace.h"
#include "model/catalogue/block_params.h"
#include "model/connect.h"
#include "model/variables.h"
#include "model/wart_lookup.h"

namespace dvx::test {
namespace {

class ExportFile : public DataFileTest {
protected:
    void TearDown() override {
        replaceFaultHook() = nullptr;
        DataFileTest::TearDown();
    }
    // One output pass at time t.
    void pass(Node* b, double t, bool lastPass) {
        at(t);
        setSystemVariable(kSysLastPass, lastPass ? 1.0 : 0.0);
        dataFileOutputPass(b);
    }
    // A run of `rows` passes with step 1; input k (1-based) holds k * i at
    // pass i; `during` is called before each pass.
    template <typename During>
    void run(Node* b, int rows, During during) {
        SimSettings& s = simSettings();
        s.startTime = 0;
        s.endTime = rows - 1;
        s.stepSize = 1;
        rec(b).maxDataPoints = 0;
        dataFileRunStart(b);
        for (int i = 0; i < rows; ++i) {
            during(i);
            for (int k = 1; k <= b->inputs.curSize; ++k) setInput(b, k, static_cast<double>(k) * i);
            pass(b, i, i == rows - 1);
        }
        dataFileEndOfRun(b);
    }
    void run(Node* b, int rows) {
        run(b, rows, [](int) {});
    }
    // The rows such a run writes for `inputs` columns, built by hand.
    static std::string expectedRows(int rows, int inputs, int from = 0) {
        std::string text;
        for (int i = from; i < rows; ++i) {
            for (int k = 1; k <= inputs; ++k) text += "\t" + std::to_string(k * i);
            text += "\n";
        }
        return text;
    }
    Node* exporter(int inputs, std::uint8_t flags) {
        Node* b = makeWithFile("export", "out.dat", inputs);
        feedN(b, inputs);
        rec(b).flags |= flags;
        return b;
    }
    void feedN(Node* b, int inputs) {
        switch (inputs) {
        case 1: feed(b, {0}); break;
        case 2: feed(b, {0, 0}); break;
        default: feed(b, {0, 0, 0, 0}); break;
        }
    }
    // Bytes of every file in the diagram's folder.
    std::uintmax_t folderBytes() const {
        std::uintmax_t total = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            if (entry.is_regular_file()) total += entry.file_size();
        return total;
    }
    std::vector<std::string> folderFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // The text after the header line.
    static std::string afterHeader(const std::string& text) {
        const auto eol = text.find('\n');
        return eol == std::string::npos ? std::string() : text.substr(eol + 1);
    }
};

// The export kept every row in memory until the end of the run (about 54
// bytes a row: a long run took gigabytes). The rows must be on disk while
// the run goes on, and the finished file must hold all of them.
TEST_F(ExportFile, RowsReachTheDiskWhileTheRunGoes) {
    constexpr int kRows = 30000;
    for (std::uint8_t flags : {std::uint8_t{0}, std::uint8_t{kDataPeriodicFlush}}) {
        Node* b = exporter(4, flags | kDataHeaderSuppressed);
        rec(b).flushInterval = 1000000;   // no periodic write during the run
        const std::string expected = expectedRows(kRows, 4);
        std::uintmax_t onDiskBeforeTheEnd = 0;
        run(b, kRows, [&](int i) {
            if (i == kRows - 1) onDiskBeforeTheEnd = folderBytes();
        });
        EXPECT_EQ(readFile("out.dat"), expected) << int(flags);
        // All but the last buffer's worth is out before the run ends.
        EXPECT_GE(onDiskBeforeTheEnd + (1 << 16) + 64, expected.size()) << int(flags);
        EXPECT_EQ(rec(b).columns[0].maxSize, 0) << int(flags);
        deleteBlock(b, true);
    }
}

// A full disk cut a complete file in place: 8 KB ending in the middle of a
// number behind a header claiming the whole range, and the run succeeded.
// Each failing stage must leave the old file and say so.
TEST_F(ExportFile, AFailedWriteKeepsTheOldFileAndFailsTheRun) {
    struct Case { const char* what; ReplaceStage stage; int failingCall; const char* question; };
    const Case cases[] = {
        {"temporary file refused", ReplaceStage::createTemporary, 1, "Cannot open "},
        {"header write", ReplaceStage::write, 1, "Cannot write "},
        {"rows write", ReplaceStage::write, 2, "Cannot write "},
        {"flush", ReplaceStage::flush, 1, nullptr},
        {"rename", ReplaceStage::rename, 1, nullptr},
    };
    const std::string old = "#I=0,1,1; the last good run\n\t42\n\t43\n";
    for (const Case& c : cases) {
        testHost().clear();
        runState().blockErrorReported = false;
        writeFile("out.dat", old);
        Node* b = exporter(2, 0);
        int calls = 0;
        replaceFaultHook() = [&](ReplaceStage stage) { return stage != c.stage || ++calls != c.failingCall; };
        run(b, 50);
        replaceFaultHook() = nullptr;
        EXPECT_EQ(readFile("out.dat"), old) << c.what;
        EXPECT_TRUE(runState().blockErrorReported) << c.what;
        if (c.question) {
            EXPECT_TRUE(hostLog().sawMessage(c.question + path("out.dat") + ". Try again?")) << c.what;
        }
        EXPECT_TRUE(hostLog().sawMessage("Export data not written to " + path("out.dat"))) << c.what;
        EXPECT_TRUE(hostLog().sawMessage("the file there is left as it was")) << c.what;
        std::vector<std::string> files = folderFiles();
        if (c.stage == ReplaceStage::rename) {
            // The rename was refused: the run's rows are kept beside it, and
            // the message names where.
            ASSERT_EQ(files.size(), 2u);
            const std::string kept = files[0] == "out.dat" ? files[1] : files[0];
            EXPECT_TRUE(hostLog().sawMessage("this run's rows are in " + path(kept)));
            EXPECT_EQ(afterHeader(readFile(kept)), expectedRows(50, 2));
            std::filesystem::remove(path(kept));
        } else {
            EXPECT_EQ(files, std::vector<std::string>{"out.dat"}) << c.what << ": no temporary file left";
        }
        deleteBlock(b, true);
    }
}

// A write that the system cuts short (here the file size limit, as a full
// disk does): without periodic flush the old file stays; with it, the file
// in place ends with the last whole row written before.
TEST_F(ExportFile, AWriteCutShortLeavesOnlyWholeRows) {
    constexpr rlim_t kLimit = 100000;
    const std::string old = "\told\n";
    for (bool periodic : {false, true}) {
        testHost().clear();
        runState().blockErrorReported = false;
        writeFile("out.dat", old);
        Node* b = exporter(4, kDataHeaderSuppressed | (periodic ? kDataPeriodicFlush : 0));
        rec(b).flushInterval = 1000000;
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        auto* previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = kLimit;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        run(b, 20000);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);

        EXPECT_TRUE(runState().blockErrorReported) << periodic;
        EXPECT_TRUE(hostLog().sawMessage("Cannot write " + path("out.dat") + ". Try again?")) << periodic;
        const std::string text = readFile("out.dat");
        if (!periodic) {
            EXPECT_EQ(text, old);
            EXPECT_EQ(folderFiles(), std::vector<std::string>{"out.dat"});
            continue;
        }
        ASSERT_FALSE(text.empty());
        EXPECT_LE(text.size(), kLimit);
        EXPECT_EQ(text.back(), '\n');
        const std::string all = expectedRows(20000, 4);
        EXPECT_EQ(all.compare(0, text.size(), text), 0) << "the file is the start of the rows";
        const auto rowsInFile = std::count(text.begin(), text.end(), '\n');
        EXPECT_EQ(rowsInFile, rec(b).rowsWritten);
        EXPECT_TRUE(hostLog().sawMessage("the file ends after the " + std::to_string(rowsInFile) +
                                         " rows written before"));
        deleteBlock(b, true);
    }
}

// A retry after a failed write writes the rows once, not the part that
// landed before the failure again.
TEST_F(ExportFile, ARetriedWriteWritesEveryRowOnce) {
    for (bool periodic : {false, true}) {
        testHost().clear();
        runState().blockErrorReported = false;
        Node* b = exporter(2, kDataHeaderSuppressed | (periodic ? kDataPeriodicFlush : 0));
        rec(b).flushInterval = 1000000;
        int calls = 0;
        replaceFaultHook() = [&](ReplaceStage stage) { return stage != ReplaceStage::write || ++calls != 2; };
        testHost().answer(DVX_IDYES);
        run(b, 7);
        replaceFaultHook() = nullptr;
        EXPECT_EQ(readFile("out.dat"), expectedRows(7, 2)) << periodic;
        EXPECT_FALSE(runState().blockErrorReported) << periodic;
        deleteBlock(b, true);
    }
}

// A device that is always full: the export in place reports the failure.
TEST_F(ExportFile, WritingToAFullDeviceFailsTheRun) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    Node* b = exporter(1, kDataPeriodicFlush | kDataAppend);
    setBlockName(b, "/dev/full");
    run(b, 3);
    EXPECT_TRUE(runState().blockErrorReported);
    EXPECT_TRUE(hostLog().sawMessage("Export data not written to /dev/full (No space left on device)"))
        << hostLog().lastMessage();
}

// Two runs writing one file with periodic flush interleaved their rows
// under one header (the next test has two blocks of one diagram). A file another writer holds is refused, in both modes
// (a replacement renamed over it would take the file from under the
// writer), and the holder's file stays as it is.
TEST_F(ExportFile, AFileAnotherWriterHoldsIsRefusedAsInUse) {
    for (std::uint8_t flags : {std::uint8_t{0}, std::uint8_t{kDataPeriodicFlush}}) {
        testHost().clear();
        runState().blockErrorReported = false;
        writeFile("out.dat", "\theld\n");
        const int holder = ::open(path("out.dat").c_str(), O_WRONLY);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        Node* b = exporter(1, flags);
        run(b, 5);
        EXPECT_EQ(readFile("out.dat"), "\theld\n") << int(flags);
        EXPECT_TRUE(runState().blockErrorReported) << int(flags);
        EXPECT_TRUE(hostLog().sawMessage("Export file " + path("out.dat") +
                                         " is in use by another run: this run does not write it"))
            << int(flags);
        ::close(holder);

        // Released: the next run writes the file.
        runState().blockErrorReported = false;
        b->flags &= static_cast<std::uint8_t>(~kNodeHighlighted);
        rec(b).flags |= kDataHeaderSuppressed;
        run(b, 5);
        EXPECT_EQ(readFile("out.dat"), expectedRows(5, 1)) << int(flags);
        EXPECT_FALSE(runState().blockErrorReported) << int(flags);
        deleteBlock(b, true);
    }
}

// The second export writes in place; the first writes in place too, or
// replaces the file at the end of its run (renamed over a file written in
// place, it would take the file from under that writer).
TEST_F(ExportFile, TwoExportsOfOneFileDoNotMixTheirRows) {
    for (std::uint8_t firstFlags : {std::uint8_t{kDataPeriodicFlush}, std::uint8_t{0}}) {
        testHost().clear();
        writeFile("out.dat", "\told\n");
        Node* first = exporter(1, firstFlags);
        Node* second = exporter(1, kDataPeriodicFlush);
        for (Node* b : {first, second}) rec(b).flushInterval = 1;
        SimSettings& s = simSettings();
        s.startTime = 0;
        s.endTime = 3;
        s.stepSize = 1;
        dataFileRunStart(first);
        dataFileRunStart(second);
        for (int i = 0; i <= 3; ++i) {
            clock_ += 2;
            setInput(first, 1, i);
            setInput(second, 1, 100 + i);
            pass(first, i, i == 3);
            dataFileOutputPass(second);
        }
        dataFileEndOfRun(first);
        dataFileEndOfRun(second);
        const std::string text = readFile("out.dat");
        EXPECT_EQ(text.rfind("#I=0,3,1; ", 0), 0u) << text;
        EXPECT_EQ(afterHeader(text), "\t0\n\t1\n\t2\n\t3\n");
        EXPECT_TRUE(hostLog().sawMessage("is in use by another run"));
        EXPECT_TRUE(second->flags & kNodeHighlighted);
        EXPECT_FALSE(first->flags & kNodeHighlighted);
        deleteBlock(first, true);
        deleteBlock(second, true);
    }
}

// Without an old file there is nothing to hold: a writer in place that
// creates the file first keeps it, and the replacement says so at its end.
TEST_F(ExportFile, AReplacementDoesNotTakeAFileAWriterInPlaceCreated) {
    Node* replacing = exporter(1, kDataHeaderSuppressed);
    Node* inPlace = exporter(1, kDataHeaderSuppressed | kDataPeriodicFlush);
    SimSettings& s = simSettings();
    s.startTime = 0;
    s.endTime = 1;
    s.stepSize = 1;
    dataFileRunStart(replacing);
    dataFileRunStart(inPlace);
    for (int i = 0; i <= 1; ++i) {
        setInput(replacing, 1, i);
        setInput(inPlace, 1, 10 + i);
        pass(replacing, i, i == 1);
        dataFileOutputPass(inPlace);
    }
    dataFileEndOfRun(replacing);
    dataFileEndOfRun(inPlace);
    EXPECT_EQ(readFile("out.dat"), "\t10\n\t11\n");
    EXPECT_TRUE(hostLog().sawMessage("Export data not written to " + path("out.dat") +
                                     " (another run writes it in place): the file there is left as it was"))
        << hostLog().lastMessage();
    EXPECT_EQ(folderFiles(), std::vector<std::string>{"out.dat"});
}

// A run stopped and continued finishes its file at the stop and adds the
// continued rows to it (no second header), in both modes.
TEST_F(ExportFile, AContinuedRunAddsItsRowsToTheFileItFinished) {
    for (std::uint8_t flags : {std::uint8_t{0}, std::uint8_t{kDataPeriodicFlush}}) {
        Node* b = exporter(2, flags);
        SimSettings& s = simSettings();
        s.startTime = 0;
        s.endTime = 4;
        s.stepSize = 1;
        dataFileRunStart(b);
        auto step = [&](int i) {
            setInput(b, 1, i);
            setInput(b, 2, 2 * i);
            pass(b, i, i == 4);
        };
        for (int i = 0; i <= 2; ++i) step(i);
        dataFileEndOfRun(b);   // stopped
        EXPECT_EQ(afterHeader(readFile("out.dat")), expectedRows(3, 2)) << int(flags);
        for (int i = 3; i <= 4; ++i) step(i);   // continued: no run start
        dataFileEndOfRun(b);
        const std::string text = readFile("out.dat");
        EXPECT_EQ(text.rfind("#I=0,4,1; ", 0), 0u) << text;
        EXPECT_EQ(afterHeader(text), expectedRows(5, 2)) << int(flags);
        deleteBlock(b, true);
    }
}

// An input wired to an unassigned variable reads 0; its column was dropped,
// so the later inputs' values moved one column left (3 columns for 4
// inputs). Only an input without any wire has no column.
TEST_F(ExportFile, AnInputWiredToAnUnassignedVariableKeepsItsColumn) {
    struct Case { bool wireTheVariable; const char* row; };
    const Case cases[] = {
        {true, "\t1\t0\t3\t4"},
        {false, "\t1\t3\t4"},
    };
    for (const Case& c : cases) {
        resetModelForTests();
        simSettings().startTime = 0;
        simSettings().endTime = 0.2;
        simSettings().stepSize = 0.1;
        Node* b = makeWithFile("export", "four.dat", 4);
        rec(b).flags |= kDataHeaderSuppressed;
        const double values[] = {1, 0, 3, 4};
        for (int port : {1, 3, 4}) {
            Node* k = make("const");
            ASSERT_TRUE(storeSetValue(k, 0, values[port - 1]));
            ASSERT_EQ(connectWarts(outputWart(k, 1), inputWart(b, port)), 1);
        }
        if (c.wireTheVariable) {
            Node* v = make("variable");
            setBlockName(v, "nobody");
            linkVariableByName(v);
            ASSERT_EQ(connectWarts(outputWart(v, 1), inputWart(b, 2)), 1);
        }
        goCommand();
        const std::string row = c.row;
        EXPECT_EQ(readFile("four.dat"), row + "\n" + row + "\n" + row + "\n") << c.wireTheVariable;
    }
}

}  // namespace
}  // namespace dvx::test
