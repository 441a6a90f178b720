// The bracketed text form of matPrint, in a message box and in the current
// output file.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "matrix_fixture.h"

namespace dvx::test {
namespace {

using MatrixPrint = MatrixTest;

struct PrintCase {
    const char* label;
    const char* name;
    // cols = 0 makes a vector, which is printed as a single row.
    int rows, cols;
    std::vector<double> rowMajor;  // for a vector: its elements
    const char* text;
};

class MatPrintCases : public MatrixTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(MatPrintCases, ProducesTheExactText) {
    const PrintCase& tc = GetParam();
    Matrix* m = keep(MATDECL(tc.rows, tc.cols));
    // A vector has no column count to step through, so its elements are written directly.
    if (tc.cols == 0) {
        for (int i = 0; i < tc.rows; ++i) m->elements[i] = tc.rowMajor[i];
    } else {
        for (int i = 0; i < tc.rows; ++i)
            for (int j = 0; j < tc.cols; ++j) matAt(m, i, j) = tc.rowMajor[i * tc.cols + j];
    }
    EXPECT_EQ(matFormat(tc.name, m), tc.text);
}

// Later rows are indented by the length of the name, up to nine blanks: two after "a=", none after
// an empty name, and nine after "longername=", which has eleven characters. The zero before the
// point is dropped, but a plain 0 stays.
INSTANTIATE_TEST_SUITE_P(
    Texts, MatPrintCases,
    ::testing::Values(
        PrintCase{"TwoByTwo", "a=", 2, 2, {1, 2, 3, 4}, "a=[1 2 ;\n  3 4 ];\n"},
        PrintCase{"VectorIsOneRow", "v", 3, 0, {1, 2, 3}, "v[1 2 3 ];\n"},
        PrintCase{"LeadingZeroDropped", "x=", 1, 4, {0.5, -0.25, 10.5, 0},
                  "x=[.5 -.25 10.5 0 ];\n"},
        PrintCase{"SixSignificantDigits", "", 2, 2, {1234567, 1e-5, -0.000123, 3.14159265},
                  "[1.23457e+06 1e-05 ;\n-.000123 3.14159 ];\n"},
        PrintCase{"IndentAtMostNine", "longername=", 2, 1, {1, 2},
                  "longername=[1 ;\n         2 ];\n"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(MatrixPrint, StopsAddingRowsOnceBeyond984Characters) {
    Matrix* m = keep(MATDECL(100, 10));
    matFill(m, 0.123457);  // ".123457 " is 8 characters, 80 per row
    // After eleven rows the text has 83 + 10 * 84 = 923 characters, still within 984, so one more
    // row is added whole.
    const std::string text = matFormat("t=", m);
    // 83 characters for the first row, 84 for each further one: the twelfth
    // row passes 984 (1007), then "];\n".
    EXPECT_EQ(text.size(), 1010u);
    EXPECT_EQ(text.substr(text.size() - 3), "];\n");
    std::size_t separators = 0;
    // The closing "];\n" also contains ";\n", so it is counted along with the row separators.
    for (std::size_t at = text.find(";\n"); at != std::string::npos; at = text.find(";\n", at + 1))
        ++separators;
    EXPECT_EQ(separators, 12u);  // 11 between rows, 1 in the closing "];\n"
}

TEST_F(MatrixPrint, MessageBoxShowsTheWholeText) {
    Matrix* m = keep(MATDECL(20, 10));
    // Each element prints as "-.5 ", so the 200 elements alone take 800 characters, well beyond
    // the 512 checked below.
    matFill(m, -0.5);
    matPrint("Sensitivity", m, true);
    ASSERT_EQ(testHost().messages.size(), 1u);
    EXPECT_EQ(testHost().messages[0].text, matFormat("Sensitivity", m));
    EXPECT_GT(testHost().messages[0].text.size(), 512u);
    EXPECT_EQ(testHost().messages[0].style, DVX_MB_OK);
}

TEST_F(MatrixPrint, WritesToTheCurrentOutputFile) {
    // The process number keeps test runs at the same time from writing to one file.
    const std::string path =
        ::testing::TempDir() + "matprint_" + std::to_string(::getpid()) + ".txt";
    Matrix* m = keep(MATDECL(30, 8));
    // Gives signs and lengths that vary from -20 to 68.43, so the rows differ in width.
    for (int i = 0; i < matElementCount(m); ++i) m->elements[i] = i * 0.37 - 20.0;
    ASSERT_NE(_FILEOPEN(path.c_str(), DVX_FILE_WRITE), nullptr);
    matPrint("A=", m, false);
    // The file must be closed before it is read back, so that all of the text has reached it.
    _FILECLOSE();
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), matFormat("A=", m));
    EXPECT_GT(content.str().size(), 512u);  // more than one file write
    std::remove(path.c_str());
    EXPECT_TRUE(testHost().messages.empty());
}

}  // namespace
}  // namespace dvx::test
