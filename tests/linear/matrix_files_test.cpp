// Matrix files: level-4 MAT-files written by SciPy (tests/data/linear), text
// files, the padding to consistent sizes, the connector counts, the
// conversion of single-input single-output systems and bad input.
#include <cstring>

#include "blocks/linear_matrix_files.h"
#include "linear/linear_fixture.h"

namespace dvx::test {
namespace {

using MatrixFiles = LinearTest;

// The reference matrix turned by 180 degrees, as the block sees it.
Dense turned(const Dense& m) {
    // The element at (r, c) comes from (rows-1-r, cols-1-c), so the shape stays and both orders
    // are reversed: [[1 2 3] [4 5 6]] becomes [[6 5 4] [3 2 1]]. Turning twice gives the matrix
    // back.
    Dense t = m;
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.cols; ++c)
            t.v[static_cast<std::size_t>(r) * m.cols + c] = m(m.rows - 1 - r, m.cols - 1 - c);
    return t;
}

// One level-4 matrix record.
std::string matRecord(std::int32_t type, std::int32_t rows, std::int32_t cols, std::int32_t imaginary,
                      const std::string& name, const std::vector<double>& data) {
    // The header is five 32-bit integers in native byte order, 20 bytes, then come the name with
    // its terminator and the values as 8-byte doubles. Rows and columns are not checked against
    // the data, so a test can announce a matrix that the bytes do not hold. Level 4 stores the
    // values column by column.
    std::string s;
    // The stored name length counts the terminating zero, so "a" is written as 2.
    for (std::int32_t v : {type, rows, cols, imaginary, static_cast<std::int32_t>(name.size() + 1)})
        s.append(reinterpret_cast<const char*>(&v), 4);
    s += name;
    s += '\0';
    for (double d : data) s.append(reinterpret_cast<const char*>(&d), 8);
    return s;
}

// A single element is unchanged by turning, so a test can expect exactly the value it passes in.
std::string oneByOne(const char* name, double v) { return matRecord(0, 1, 1, 0, name, {v}); }

// The connector counts follow from the matrices: two columns of B give two inputs, two rows of C
// give two outputs, and the signal record holds one element per output.
TEST_F(MatrixFiles, MimoMatFileFromScipyLoadsTurnedAndSetsTheConnectors) {
    Node* b = systemFrom("stateSpace", linearDataDir() + "mimo.mat");
    const LinearSystemRecord* r = rec(b);
    EXPECT_TRUE(hostLog().messages.empty()) << hostLog().lastMessage();
    EXPECT_EQ(b->inputs.curSize, 2);
    EXPECT_EQ(b->outputs.curSize, 2);
    EXPECT_EQ(signalRecord(b)->elemCount, 2);
    const char* names[] = {"mimoA", "mimoB", "mimoC", "mimoD"};
    const Matrix* got[] = {r->a, r->b, r->c, r->d};
    // The values are taken over without arithmetic, so they must match bit for bit. Rows and
    // columns are compared as well, because equal element lists could still belong to matrices of
    // different shape.
    for (int k = 0; k < 4; ++k) {
        const Dense want = turned(ref(names[k]));
        const Dense have = dense(got[k]);
        EXPECT_EQ(have.rows, want.rows) << names[k];
        EXPECT_EQ(have.cols, want.cols) << names[k];
        EXPECT_EQ(have.v, want.v) << names[k];
    }
    // The stamp is what a later run start compares with the file to decide on reading it again, so
    // a successful load has to set it.
    EXPECT_NE(r->fileStamp, -1);
    // Reloaded with matching counts, a system with several inputs and
    // outputs keeps its own matrices.
    const Dense before = dense(r->a);
    ASSERT_TRUE(loadSystemFile(b));
    EXPECT_EQ(dense(rec(b)->a).v, before.v);
    EXPECT_EQ(b->inputs.curSize, 2);
}

// A single-input single-output file with matching connectors takes
// polynomial form: the conversion agrees with SciPy's ss2tf.
TEST_F(MatrixFiles, SisoMatFileIsConvertedToPolynomialForm) {
    Node* b = systemFrom("transferFunction", linearDataDir() + "siso.mat");
    const LinearSystemRecord* r = rec(b);
    const Dense num = ref("sisoNumerator");
    const Dense den = ref("sisoDenominator");
    // The lengths are asserted first because the loops below index both lists by the reference
    // lengths.
    ASSERT_EQ(r->denominator.curSize, den.cols);
    ASSERT_EQ(r->numerator.curSize, num.cols);
    // Both normalized by the realization: leading coefficients 1, the
    // gain holds the numerator's.
    for (int i = 0; i < den.cols; ++i) EXPECT_NEAR(r->denominator.items[i], den(0, i) / den(0, 0), 1e-14);
    // The list itself starts with 1, so the gain must be multiplied back in before comparing with
    // SciPy's numerator, which is divided by the leading denominator coefficient.
    for (int i = 0; i < num.cols; ++i)
        EXPECT_NEAR(r->gain * r->numerator.items[i], num(0, i) / den(0, 0), 1e-14) << i;
    EXPECT_EQ(matRows(r->a), 2);
    EXPECT_EQ(b->inputs.curSize, 1);
}

// The block is made with 2 inputs and 2 outputs although the file describes a 1x1 system.
// Differing counts keep the matrices as read; with matching counts they would be replaced by the
// polynomial form and the padding could not be seen.
TEST_F(MatrixFiles, NonSquareAIsPaddedWithTheMessages) {
    Node* b = systemFrom("stateSpace", linearDataDir() + "nonsquare.mat", 2, 2);
    const LinearSystemRecord* r = rec(b);
    std::vector<std::string> texts;
    for (const RecordedMessage& m : hostLog().messages) texts.push_back(m.text);
    // The order matters: A is made square first, which fixes the number of states at 3, and B and
    // C are then padded to that number.
    EXPECT_EQ(texts, (std::vector<std::string>{"Non square A matrix, padded to 3x3", "B matrix, padded to 3x1",
                                               "C matrix, padded to 1x3"}));
    ASSERT_EQ(matRows(r->a), 3);
    ASSERT_EQ(matColumns(r->a), 3);
    // Turned: [[6 5 4] [3 2 1]] with a zero row below.
    EXPECT_EQ(dense(r->a).v, (std::vector<double>{6, 5, 4, 3, 2, 1, 0, 0, 0}));
    // The connectors end at the file's counts, not at the 2 and 2 the block was made with.
    EXPECT_EQ(b->inputs.curSize, 1);
    EXPECT_EQ(b->outputs.curSize, 1);
}

TEST_F(MatrixFiles, ConsistencyPaddingOfBCAndD) {
    // A 2x2, B 1x1, C 1x1, D 2x3: B to 2 rows, C to 2 columns, C to D's
    // rows, B to D's columns.
    const std::string bytes = matRecord(0, 2, 2, 0, "a", {1, 2, 3, 4}) + oneByOne("b", 5) + oneByOne("c", 6) +
                              matRecord(0, 2, 3, 0, "d", {1, 2, 3, 4, 5, 6});
    Node* b = systemFrom("stateSpace", writeFile("pad.mat", bytes));
    std::vector<std::string> texts;
    for (const RecordedMessage& m : hostLog().messages) texts.push_back(m.text);
    // B and C are each padded twice, first to the two states of A and then to the shape of D, and
    // every step reports its own size. B goes from 1x1 to 2x1 to 2x3, C from 1x1 to 1x2 to 2x2.
    EXPECT_EQ(texts, (std::vector<std::string>{"B matrix, padded to 2x1", "C matrix, padded to 1x2",
                                               "C matrix, padded to 2x2", "B matrix, padded to 2x3"}));
    EXPECT_EQ(b->inputs.curSize, 3);
    EXPECT_EQ(b->outputs.curSize, 2);
    // The 5 stays at the top left with zeros to its right and below. Turning therefore has to come
    // before padding; the other way round the 5 would end up in the last element.
    EXPECT_EQ(dense(rec(b)->b).v, (std::vector<double>{5, 0, 0, 0, 0, 0}));
}

TEST_F(MatrixFiles, BadMatFilesKeepTheOldMatrices) {
    const std::string good = readBytes(linearDataDir() + "mimo.mat");
    // Holds three records; the cases append the fourth, and the case that appends nothing tests
    // the missing matrix.
    const std::string four = oneByOne("a", -1) + oneByOne("b", 1) + oneByOne("c", 1);
    struct Case { const char* what; std::string bytes; const char* message; };
    // The sizes sit on limits: 2^30 x 2^30 elements overflow a 32-bit product, 8192 doubles are
    // exactly 65536 bytes, and 65535 letters plus the terminator are 65536 bytes as well. A cut at
    // 10 bytes falls inside the 20-byte header, one at 60 bytes lies behind it.
    const Case cases[] = {
        {"header cut short", good.substr(0, 10), "Error reading .mat file"},
        {"data cut short", good.substr(0, 60), "Error reading .mat file"},
        {"last record cut short", good.substr(0, good.size() - 3), "Error reading .mat file"},
        {"huge rows", four + matRecord(0, 1 << 30, 1 << 30, 0, "d", {}), "Error reading .mat file"},
        {"data of 64 KB", four + matRecord(0, 8192, 1, 0, "d", {}), "Error reading .mat file"},
        {"negative columns", four + matRecord(0, 1, -1, 0, "d", {}), "Error reading .mat file"},
        {"name of 64 KB", four + matRecord(0, 1, 1, 0, std::string(65535, 'n'), {2}), "Error reading .mat file"},
        {"single precision", four + matRecord(10, 1, 1, 0, "d", {2}), "Error reading .mat file"},
        {"three matrices", four, "Missing an ABCD matrix"},
        {"empty D", four + matRecord(0, 0, 0, 0, "d", {}), "Missing an ABCD matrix"},
        {"short.mat from SciPy", readBytes(linearDataDir() + "short.mat"), "Missing an ABCD matrix"},
    };
    // One block serves all the cases, so each failed load also has to leave it fit for the next
    // one.
    Node* b = systemFrom("stateSpace", linearDataDir() + "mimo.mat");
    const Dense a = dense(rec(b)->a);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Cleared for each case, since the checks below expect exactly one message per failed
        // load.
        hostLog().clear();
        setBlockName(b, writeFile("bad.mat", k.bytes).c_str());
        EXPECT_FALSE(loadSystemFile(b));
        EXPECT_EQ(hostLog().lastMessage(), k.message);
        EXPECT_EQ(hostLog().messages.size(), 1u);
        // A failed load must not store part of what it read: in several cases three good records
        // precede the bad one, and A would already be -1.
        EXPECT_EQ(dense(rec(b)->a).v, a.v);
        EXPECT_EQ(b->inputs.curSize, 2);
    }
}

TEST_F(MatrixFiles, ImaginaryPartIsSkipped) {
    // With the imaginary flag set, the real parts come first and as many imaginary parts follow.
    // The 99 has to be skipped, or its bytes would be taken for the header of "b". The file name
    // also shows that an upper-case extension counts as a MAT-file.
    const std::string bytes = matRecord(0, 1, 1, 1, "a", {-2, 99}) + oneByOne("b", 1) + oneByOne("c", 3) +
                              oneByOne("d", 0);
    Node* b = systemFrom("stateSpace", writeFile("complex.MAT", bytes), 1, 2);
    EXPECT_TRUE(hostLog().messages.empty()) << hostLog().lastMessage();
    EXPECT_EQ(dense(rec(b)->a).v, std::vector<double>{-2});
    EXPECT_EQ(dense(rec(b)->c).v, std::vector<double>{3});
}

TEST_F(MatrixFiles, MissingFiles) {
    Node* b = systemFrom("stateSpace", (dir_ / "absent.mat").string());
    EXPECT_TRUE(hostLog().messages.empty());   // a .mat file: silently
    EXPECT_EQ(rec(b)->a, nullptr);
    // The same situation with a text file is reported, with the full path in the message.
    const std::string m = (dir_ / "absent.m").string();
    systemFrom("stateSpace", m);
    EXPECT_EQ(hostLog().lastMessage(), "Can't open " + m + ".");
}

TEST_F(MatrixFiles, TextFilesAreTakenAsWritten) {
    // Brackets in the function line and in the % comment must not count as matrices. Columns are
    // separated by blanks, tabs or commas, rows by a semicolon or a line end, and a semicolon
    // followed by a line end starts one new row, not an empty one as well.
    const char* text =
        "function [a, b, c, d] = plant()\n"
        "% a comment with [brackets]\n"
        "a = [0 1 0; 0 0 1;\n"
        "     -6, -11, -6];  % companion form\n"
        "b = [0\n 0\n 1];\n"
        "c = [1 2 0\t; 0 0 1];\n"
        "d = [0;0.5];\n";
    Node* b = systemFrom("stateSpace", writeFile("plant.m", text));
    EXPECT_TRUE(hostLog().messages.empty()) << hostLog().lastMessage();
    const LinearSystemRecord* r = rec(b);
    // Row by row as typed; text matrices are not turned, unlike those of MAT-files.
    EXPECT_EQ(dense(r->a).v, (std::vector<double>{0, 1, 0, 0, 0, 1, -6, -11, -6}));
    EXPECT_EQ(dense(r->b).v, (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(dense(r->c).v, (std::vector<double>{1, 2, 0, 0, 0, 1}));
    EXPECT_EQ(dense(r->d).v, (std::vector<double>{0, 0.5}));
    EXPECT_EQ(b->outputs.curSize, 2);
}

TEST_F(MatrixFiles, BadTextFiles) {
    struct Case { const char* what; const char* text; std::vector<std::string> messages; bool loads; };
    // In "[1 2,,3]" the double comma acts as one separator, so A is 1x3 and is padded to 3x3. The
    // word after the fourth matrix is not read. A bad number is quoted together with the text that
    // follows it.
    const Case cases[] = {
        {"ragged rows", "[1 2; 3] [1; 1] [1 1] [0]", {"A matrix, padded to 2x2"}, true},
        {"text for a number", "[1 x; 3 4] [1] [1] [0]", {"Unknown number 'x; 3 4] [1] [1] [0]'"}, false},
        {"a comma too many", "[1 2,,3] [1] [1] [0] junk", {"Non square A matrix, padded to 3x3",
                                                            "B matrix, padded to 3x1", "C matrix, padded to 1x3"}, true},
        {"unclosed", "[1] [1] [1] [0", {"Missing an ABCD matrix"}, false},
        {"three matrices", "[1] [1] [1]", {"Missing an ABCD matrix"}, false},
        {"empty matrix", "[1] [] [1] [0]", {"Missing an ABCD matrix"}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        hostLog().clear();
        // A new block for each case, so that A is null after a failure and not left over from an
        // earlier load.
        Node* b = make("stateSpace");
        setBlockName(b, writeFile("bad.m", k.text).c_str());
        EXPECT_EQ(loadSystemFile(b), k.loads);
        std::vector<std::string> texts;
        for (const RecordedMessage& m : hostLog().messages) texts.push_back(m.text);
        EXPECT_EQ(texts, k.messages);
        EXPECT_EQ(rec(b)->a != nullptr, k.loads);
    }
}

TEST_F(MatrixFiles, OversizedTextMatricesAreRefused) {
    // One long row and one short: padding would need rows x columns.
    std::string text = "[";
    // The first row has 1100 columns and 1000 one-element rows follow. These 2100 numbers would be
    // padded to 1001 x 1100, over a million elements.
    for (int i = 0; i < 1100; ++i) text += "1 ";
    for (int i = 0; i < 1000; ++i) text += ";2";
    text += "] [1] [1] [0]";
    Node* b = make("stateSpace");
    setBlockName(b, writeFile("big.m", text).c_str());
    EXPECT_FALSE(loadSystemFile(b));
    EXPECT_TRUE(hostLog().sawMessage("A matrix of"));
    EXPECT_EQ(rec(b)->a, nullptr);
}

TEST_F(MatrixFiles, ConversionMatchesTheFrequencyResponse) {
    // Third-order systems with zero and nonzero D and a relative degree
    // of two (C B = 0): the polynomial form has the system's response.
    struct Case { const char* text; int numeratorLength; };
    // The expected length shows that leading zeros are dropped. With D zero and C B = 1 the
    // numerator has degree 2 and 3 coefficients; a nonzero D raises it to full degree. The last
    // case is 5 + 12 / (s + 2) = (5s + 22) / (s + 2), two coefficients.
    const Case cases[] = {
        {"[-1 2 0; 0 -3 1; 1 0 -2] [1;0;2] [1 1 0] [0]", 3},
        {"[-1 2 0; 0 -3 1; 1 0 -2] [1;0;2] [1 1 0] [0.75]", 4},
        {"[0 1 0; 0 0 1; -2 -3 -4] [0;0;1] [1 0 0] [0]", 1},
        {"[0 1 0; 0 0 1; -2 -3 -4] [0;0;1] [0 1 0] [0]", 2},
        {"[-2] [3] [4] [5]", 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        const std::string path = writeFile("siso.m", k.text);
        Node* ss = systemFrom("stateSpace", path, 2, 1);   // counts differ: kept as read
        ASSERT_EQ(ss->inputs.curSize, 1);
        Node* tf = systemFrom("transferFunction", path);  // converted
        EXPECT_EQ(rec(tf)->numerator.curSize, k.numeratorLength);
        for (std::complex<double> s : {std::complex<double>(0.2, 1.3), {-0.7, -0.4}, {3, 2}}) {
            const std::complex<double> want = frequencyResponse(rec(ss), s);
            const std::complex<double> got = frequencyResponse(rec(tf), s);
            // The bound is relative for responses above 1 and absolute below, so a small response
            // does not demand more digits than the arithmetic gives.
            EXPECT_LT(std::abs(got - want), 1e-12 * std::max(1.0, std::abs(want))) << s;
        }
    }
}

TEST_F(MatrixFiles, ChangedFileIsReadAgainAtRunStart) {
    setRange(0, 0.1, 0.05);
    const std::string path = writeFile("plant.m", "[-1] [1] [1] [0]");
    Node* b = systemFrom("stateSpace", path);
    wire(b, make("display"));
    goCommand();
    EXPECT_EQ(dense(rec(b)->a).v, std::vector<double>{-1});
    writeFile("plant.m", "[-4] [1] [2] [0]");
    // Same file stamp: not read again (the copy in the block stays).
    struct timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
    // The stamp is the modification time in nanoseconds. Splitting it into seconds and remainder
    // puts the old time back on the rewritten file, and UTIME_OMIT leaves the access time alone.
    const std::int64_t stamp = rec(b)->fileStamp;
    times[1].tv_sec = static_cast<time_t>(stamp / 1000000000);
    times[1].tv_nsec = static_cast<long>(stamp % 1000000000);
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    goCommand();
    EXPECT_EQ(dense(rec(b)->a).v, std::vector<double>{-1});
    // Five seconds later the stamp differs, which is enough for the next run to read the file.
    times[1].tv_sec += 5;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    goCommand();
    // Read again and converted: 2 / (s + 4).
    EXPECT_EQ(dense(rec(b)->a).v, std::vector<double>{-4});
    // In polynomial form the gain sits in B, so the 2 typed for C turns up here. Kept as read, B
    // would be 1.
    EXPECT_EQ(dense(rec(b)->b).v, std::vector<double>{2});
}

// A file that changes the number of outputs during a run: the connectors
// follow at the end of the run, not while the step loop holds them.
TEST_F(MatrixFiles, ConnectorChangeAtRunStartWaitsForTheRunsEnd) {
    setRange(0, 0.1, 0.05);
    const std::string path = writeFile("plant.m", "[-1] [1] [1] [0]");
    Node* b = systemFrom("stateSpace", path);
    wire(b, make("display"));
    writeFile("plant.m", "[-1] [1] [1;2;3] [0;0;0]");
    struct timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
    // The fraction of a second is dropped, but five added seconds outweigh it, so the stamp is
    // sure to differ.
    times[1].tv_sec = static_cast<time_t>(rec(b)->fileStamp / 1000000000 + 5);
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    goCommand();
    EXPECT_EQ(b->outputs.curSize, 3);
    EXPECT_EQ(matRows(rec(b)->c), 3);
    // The wire to the display, made before the change, must survive the growth from one output to
    // three.
    EXPECT_EQ(outputWart(b, 1)->targets.curSize, 1);
    goCommand();   // ordered again with the new connectors
    EXPECT_EQ(runState().stopCode, kStopNone);
}

}  // namespace
}  // namespace dvx::test
