// Text file slots: block reading with line counting, put back and peek
// (also across a block boundary), rewinding, the slot rules and writing,
// including a write the system refuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dravex.h"
#include "model/util/messages.h"
#include "model/util/textfile.h"
#include "support/scripted_host.h"

namespace dvx {
namespace {

using test::testHost;

// Printable bytes with a newline every 64th byte.
std::string sampleText(std::size_t size) {
    std::string text(size, ' ');
    // A full block of 512 bytes holds 8 newlines, at offsets 63, 127 and so on up to 511, so it
    // ends in one.
    for (std::size_t i = 0; i < size; ++i)
        text[i] = (i % 64 == 63) ? '\n' : static_cast<char>('a' + i % 26);
    return text;
}

long newlines(const std::string& text) {
    long n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetTextFilesForTests();
        char pattern[] = "/tmp/dravex-text-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        resetTextFilesForTests();
        std::filesystem::remove_all(dir_);
    }
    std::string path(const char* name) const { return dir_ + "/" + name; }
    std::string make(const char* name, const std::string& content) const {
        // The temporary stream is closed at the end of this statement, so the content is written
        // out before the path is returned.
        std::ofstream(path(name), std::ios::binary) << content;
        return path(name);
    }
    std::string contentOf(const char* name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::string readAll(TextFile* f) {
        std::string text;
        // c is an int so that -1 for the end stays apart from the byte 0xFF, which arrives as 255.
        for (int c; (c = readChar(f)) != -1;) text += static_cast<char>(c);
        return text;
    }

    std::string dir_;
};

// ---- Reading --------------------------------------------------------------

TEST_F(TextFileTest, ReadsWholeFilesAndCountsLines) {
    // The sizes sit around the 512-byte block: nothing, a single byte, one less than a block,
    // exactly one, one more, a part block at the end (1300 = 2 * 512 + 276) and four full blocks.
    for (std::size_t size : {0u, 1u, 511u, 512u, 513u, 1300u, 2048u}) {
        std::string content = sampleText(size);
        auto* f = static_cast<TextFile*>(_FILEOPEN(make("in.txt", content).c_str(), DVX_FILE_READ));
        ASSERT_NE(f, nullptr) << size;
        EXPECT_EQ(f, textFileSlot(0));
        EXPECT_EQ(currentLine(f), 1);
        EXPECT_EQ(readAll(f), content) << size;
        EXPECT_EQ(readChar(f), -1) << "end of file stays the end";
        EXPECT_EQ(currentLine(f), 1 + newlines(content)) << size;
        _FILECLOSE();
        EXPECT_FALSE(f->open);
    }
}

TEST_F(TextFileTest, FileOf512BytesYields512CharactersThenEnd) {
    std::string content = sampleText(512);
    auto* f = openTextFile(make("in.txt", content).c_str(), DVX_FILE_READ);
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 512; ++i) ASSERT_EQ(readChar(f), static_cast<unsigned char>(content[i]));
    EXPECT_EQ(f->block, 0);
    EXPECT_EQ(readChar(f), -1);
    EXPECT_EQ(currentLine(f), 1 + 8);
}

TEST_F(TextFileTest, PuttingBackANewlineAndRereadingKeepsTheLine) {
    auto* f = openTextFile(make("in.txt", "ab\ncd").c_str(), DVX_FILE_READ);
    ASSERT_NE(f, nullptr);
    readChar(f);
    readChar(f);
    EXPECT_EQ(readChar(f), '\n');
    EXPECT_EQ(currentLine(f), 2);
    // Putting back the newline also takes its line back: the count goes from 2 to 1, stays at 1
    // through the peek, and is 2 again after the second read.
    putBackChar(f);
    EXPECT_EQ(currentLine(f), 1);
    EXPECT_EQ(peekChar(f), '\n');
    EXPECT_EQ(currentLine(f), 1) << "peek does not count the newline";
    EXPECT_EQ(readChar(f), '\n');
    EXPECT_EQ(currentLine(f), 2);
    EXPECT_EQ(readChar(f), 'c');
}

TEST_F(TextFileTest, PutBackAcrossABlockBoundary) {
    // A reader that peeks past the end of a block and then puts back the
    // character it had read before must get the previous block's last byte.
    std::string content = sampleText(700);
    auto* f = openTextFile(make("in.txt", content).c_str(), DVX_FILE_READ);
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 512; ++i) readChar(f);
    // Block 0 is used up after 512 reads, so this peek has to load block 1. The character to put
    // back lies at offset 511, in the block before the one now loaded. It is a newline (511 % 64 =
    // 63), so the line count is tested too: it must end at 9, with 8 newlines before offset 513.
    EXPECT_EQ(peekChar(f), static_cast<unsigned char>(content[512]));
    EXPECT_EQ(f->block, 1);
    putBackChar(f);
    EXPECT_EQ(readChar(f), static_cast<unsigned char>(content[511]));
    EXPECT_EQ(readChar(f), static_cast<unsigned char>(content[512]));
    EXPECT_EQ(currentLine(f), 1 + newlines(content.substr(0, 513)));
}

TEST_F(TextFileTest, PutBackAtEndOfFileOrBeforeAnyReadChangesNothing) {
    auto* f = openTextFile(make("in.txt", "x\n").c_str(), DVX_FILE_READ);
    ASSERT_NE(f, nullptr);
    // Nothing has been read yet, so there is no character to give back and the first read still
    // returns 'x'.
    putBackChar(f);
    EXPECT_EQ(readChar(f), 'x');
    EXPECT_EQ(readChar(f), '\n');
    EXPECT_EQ(readChar(f), -1);
    putBackChar(f);  // puts back the end, not the newline
    EXPECT_EQ(readChar(f), -1);
    EXPECT_EQ(currentLine(f), 2);
    EXPECT_EQ(peekChar(f), -1);
}

TEST_F(TextFileTest, CarriageReturnsAreTakenOut) {
    auto* f = openTextFile(make("in.txt", "a\r\nb\r\n").c_str(), DVX_FILE_READ);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readAll(f), "a\nb\n");
    EXPECT_EQ(currentLine(f), 3);
}

TEST_F(TextFileTest, RewindWithSeekReusesTheFirstBlockWithoutRepeatingIt) {
    std::string content = sampleText(1300);
    auto* f = openTextFile(make("in.txt", content).c_str(), DVX_FILE_READ);
    ASSERT_NE(f, nullptr);
    // 100 reads stay within block 0, so rewinding can keep it and move pos to 0. The next block
    // read must then still start at offset 512, or the first 512 characters would come twice.
    for (int i = 0; i < 100; ++i) readChar(f);
    rewindTextFile(f, true);
    EXPECT_EQ(f->block, 0) << "the first block stays loaded";
    EXPECT_EQ(f->pos, 0);
    EXPECT_EQ(currentLine(f), 1);
    EXPECT_EQ(readAll(f), content);
}

TEST_F(TextFileTest, RewindWithSeekAfterLaterBlocksRereadsFromTheStart) {
    std::string content = sampleText(1300);
    auto* f = openTextFile(make("in.txt", content).c_str(), DVX_FILE_READ);
    ASSERT_NE(f, nullptr);
    // 1100 reads reach block 2, which starts at offset 1024. The start of the file is no longer in
    // the buffer, so the buffer is marked empty with block -1 and count 0, and the next read
    // fetches from the start.
    for (int i = 0; i < 1100; ++i) readChar(f);
    rewindTextFile(f, true);
    EXPECT_EQ(f->block, -1);
    EXPECT_EQ(f->count, 0);
    EXPECT_EQ(readAll(f), content);
    EXPECT_EQ(currentLine(f), 1 + newlines(content));
}

TEST_F(TextFileTest, RewindWithoutSeekDropsTheBufferAndGoesOnInTheFile) {
    std::string content = sampleText(1300);
    auto* f = openTextFile(make("in.txt", content).c_str(), DVX_FILE_READ);
    ASSERT_NE(f, nullptr);
    // Ten reads have already fetched 512 bytes from the file. Dropping the buffer loses the other
    // 502, so reading goes on at offset 512.
    for (int i = 0; i < 10; ++i) readChar(f);
    rewindTextFile(f, false);
    EXPECT_EQ(f->block, -1);
    EXPECT_EQ(readAll(f), content.substr(512));
    // Seeking back after that must not reuse a block that did not come from
    // the start of the file.
    rewindTextFile(f, true);
    EXPECT_EQ(readAll(f), content);
}

TEST_F(TextFileTest, RewindOnAFileThatCannotSeekShowsTheDebugMessage) {
    std::string fifo = path("pipe");
    // A FIFO can be opened and read but has no position to move, so lseek fails on it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // keeps open() from waiting
    ASSERT_GE(writer, 0);
    auto* f = openTextFile(fifo.c_str(), DVX_FILE_READ);
    ASSERT_NE(f, nullptr);
    testHost().answer(DVX_IDIGNORE);
    rewindTextFile(f, true);
    ASSERT_EQ(testHost().messages.size(), 1u);
    EXPECT_EQ(testHost().messages[0].text, "resetFileP: lseek failed");
    EXPECT_EQ(testHost().messages[0].style, DVX_MB_ABORTRETRYIGNORE);
    EXPECT_EQ(f->block, -1);
    closeTextFile(f);
    ::close(writer);
}

// ---- Slots ----------------------------------------------------------------

TEST_F(TextFileTest, FileThatCannotBeOpenedGivesNull) {
    EXPECT_EQ(_FILEOPEN(path("missing.txt").c_str(), DVX_FILE_READ), nullptr);
    EXPECT_EQ(openTextFileInFreeSlot(path("missing.txt").c_str(), DVX_FILE_READ), nullptr);
    EXPECT_EQ(_FILEOPEN(path("no/such/dir.txt").c_str(), DVX_FILE_WRITE), nullptr);
    EXPECT_FALSE(textFileSlot(0)->open);
}

TEST_F(TextFileTest, FreeSlotIsTheFirstOfOneAndTwoNotOpen) {
    std::string name = make("in.txt", "x");
    // openTextFile fills slot 0, so openTextFileInFreeSlot is left with slots 1 and 2 and gives
    // null once both are open.
    ASSERT_NE(openTextFile(name.c_str(), DVX_FILE_READ), nullptr);
    EXPECT_EQ(openTextFileInFreeSlot(name.c_str(), DVX_FILE_READ), textFileSlot(1));
    EXPECT_EQ(openTextFileInFreeSlot(name.c_str(), DVX_FILE_READ), textFileSlot(2));
    EXPECT_EQ(openTextFileInFreeSlot(name.c_str(), DVX_FILE_READ), nullptr) << "both in use";
    closeTextFile(textFileSlot(1));
    EXPECT_EQ(openTextFileInFreeSlot(name.c_str(), DVX_FILE_READ), textFileSlot(1));
    EXPECT_TRUE(textFileSlot(0)->open) << "slot 0 is never a free slot";
    EXPECT_EQ(textFileSlot(3), nullptr);
    EXPECT_EQ(textFileSlot(-1), nullptr);
}

TEST_F(TextFileTest, CloseAllClosesEverySlotAndWritesPendingOutput) {
    std::string name = make("in.txt", "x");
    ASSERT_NE(openTextFile(path("out.txt").c_str(), DVX_FILE_WRITE), nullptr);
    _FARFILEPRINT("pending");
    openTextFileInFreeSlot(name.c_str(), DVX_FILE_READ);
    openTextFileInFreeSlot(name.c_str(), DVX_FILE_READ);
    // The text printed to slot 0 may still be in its buffer; closing has to write it out, which
    // contentOf checks afterwards.
    closeAllTextFiles();
    for (int i = 0; i < kTextFileSlots; ++i) {
        EXPECT_FALSE(textFileSlot(i)->open) << i;
        EXPECT_EQ(textFileSlot(i)->handle, -1) << i;
    }
    EXPECT_EQ(contentOf("out.txt"), "pending");
}

TEST_F(TextFileTest, OpeningOverAnOpenCurrentFileKeepsItsOutput) {
    ASSERT_NE(_FILEOPEN(path("first.txt").c_str(), DVX_FILE_WRITE), nullptr);
    _FARFILEPRINT("first");
    // There is no _FILECLOSE in between: this open takes over slot 0, so output still buffered for
    // the first file must be written before the slot is reused.
    ASSERT_NE(_FILEOPEN(path("second.txt").c_str(), DVX_FILE_WRITE), nullptr);
    _FARFILEPRINT("second");
    _FILECLOSE();
    EXPECT_EQ(contentOf("first.txt"), "first");
    EXPECT_EQ(contentOf("second.txt"), "second");
}

// ---- Writing --------------------------------------------------------------

TEST_F(TextFileTest, WritingModeTruncatesAndWritesEachKindOfOutput) {
    make("out.txt", "old content that is longer");
    ASSERT_NE(_FILEOPEN(path("out.txt").c_str(), DVX_FILE_WRITE), nullptr);
    printToCurrentFile("x=%d %s\n", 5, "ok");
    printToCurrentFile("no format 100\n");
    // _FARFILEPRINT takes its text as it is, so "%d" and "%s" arrive in the file unformatted,
    // unlike in the first printToCurrentFile call.
    _FARFILEPRINT("%d stays %s\n");
    writeChar(textFileSlot(0), 'z');
    _FILECLOSE();
    EXPECT_EQ(contentOf("out.txt"), "x=5 ok\nno format 100\n%d stays %s\nz");
}

TEST_F(TextFileTest, OutputLargerThanTheBufferArrivesWhole) {
    ASSERT_NE(_FILEOPEN(path("out.txt").c_str(), DVX_FILE_WRITE), nullptr);
    std::string expected;
    // The loop puts out 2890 bytes and mixes two ways of writing, so both must keep to one common
    // order while the buffer fills and empties.
    for (int i = 0; i < 300; ++i) {
        printToCurrentFile("line %d\n", i);
        expected += "line " + std::to_string(i) + "\n";
        writeChar(textFileSlot(0), '#');
        expected += '#';
    }
    _FILECLOSE();
    EXPECT_EQ(contentOf("out.txt"), expected);
}

TEST_F(TextFileTest, EachPrintIsCutAt512Characters) {
    std::string longText(600, 'q');
    ASSERT_NE(_FILEOPEN(path("out.txt").c_str(), DVX_FILE_WRITE), nullptr);
    printToCurrentFile("%s", longText.c_str());
    // The "|" shows that the limit holds for a single print and not for the file: the result has
    // 512 + 1 + 512 = 1025 characters.
    _FARFILEPRINT("|");
    _FARFILEPRINT(longText.c_str());
    _FILECLOSE();
    EXPECT_EQ(contentOf("out.txt"), std::string(512, 'q') + "|" + std::string(512, 'q'));
}

TEST_F(TextFileTest, FlushPutsTheOutputOnDiskBeforeClosing) {
    auto* f = openTextFile(path("out.txt").c_str(), DVX_FILE_WRITE);
    ASSERT_NE(f, nullptr);
    printToCurrentFile("saved %d\n", 1);
    EXPECT_TRUE(flushTextFile(f));
    // The file is read while the slot is still open, so the text cannot have been written by the
    // close.
    EXPECT_EQ(contentOf("out.txt"), "saved 1\n");
    EXPECT_FALSE(textFileWriteFailed(f));
}

TEST_F(TextFileTest, RefusedWriteIsReportedNotLost) {
    // On Linux /dev/full can be opened, but writes to it fail as if the disk were full. The test
    // is skipped where the device cannot be written to.
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    auto* f = openTextFile("/dev/full", DVX_FILE_WRITE);
    ASSERT_NE(f, nullptr);
    printToCurrentFile("diagram %d\n", 1);
    EXPECT_FALSE(flushTextFile(f));
    EXPECT_TRUE(textFileWriteFailed(f));
    // Output that fills the buffer fails at once, before any flush.
    auto* g = openTextFile("/dev/full", DVX_FILE_WRITE);
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(textFileWriteFailed(g)) << "a new open starts clean";
    for (int i = 0; i < 600; ++i) writeChar(g, 'w');
    EXPECT_TRUE(textFileWriteFailed(g));
}

TEST_F(TextFileTest, WritingToAFileOpenForReadingIsAFailedWrite) {
    auto* f = openTextFile(make("in.txt", "abc").c_str(), DVX_FILE_READ);
    ASSERT_NE(f, nullptr);
    // The print goes to slot 0, which is open for reading. It has to set the failure flag and
    // leave the reading state alone, so that "abc" still comes back in full.
    _FARFILEPRINT("x");
    EXPECT_TRUE(textFileWriteFailed(f));
    EXPECT_EQ(readAll(f), "abc");
}

}  // namespace
}  // namespace dvx
