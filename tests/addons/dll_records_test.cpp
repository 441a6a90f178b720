// A DLL block's parameter block in the diagram file: the value list and the
// DP/DL records written from the bound library's layout and read back into
// the block bound again; a block whose library is missing keeps what the
// file held.
#include <cstring>

#include "addon_fixture.h"
#include "files/diagram_reader.h"
#include "files/diagram_writer.h"

namespace dvx::test {
namespace {

constexpr std::size_t kLayoutBytes = 16 + 2 + 8;   // F[2] i c[8]
const std::string kHeader = "; Dravex Block Diagram Format (DBDF)\r\n; test\r\nPV=1.500\r\n";

class DllRecordsTest : public AddonTest {
protected:
    // The LAYOUT block with the parameter bytes `a`, `b`, `i`, `c`.
    Node* layoutBlock(double a, double b, std::int16_t i, const char* c) {
        Node* block = userBlock("addontest.LAYOUT", 1, 1);
        setupUserFunction(block, false);
        EXPECT_EQ(record(block).paramSize, kLayoutBytes);
        auto* p = reinterpret_cast<unsigned char*>(block->params);
        std::memcpy(p, &a, 8);
        std::memcpy(p + 8, &b, 8);
        std::memcpy(p + 16, &i, 2);
        std::memset(p + 18, 0, 8);
        std::memcpy(p + 18, c, std::min<std::size_t>(std::strlen(c), 8));
        return block;
    }
    static Node* onlyUserBlock() {
        for (int i = 0; i < globalNodes().curSize; ++i) {
            auto* b = static_cast<Node*>(globalNodes().items[i]);
            if (b->kind == kKindUserFunction) return b;
        }
        return nullptr;
    }
    static int load(const std::string& text) {
        int result = -1;
        const int code = runAtRecoveryPoint([&] { result = loadDiagramFromText(text, false); });
        return code ? -1 : result;
    }
    static void newDiagram() {
        resetRunControlForTests();
        shutdownModel();
        clearBlockFileExtras();
        initModel();
    }
};

TEST_F(DllRecordsTest, TheLayoutSavesAndRestoresEveryByteInDescriptorOrder) {
    const struct {
        double a, b;
        std::int16_t i;
        const char* c;
        const char* cRecord;
    } table[] = {
        {3.5, -0.125, -12, "abcdefgh", "DLc[8]=\"abcdefgh\"\r\n"},
        {0.1 + 0.2, 1e-300, 32767, "ab", "DLc[8]=\"ab\"\r\n"},
        {-0.0, 123456789.123456789, -32768, "", "DLc[8]=\"\"\r\n"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.c);
        newDiagram();
        Node* block = layoutBlock(c.a, c.b, c.i, c.c);
        unsigned char before[kLayoutBytes];
        std::memcpy(before, block->params, kLayoutBytes);
        const std::string text = diagramFileText();
        EXPECT_NE(text.find("DP=26\r\nDLF[2]="), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("DLi[1]=") + std::to_string(c.i) + "\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find(c.cRecord), std::string::npos) << text;

        newDiagram();
        ASSERT_EQ(load(text), 1) << testHost().lastMessage();
        Node* restored = onlyUserBlock();
        ASSERT_NE(restored, nullptr);
        ASSERT_EQ(record(restored).paramSize, kLayoutBytes);
        // The text is stored with a NUL only when shorter than the array;
        // what follows that NUL is the library's own (PI's).
        const std::size_t textBytes = std::min<std::size_t>(std::strlen(c.c) + 1, 8);
        EXPECT_EQ(std::memcmp(restored->params, before, 18 + textBytes), 0) << "16 + 2 + 8 bytes in order";
        EXPECT_EQ(diagramFileText(), text) << "saving again writes the same records";
        EXPECT_FALSE(testHost().sawMessage("Can't"));
    }
}

TEST_F(DllRecordsTest, TheFilesRecordsFillTheParameterBlockFromItsStart) {
    // Values on lines of their own, as any separator may part them.
    const std::string file = kHeader +
                             "N.1=\"userFunction\"(9,8)*1x1#1,1\r\nn=\"addontest.LAYOUT\"\r\n"
                             "DP=26\r\nDLF[2]=\r\n1.5\r\n2.5\r\nDLi=\r\n-7\r\nDLc[8]=\r\n\"xy\"\r\n";
    ASSERT_EQ(load(file), 1) << testHost().lastMessage();
    Node* b = onlyUserBlock();
    ASSERT_NE(b, nullptr);
    const auto* p = reinterpret_cast<const unsigned char*>(b->params);
    double a, bb;
    std::int16_t i;
    std::memcpy(&a, p, 8);
    std::memcpy(&bb, p + 8, 8);
    std::memcpy(&i, p + 16, 2);
    EXPECT_EQ(a, 1.5);
    EXPECT_EQ(bb, 2.5);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 18), 3), std::string("xy\0", 3));
    EXPECT_EQ(std::memcmp(p + 21, "tial!", 5), 0) << "a shorter text leaves the rest of the array as PI set it";
}

TEST_F(DllRecordsTest, RecordsPastTheEndOfTheParameterBlockAreNotStored) {
    const std::string file = kHeader +
                             "N.1=\"userFunction\"*1x1#1,1\r\nn=\"addontest.LAYOUT\"\r\n"
                             "DLF[9]=\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\nDLi=\r\n99\r\nDLc[900]=\r\n\"long\"\r\n";
    ASSERT_EQ(load(file), 1);
    Node* b = onlyUserBlock();
    ASSERT_NE(b, nullptr);
    double a;
    std::memcpy(&a, b->params, 8);
    EXPECT_EQ(a, 1.25) << "the 72 bytes of F[9] do not fit in 26: PI's values stay";
    std::int16_t i;
    std::memcpy(&i, reinterpret_cast<unsigned char*>(b->params) + 16, 2);
    EXPECT_EQ(i, 7);
}

TEST_F(DllRecordsTest, ABlockWhoseLibraryIsMissingKeepsItsValuesAndRecords) {
    const std::string block = "N.1=\"userFunction\"(4,5)*1x1#1,1\r\nn=\"gone.LAYOUT\"\r\n"
                              "DP=26\r\nDLF[2]=\r\n1.5\r\n2.5\r\nDLi[1]=\r\n7\r\n";
    ASSERT_EQ(load(kHeader + block), 1);
    EXPECT_TRUE(testHost().sawMessage("Can't load User DLL 'gone.so': No such file"));
    const std::string text = diagramFileText();
    EXPECT_NE(text.find("N.1=\"userFunction\"(4,5)*"), std::string::npos) << text;
    EXPECT_NE(text.find("DP=26\r\nDLF[2]=\r\n1.5\r\n2.5\r\nDLi[1]=\r\n7\r\n"), std::string::npos) << text;
}

TEST_F(DllRecordsTest, TheBlockRecordsValuesGoIntoTheFirstDoublesAndTextsAreNamedByTheirLabel) {
    Node* b = userBlock("addontest.LABELS", 1, 1);
    setupUserFunction(b, false);
    const double gain = 0.75;
    std::memcpy(b->params, &gain, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(b->params) + 8, "pump\0\0\0\0", 8);
    const std::string text = diagramFileText();
    EXPECT_NE(text.find("N.1=\"userFunction\"(0.75,\"pump\")*"), std::string::npos) << text;

    newDiagram();
    ASSERT_EQ(load(text), 1);
    Node* restored = onlyUserBlock();
    ASSERT_NE(restored, nullptr);
    double g;
    std::memcpy(&g, restored->params, 8);
    EXPECT_EQ(g, 0.75);
    EXPECT_STREQ(reinterpret_cast<const char*>(restored->params) + 8, "pump");
}

TEST_F(DllRecordsTest, ATextElementGoesIntoTheLibrarysOwnBuffer) {
    // Held for the whole test, so that the library's buffer lives on while
    // the diagram holding its block is replaced.
    void* held = loadAddonLibrary("addontest", false);
    ASSERT_NE(held, nullptr);
    auto buffer = reinterpret_cast<char* (*)()>(addonExport(held, "addontestTextBuffer"));
    ASSERT_NE(buffer, nullptr);
    Node* b = userBlock("addontest.TEXT", 1, 1);
    setupUserFunction(b, false);
    std::strcpy(buffer(), "saved text");
    const std::string text = diagramFileText();
    EXPECT_NE(text.find("DP=16\r\nDLF[1]=0.5\r\nDLs[1]=\"saved text\"\r\n"), std::string::npos) << text;

    std::strcpy(buffer(), "changed");
    newDiagram();
    ASSERT_EQ(load(text), 1);
    EXPECT_STREQ(buffer(), "saved text");
    releaseAddonLibrary(held);
}

// Regression (found by fuzzing): an "s" element took its buffer address from
// the parameter block, which the file's own records had just filled, so a
// file could make the reader write through any address. Records that do
// not match the library's layout are not stored, and the address is the
// one the library put there.
TEST_F(DllRecordsTest, AFileCannotChooseWhereATextElementIsWritten) {
    // Held for the whole test, so that the library's buffer lives on while
    // the diagram holding its block is replaced.
    void* held = loadAddonLibrary("addontest", false);
    ASSERT_NE(held, nullptr);
    auto buffer = reinterpret_cast<char* (*)()>(addonExport(held, "addontestTextBuffer"));
    ASSERT_NE(buffer, nullptr);
    std::strcpy(buffer(), "untouched");
    const std::string file = kHeader +
                             "N.1=\"userFunction\"*1x1#1,1\r\nn=\"addontest.TEXT\"\r\n"
                             "DLF[2]=\r\n1\r\n4.9e-324\r\nDLs=\r\n\"written\"\r\n";
    ASSERT_EQ(load(file), 1);
    Node* b = onlyUserBlock();
    ASSERT_NE(b, nullptr);
    double value;
    std::memcpy(&value, b->params, 8);
    EXPECT_EQ(value, 0.5) << "F[2] is not the layout's F[1]: not stored";
    EXPECT_STREQ(buffer(), "untouched") << "the records after a mismatch are not stored";

    newDiagram();
    ASSERT_EQ(load(kHeader + "N.1=\"userFunction\"*1x1#1,1\r\nn=\"addontest.TEXT\"\r\n"
                             "DLF[1]=\r\n2\r\nDLs=\r\n\"written\"\r\n"), 1);
    EXPECT_STREQ(buffer(), "written");
    releaseAddonLibrary(held);
}

}  // namespace
}  // namespace dvx::test
