// The data file reader: headers, skipped lines, the number rule, row and
// column limits, the file stamp, a missing file, and files as other
// programs write them.
#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <ctime>

#include "data_file_fixture.h"

namespace dvx::test {
namespace {

using DataFileReader = DataFileTest;

// Copies curSize values, not maxSize, so spare capacity never enters a comparison. k counts from
// 0, while the column number in a #T header counts from 1.
std::vector<double> column(const Node* b, int k) {
    const DList& c = dataFileRecord(b)->columns[k];
    return std::vector<double>(c.items, c.items + c.curSize);
}

// An exponent may be written with E or D in either case, so 2D2 is 200. Values too large for a
// double become infinity with their sign, and values too small become 0. A printed NaN reads as
// plain 1, and its minus sign is lost as well.
TEST_F(DataFileReader, NumbersFollowTheNumberRule) {
    struct Case { const char* text; double value; };
    const Case cases[] = {
        {"12", 12},        {"-3.5", -3.5},      {"+4", 4},          {".25", 0.25},
        {"-.5", -0.5},     {"1E3", 1000},       {"1e-2", 0.01},     {"2D2", 200},
        {"2d-1", 0.2},     {"7.", 7},           {"1e+2", 100},      {"1e999", HUGE_VAL},
        {"-1e999", -HUGE_VAL}, {"1e-999", 0},   {"1.#QNAN", 1.0},   {"-1.#NAN", 1.0},
    };
    for (const Case& c : cases) {
        writeFile("n.dat", std::string(c.text) + "\n");
        Node* b = makeWithFile("import", "n.dat");
        ASSERT_EQ(readDataFile(b, false), DataReadResult::read) << c.text;
        ASSERT_EQ(rec(b).rowCount, 1) << c.text;
        EXPECT_EQ(column(b, 0), std::vector<double>{c.value}) << c.text;
        deleteBlock(b, true);
    }
}

// Three columns show that the whole word 1.#QNAN is consumed as one number: the 2 after it still
// lands in the third column, and the rest of the word does not count as unexpected data.
TEST_F(DataFileReader, PrintedNanReadsAsOneWithANote) {
    writeFile("n.dat", "0 1.#QNAN 2\n");
    Node* b = makeWithFile("import", "n.dat");
    readDataFile(b, false);
    EXPECT_EQ(rec(b).columnCount, 3);
    EXPECT_EQ(column(b, 1), std::vector<double>{1.0});
    EXPECT_TRUE(sawNote("Read Floating point NAN"));
    EXPECT_FALSE(sawNote("Unexpected data in file"));
}

// Of the 70 digits the first 64 form the value and the other six are passed over. If they started
// a number of their own, the 5 would move to a third column.
TEST_F(DataFileReader, ANumberTakesAtMost64Characters) {
    const std::string digits(70, '1');
    writeFile("n.dat", digits + " 5\n");
    Node* b = makeWithFile("import", "n.dat");
    readDataFile(b, false);
    EXPECT_EQ(rec(b).columnCount, 2);   // the excess digits do not start a number
    EXPECT_DOUBLE_EQ(column(b, 0)[0], std::stod(std::string(64, '1')));
    EXPECT_EQ(column(b, 1), std::vector<double>{5});
}

// A word ends the row where it stands, so the 3 behind it is not read and the row keeps two
// columns. Reading goes on with the next line. A semicolon ends the row in the same way, but
// without the note.
TEST_F(DataFileReader, TrailingWordsEndTheRowWithANoteAndCommentsSilently) {
    writeFile("w.dat", "1 2 word 3\n4 5\n");
    Node* b = makeWithFile("import", "w.dat");
    readDataFile(b, false);
    EXPECT_EQ(column(b, 0), (std::vector<double>{1, 4}));
    EXPECT_EQ(column(b, 1), (std::vector<double>{2, 5}));
    EXPECT_EQ(rec(b).columnCount, 2);
    EXPECT_TRUE(sawNote("Unexpected data in file"));

    // The first file has left its note in the log; without this the check below that no note
    // appears would fail.
    testHost().clear();
    writeFile("c.dat", "1 2 ; a note 3\n4 5;x\n");
    Node* c = makeWithFile("import", "c.dat");
    readDataFile(c, false);
    EXPECT_EQ(column(c, 0), (std::vector<double>{1, 4}));
    EXPECT_EQ(column(c, 1), (std::vector<double>{2, 5}));
    EXPECT_FALSE(sawNote("Unexpected data in file"));
}

// Lines before the first number are passed over, whether they hold text or nothing, and a data row
// may be indented. Between data rows, blank lines and lines with only a comment add no row, so two
// rows remain.
TEST_F(DataFileReader, LeadingLinesAreSkippedAndEmptyRowsDoNotCount) {
    writeFile("s.dat", "title line\n\n  Time  Value\n  1 2\n\n; only a comment\n3 4\n");
    Node* b = makeWithFile("import", "s.dat");
    readDataFile(b, false);
    EXPECT_EQ(rec(b).rowCount, 2);
    EXPECT_EQ(column(b, 0), (std::vector<double>{1, 3}));
}

// Each line may hold more numbers than the record has columns for: 17 and 18 are dropped, and the
// sixteenth column, index 15, still holds 16.
TEST_F(DataFileReader, SixteenColumnsAreKept) {
    std::string row;
    for (int i = 1; i <= 18; ++i) row += std::to_string(i) + "\t";
    writeFile("wide.dat", row + "\n");
    Node* b = makeWithFile("import", "wide.dat");
    readDataFile(b, false);
    EXPECT_EQ(rec(b).columnCount, 16);
    EXPECT_EQ(column(b, 15), std::vector<double>{16});
}

// maxSize equal to the row count means the column was allocated once at its final size; growing it
// in steps during the read would usually leave spare room.
TEST_F(DataFileReader, ColumnsArePresizedToTheRowCount) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += std::to_string(i) + " " + std::to_string(2 * i) + "\n";
    writeFile("big.dat", text);
    Node* b = makeWithFile("import", "big.dat");
    readDataFile(b, false);
    EXPECT_EQ(rec(b).rowCount, 1000);
    EXPECT_EQ(rec(b).columns[1].curSize, 1000);
    EXPECT_EQ(rec(b).columns[1].maxSize, 1000);
    EXPECT_EQ(rec(b).columns[1].items[999], 1998);
}

TEST_F(DataFileReader, AtMost128000RowsAreRead) {
    std::string text;
    // A line is at most six digits and a newline, so 7 bytes for each is enough.
    text.reserve(128100 * 7);
    for (int i = 0; i < 128005; ++i) text += std::to_string(i) + "\n";
    writeFile("many.dat", text);
    Node* b = makeWithFile("import", "many.dat");
    // Reading stops after 128000 rows and keeps them, so the last value is 127999 and the other
    // five rows are dropped. This differs from a two-dimensional map, where going over the limit
    // refuses the whole file.
    readDataFile(b, false);
    EXPECT_EQ(rec(b).rowCount, 128000);
    EXPECT_EQ(rec(b).columns[0].items[127999], 127999);
    EXPECT_TRUE(sawNote("Exceeded 128000 data point limit"));
}

// Start, end and interval are taken from the header as they stand; two rows 0.25 apart do not
// reach 2.5, yet the end time is not adjusted.
TEST_F(DataFileReader, HeadersSetTheModeAndAnUnknownHeaderKeepsTheOldData) {
    writeFile("h.dat", "#I=0.5,2.5,0.25 ; comment\n1\n2\n");
    Node* b = makeWithFile("import", "h.dat");
    readDataFile(b, false);
    EXPECT_EQ(rec(b).startTime, 0.5);
    EXPECT_EQ(rec(b).endTime, 2.5);
    EXPECT_EQ(rec(b).interval, 0.25);
    EXPECT_EQ(rec(b).rowCount, 2);

    // The unknown letter is found before the old columns are touched, so the two rows of the first
    // read remain. The message appears although the read was called without prompting.
    writeFile("h.dat", "#X=3\n7\n8\n9\n");
    EXPECT_EQ(readDataFile(b, false), DataReadResult::badHeader);
    EXPECT_TRUE(hostLog().sawMessage("Unknown data header in file " + path("h.dat")));
    EXPECT_TRUE(b->flags & kNodeHighlighted);
    EXPECT_EQ(rec(b).rowCount, 2);
    EXPECT_EQ(column(b, 0), (std::vector<double>{1, 2}));

    // Start and end come from the first and last entry of the named column: 0 and 3 from column 2,
    // not 5 and 7 from column 1.
    writeFile("t.dat", "#T=2\n5 0\n6 1\n7 3\n");
    Node* t = makeWithFile("import", "t.dat");
    readDataFile(t, false);
    EXPECT_TRUE(rec(t).flags & kDataTimeColumn);
    EXPECT_EQ(rec(t).timeColumn, 2);
    EXPECT_EQ(rec(t).startTime, 0);
    EXPECT_EQ(rec(t).endTime, 3);
}

// Only a letter directly after the hash makes a header. Here a space follows, so the line is
// skipped like a title and does not end in badHeader.
TEST_F(DataFileReader, AHashWithoutALetterIsAnOrdinaryLine) {
    writeFile("g.dat", "# t x\n0 1\n");
    Node* b = makeWithFile("import", "g.dat");
    EXPECT_EQ(readDataFile(b, false), DataReadResult::read);
    EXPECT_EQ(rec(b).rowCount, 1);
}

// A map has no time column; its range runs from the first to the last breakpoint.
TEST_F(DataFileReader, MapTakesItsRangeFromTheFirstColumn) {
    writeFile("r.map", "-2 0\n5 1\n");
    Node* b = makeWithFile("map", "r.map");
    readDataFile(b, false);
    EXPECT_EQ(rec(b).startTime, -2);
    EXPECT_EQ(rec(b).endTime, 5);
}

TEST_F(DataFileReader, AnUnchangedFileIsNotReadAgain) {
    writeFile("u.dat", "1\n2\n");
    Node* b = makeWithFile("import", "u.dat");
    EXPECT_EQ(readDataFile(b, false), DataReadResult::read);
    // The mark exists only in memory, so it shows whether the file was read again.
    rec(b).columns[0].items[0] = 99;   // would be overwritten by a new read
    EXPECT_EQ(readDataFile(b, false), DataReadResult::unchanged);
    EXPECT_EQ(rec(b).columns[0].items[0], 99);

    // A new modification time makes it current again, even within the
    // same second and with the same size.
    writeFile("u.dat", "3\n4\n");
    // UTIME_OMIT leaves the access time as it is; only the second entry, the modification time, is
    // filled in below.
    struct timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
    struct stat st {};
    ::stat(path("u.dat").c_str(), &st);
    times[1].tv_sec = st.st_mtim.tv_sec;
    // Two writes in quick succession can get the same time from a file system with coarse stamps,
    // so the time is moved by one nanosecond. The remainder keeps the value below 1000000000,
    // which utimensat requires: 999999999 becomes 0, still a different time within the same
    // second.
    times[1].tv_nsec = (st.st_mtim.tv_nsec + 1) % 1000000000;
    ::utimensat(AT_FDCWD, path("u.dat").c_str(), times, 0);
    EXPECT_EQ(readDataFile(b, false), DataReadResult::read);
    EXPECT_EQ(column(b, 0), (std::vector<double>{3, 4}));

    // Another file of the same stamp is read too.
    writeFile("v.dat", "5\n6\n");
    setBlockName(b, "v.dat");
    EXPECT_EQ(readDataFile(b, false), DataReadResult::read);
    EXPECT_EQ(column(b, 0), (std::vector<double>{5, 6}));
}

// What a failed open does to the data depends on the second argument: without prompting the old
// rows stay, and after the question is declined the block is emptied.
TEST_F(DataFileReader, AMissingFileAsksAndNoEmptiesTheData) {
    writeFile("m.dat", "1\n2\n");
    Node* b = makeWithFile("import", "m.dat");
    readDataFile(b, true);
    setBlockName(b, "gone.dat");
    EXPECT_EQ(readDataFile(b, false), DataReadResult::notOpened);
    EXPECT_TRUE(hostLog().messages.empty());   // without prompting: silent
    EXPECT_EQ(rec(b).rowCount, 2);

    EXPECT_EQ(readDataFile(b, true), DataReadResult::notOpened);
    ASSERT_EQ(hostLog().messages.size(), 1u);
    EXPECT_EQ(hostLog().messages[0].text, "Cannot open " + path("gone.dat") + ". Try again?");
    // The mask keeps only the bits for the set of buttons, so an icon in the style does not
    // matter.
    EXPECT_EQ(hostLog().messages[0].style & DVX_MB_TYPEMASK, DVX_MB_YESNO);
    EXPECT_EQ(rec(b).rowCount, 0);
}

TEST_F(DataFileReader, YesOpensTheDialogAndTriesAgain) {
    writeFile("here.dat", "4\n5\n");
    Node* b = makeWithFile("import", "gone.dat");
    ScriptedView dialog;
    // The dialog stands in for a user who picks another file. The reader has to take the path from
    // the block again after it closes, or the second try would fail like the first.
    dialog.blockDialog = [](Node* block) {
        setBlockName(block, "here.dat");
        return true;
    };
    setView(&dialog);
    // The answer has to be in place before the read, which asks its question during the call.
    testHost().answer(DVX_IDYES);
    EXPECT_EQ(readDataFile(b, true), DataReadResult::read);
    EXPECT_EQ(dialog.dialogBlocks, (std::vector<Node*>{b}));
    EXPECT_EQ(column(b, 0), (std::vector<double>{4, 5}));
}

TEST_F(DataFileReader, RelativeNamesResolveAgainstTheDiagramsFolder) {
    // No such file is written: the path is worked out from the names alone, without opening
    // anything.
    Node* b = makeWithFile("import", "sub/x.dat");
    EXPECT_EQ(dataFilePath(b), path("sub/x.dat"));
    setBlockName(b, "/abs/y.dat");
    EXPECT_EQ(dataFilePath(b), "/abs/y.dat");
    // New blocks take the diagram's name with the data extension.
    EXPECT_STREQ(make("export")->name, path("model.dat").c_str());
    EXPECT_STREQ(make("map")->name, path("model.map").c_str());
}

// Files as spreadsheets and other programs write them.
TEST_F(DataFileReader, WindowsLineEndsByteOrderMarkAndColumnNames) {
    // The carriage return has to count as part of the line end. Taken as data, it would end each
    // row with the note about unexpected data.
    writeFile("crlf.dat", "#I=0,1,0.5\r\n1\t10\r\n2\t20\r\n");
    Node* crlf = makeWithFile("import", "crlf.dat");
    readDataFile(crlf, false);
    EXPECT_EQ(rec(crlf).interval, 0.5);
    EXPECT_EQ(column(crlf, 1), (std::vector<double>{10, 20}));
    EXPECT_FALSE(sawNote("Unexpected data in file"));

    // The mark is no part of the text: the header and the first row count.
    writeFile("bom.dat", "\xEF\xBB\xBF#I=0,1,1\n1 2\n3 4\n");
    Node* bom = makeWithFile("import", "bom.dat");
    readDataFile(bom, false);
    EXPECT_EQ(rec(bom).interval, 1);
    EXPECT_EQ(rec(bom).rowCount, 2);
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, \xBF would also swallow the 1. The other literals go on with # or t, which are no
    // hex digits.
    writeFile("bom2.dat", "\xEF\xBB\xBF" "1 2\r\n3 4\r\n");
    Node* bom2 = makeWithFile("import", "bom2.dat");
    readDataFile(bom2, false);
    EXPECT_EQ(column(bom2, 0), (std::vector<double>{1, 3}));

    // A line of column names is skipped like any line before the data.
    writeFile("names.dat", "\xEF\xBB\xBFtime\tspeed\r\n0\t1.5\r\n1\t2.5\r\n");
    Node* names = makeWithFile("import", "names.dat");
    readDataFile(names, false);
    EXPECT_EQ(rec(names).rowCount, 2);
    EXPECT_EQ(column(names, 1), (std::vector<double>{1.5, 2.5}));

    // Comma-separated values: the comma ends each row after its first number.
    writeFile("csv.dat", "time,speed\r\n0,1.5\r\n1,2.5\r\n");
    Node* csv = makeWithFile("import", "csv.dat");
    readDataFile(csv, false);
    EXPECT_EQ(rec(csv).rowCount, 2);
    EXPECT_EQ(rec(csv).columnCount, 1);
    EXPECT_EQ(column(csv, 0), (std::vector<double>{0, 1}));
    EXPECT_TRUE(sawNote("Unexpected data in file"));
}

TEST_F(DataFileReader, MalformedFilesReadWhatTheyHoldAndNeverCrash) {
    struct Case { std::string text; int rows; };
    // The number is the expected row count. A lone sign or point is no number, but 1e and 1.#
    // still count as 1, so their lines make rows. #T=999 names a column that does not exist and
    // the row is kept all the same. The text with null bytes needs its explicit length, since it
    // would otherwise end at the first null.
    const Case cases[] = {
        {"", 0}, {"#", 0}, {"#I", 0}, {"#I=", 0}, {"#I=,,,", 0}, {"#T=", 0},
        {"#T=999\n1 2\n", 1}, {"#T=5\n1 2\n3 4\n", 2}, {"+\n-\n.\n", 0},
        {"1e\n1e+\n1e-x\n", 3}, {std::string("\0\0\x01\xff 3\n", 8), 0}, {"1.#\n1.#Q\n", 2},
        {"#T=0\n", 0}, {std::string(5000, '9'), 1}, {"1 2 3\n4\n5 6\n", 3},
    };
    for (const Case& c : cases) {
        writeFile("g.dat", c.text);
        Node* b = makeWithFile("import", "g.dat");
        readDataFile(b, false);
        EXPECT_EQ(rec(b).rowCount, c.rows) << c.text;
        EXPECT_LE(rec(b).columnCount, 16);
        // Times before, inside and after typical data. The file is read directly, not through a
        // run start, so a missing interval does not halt anything and reaches the evaluation.
        for (double t : {-1.0, 0.5, 3.0}) {
            at(t);
            eval(b);
            // Switching the flag evaluates the same data in the mode its header did not choose,
            // for instance a time column lookup without a usable column. The outputs are not
            // checked, only that the evaluation returns.
            rec(b).flags ^= kDataTimeColumn;   // both modes
            eval(b);
        }
        Node* m = makeWithFile("map", "g.dat");
        readDataFile(m, false);
        feed(m, {0.5});
        eval(m);
        Node* m2 = makeWithFile("map", "g.dat", 2);
        rec(m2).flags |= kDataTwoDimensional;
        readDataFile(m2, false);
        feed(m2, {0.5, 0.5});
        eval(m2);
        // The row count is that of the file in two-dimensional mode too, so it includes the row of
        // breakpoints.
        EXPECT_EQ(rec(m2).rowCount, c.rows) << c.text;
    }
}

}  // namespace
}  // namespace dvx::test
