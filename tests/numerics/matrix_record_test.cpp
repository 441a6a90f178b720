// The Matrix record's byte layout, element access under the index base,
// out-of-bounds references, and the reshaping operations.
#include <cctype>
#include <cstddef>
#include <cstring>

#include "matrix_fixture.h"

namespace dvx::test {
namespace {

// These offsets hold only while the record is packed: natural alignment would put rows at 2 and
// elements at 8.
TEST(MatrixLayout, FieldsSitAtTheirFixedOffsets) {
    EXPECT_EQ(offsetof(Matrix, flags), 0u);
    EXPECT_EQ(offsetof(Matrix, rows), 1u);
    EXPECT_EQ(offsetof(Matrix, cols), 3u);
    EXPECT_EQ(offsetof(Matrix, elements), 5u);
    // The elements add nothing to sizeof; they follow the five header bytes in the same block, so
    // a block has to be sized with DVX_MATRIX_BYTES.
    EXPECT_EQ(sizeof(Matrix), 5u);
    // The 13 is the five header bytes plus one spare double: 3 x 4 takes 96 + 13 = 109 bytes.
    EXPECT_EQ(DVX_MATRIX_BYTES(3, 4), 3u * 4u * 8u + 13u);
    // A vector has cols 0 but is stored as one column, so three elements take 24 + 13 = 37 bytes.
    EXPECT_EQ(DVX_MATRIX_BYTES(3, 0), 3u * 8u + 13u);
}

using MatrixRecord = MatrixTest;

TEST_F(MatrixRecord, DeclaredMatrixIsZeroColumnMajorWithZeroSpare) {
    Matrix* m = keep(MATDECL(2, 3));
    ASSERT_GE(poolBlockSize(m), DVX_MATRIX_BYTES(2, 3));
    const auto* bytes = reinterpret_cast<const unsigned char*>(m);
    EXPECT_EQ(bytes[0], 0u);
    // rows and cols sit at odd offsets, so they are read with memcpy and not through an int16_t
    // pointer.
    int16_t rows, cols;
    std::memcpy(&rows, bytes + 1, 2);
    std::memcpy(&cols, bytes + 3, 2);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cols, 3);
    // Bytes 5 to 60 cover the six doubles and the eight spare bytes behind them.
    for (std::size_t i = 5; i < DVX_MATRIX_BYTES(2, 3); ++i) EXPECT_EQ(bytes[i], 0u) << i;

    *MATREF(m, 1, 2) = 7.5;  // element (1, 2) is double number 1 + 2 * 2
    double stored;
    std::memcpy(&stored, bytes + 5 + 8 * 5, 8);
    EXPECT_EQ(stored, 7.5);
}

TEST_F(MatrixRecord, ResizeKeepsStoredDoublesAndZeroesTheSpare) {
    // Not handed to keep() yet: matResize returns the pointer to go on with, and the fixture would
    // otherwise free the old one at the end.
    Matrix* m = MATDECL(2, 2);
    for (int i = 0; i < 4; ++i) m->elements[i] = i + 1.0;
    m = matResize(m, 3, 3);
    EXPECT_EQ(matRows(m), 3);
    EXPECT_EQ(matCols(m), 3);
    // The doubles keep their place in storage, not their row and column: number 2 was element (0,
    // 1) of the 2 x 2 matrix and is (2, 0) of the 3 x 3 one.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(matElement(m, i), i + 1.0);  // not rearranged
    for (int i = 4; i < 9; ++i) EXPECT_EQ(matElement(m, i), 0.0);

    m = keep(matResize(m, 1, 2));  // shrinking: the spare is zero again
    // Two doubles remain, so the spare starts 16 bytes into the elements, where 3.0 was stored
    // before. Zeros here show that shrinking cleared it.
    const auto* spare = reinterpret_cast<const unsigned char*>(m->elements) + 2 * 8;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(spare[i], 0u);
}

TEST_F(MatrixRecord, DuplicateCopyFillIdentity) {
    Matrix* a = literal({{1, 2, 3}, {4, 5, 6}});
    // Set by hand to show that a duplicate does not inherit the flag.
    a->flags = DVX_MATRIX_TEMPORARY;
    Matrix* d = keep(matDuplicate(a));
    EXPECT_EQ(d->flags, 0);
    EXPECT_EQ(elementsOf(d), elementsOf(a));
    EXPECT_EQ(matDuplicate(nullptr), nullptr);

    Matrix* small = keep(MATDECL(1, 2));
    // The copy goes by row and column: the 1 x 2 target gets 1 and 2, the start of the first row,
    // where a copy in storage order would give 1 and 4.
    matCopyElements(small, a);  // only what fits in dst
    EXPECT_EQ(matGet(small, 0, 0), 1.0);
    EXPECT_EQ(matGet(small, 0, 1), 2.0);
    Matrix* big = keep(MATDECL(3, 4));
    matFill(big, -2.0);
    matCopyElements(big, a);
    EXPECT_EQ(matGet(big, 1, 2), 6.0);
    // Row 2 and column 3 lie outside the 2 x 3 source, so the fill value stays.
    EXPECT_EQ(matGet(big, 2, 0), -2.0);
    EXPECT_EQ(matGet(big, 0, 3), -2.0);

    Matrix* id = keep(matIdentity(3));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(matGet(id, i, j), i == j ? 1.0 : 0.0);
}

// ---- MATREF and the index base -------------------------------------------

struct RefCase {
    const char* label;
    bool zeroBased;
    int r, c;
    // Elements are numbered column by column: (1, 2) of the matrix with two rows is 1 + 2 * 2 = 5.
    int expectedIndex;        // element number, or -1 for out of bounds
    // The text shows the zero-based position in both modes, so row 0, column 1 under base 1 is
    // reported as (-1,0).
    const char* message;      // expected text when out of bounds
};

class MatrefCases : public MatrixTest, public ::testing::WithParamInterface<RefCase> {};

TEST_P(MatrefCases, AddressesTheElementOrReportsAndUsesScratch) {
    const RefCase& tc = GetParam();
    Matrix* m = keep(MATDECL(2, 3));
    Matrix* v = keep(MATDECL(3, 0));
    // The first letter of the label picks the target, so a label for a vector case has to start
    // with v.
    Matrix* target = tc.label[0] == 'v' ? v : m;
    // Distinct values, so that a write to a wrong element shows up in the comparison with before.
    for (int i = 0; i < matElementCount(target); ++i) target->elements[i] = 100.0 + i;
    const std::vector<double> before = elementsOf(target);

    matSetIndexBase(tc.zeroBased);
    DvxMatElem* p = MATREF(target, tc.r, tc.c);
    // Back to base 0 at once, so that the checks below and the release of the matrices do not run
    // under the case's base.
    matSetIndexBase(true);

    if (tc.expectedIndex >= 0) {
        EXPECT_EQ(p, &target->elements[tc.expectedIndex]);
        EXPECT_TRUE(testHost().messages.empty());
        return;
    }
    ASSERT_EQ(debugMessages().size(), 1u);
    EXPECT_EQ(debugMessages()[0], tc.message);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(double(*p), 0.0);                  // scratch reads as zero
    *p = 42.0;                             // and absorbs the write
    EXPECT_EQ(elementsOf(target), before);
    auto* begin = reinterpret_cast<unsigned char*>(target);
    auto* at = reinterpret_cast<unsigned char*>(p);
    // The scratch element must lie outside the whole block, header and spare included.
    EXPECT_TRUE(at < begin || at >= begin + DVX_MATRIX_BYTES(target->rows, target->cols));
}

INSTANTIATE_TEST_SUITE_P(
    IndexBase, MatrefCases,
    ::testing::Values(
        RefCase{"m 0-based first", true, 0, 0, 0, nullptr},
        RefCase{"m 0-based last", true, 1, 2, 5, nullptr},
        RefCase{"m 0-based (1,0)", true, 1, 0, 1, nullptr},
        RefCase{"m 1-based first", false, 1, 1, 0, nullptr},
        RefCase{"m 1-based last", false, 2, 3, 5, nullptr},
        RefCase{"m row past end", true, 2, 0, -1, "Error matrix reference (2,0) out of bounds"},
        RefCase{"m col past end", true, 0, 3, -1, "Error matrix reference (0,3) out of bounds"},
        RefCase{"m negative row", true, -1, 0, -1, "Error matrix reference (-1,0) out of bounds"},
        RefCase{"m 1-based row 0", false, 0, 1, -1, "Error matrix reference (-1,0) out of bounds"},
        RefCase{"m 1-based col 4", false, 1, 4, -1, "Error matrix reference (0,3) out of bounds"},
        RefCase{"v element 2", true, 2, 0, 2, nullptr},
        RefCase{"v 1-based element 3", false, 3, 1, 2, nullptr},
        RefCase{"v element 3", true, 3, 0, -1, "Error matrix reference (3,0) out of bounds"},
        RefCase{"v second column", true, 0, 1, -1, "Error matrix reference (0,1) out of bounds"}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in a test name, and names must
        // differ, so two labels may not become equal once their other characters are replaced.
        std::string name = info.param.label;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(MatrixRecord, NullMatrixReferenceIsReportedNotDereferenced) {
    DvxMatElem* p = MATREF(nullptr, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(testHost().lastMessage(), "Error matrix reference (0,0) out of bounds");
}

TEST_F(MatrixRecord, SetIndexBaseReturnsPreviousAndScopeRestores) {
    EXPECT_TRUE(matIndexIsZeroBased());
    EXPECT_TRUE(matSetIndexBase(false));
    EXPECT_FALSE(matSetIndexBase(false));
    {
        // The scope switches to base 0 for this block, and its end must bring back the base 1 set
        // before it.
        MatIndexBaseScope zero(true);
        EXPECT_TRUE(matIndexIsZeroBased());
    }
    EXPECT_FALSE(matIndexIsZeroBased());
    matSetIndexBase(true);
}

TEST_F(MatrixRecord, RefGrowEnlargesAndCopiesByIndex) {
    Matrix* m = MATDECL(2, 2);  // not kept: matRefGrow replaces the block
    matAt(m, 0, 0) = 1.0;
    matAt(m, 0, 1) = 2.0;
    matAt(m, 1, 0) = 3.0;
    matAt(m, 1, 1) = 4.0;
    *matRefGrow(&m, 3, 2) = 9.0;
    keep(m);
    // Growing for index (3, 2) needs one more than each index, so 4 x 3. Unlike matResize, the old
    // values keep their row and column, which moves them in storage.
    EXPECT_EQ(matRows(m), 4);
    EXPECT_EQ(matCols(m), 3);
    EXPECT_EQ(matGet(m, 0, 0), 1.0);
    EXPECT_EQ(matGet(m, 0, 1), 2.0);
    EXPECT_EQ(matGet(m, 1, 0), 3.0);
    EXPECT_EQ(matGet(m, 1, 1), 4.0);
    EXPECT_EQ(matGet(m, 3, 2), 9.0);
    EXPECT_EQ(matGet(m, 2, 2), 0.0);

    Matrix* before = m;
    *matRefGrow(&m, 1, 1) = 5.0;  // inside: no new block
    EXPECT_EQ(m, before);
    EXPECT_EQ(matGet(m, 1, 1), 5.0);
}

TEST_F(MatrixRecord, RefGrowFollowsTheIndexBaseAndCreatesFromNull) {
    Matrix* m = nullptr;
    matSetIndexBase(false);
    *matRefGrow(&m, 2, 3) = 1.5;  // 1-based (2, 3) is 0-based (1, 2)
    matSetIndexBase(true);
    keep(m);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(matRows(m), 2);
    EXPECT_EQ(matCols(m), 3);
    EXPECT_EQ(matGet(m, 1, 2), 1.5);

    Matrix* before = m;
    // A negative index cannot be met by growing: the call reports it, leaves the matrix alone and
    // returns a place that takes the write below.
    DvxMatElem* p = matRefGrow(&m, -1, 0);
    EXPECT_EQ(m, before);
    EXPECT_EQ(testHost().lastMessage(), "Error matrix reference (-1,0) out of bounds");
    *p = 3.0;
    EXPECT_EQ(matGet(m, 0, 0), 0.0);
}

}  // namespace
}  // namespace dvx::test
