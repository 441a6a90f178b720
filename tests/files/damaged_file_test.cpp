// Regressions for hand-edited and damaged diagram files, each of which once
// loaded into a model that was not sound:
//  - tab counts a block's kind cannot have (a gain with two outputs) made
//    the run write the gain's output over its signal record pointer;
//  - a "C" letter on a gain made it a block the writer saved as a
//    "Compound" without its tab counts, whose wires were lost on reading;
//  - an "M" letter without its compound's "G" record (or a file cut off in
//    the letters) left a block in the block table and in no level;
//  - block ids other than 1..n (N.1, N.5, N.9) lost every wire silently;
//  - an empty file, a file cut off inside a record, NUL bytes and a
//    connection to a block the file does not have all read as a sound
//    diagram, without a word.
#include <gtest/gtest.h>

#include <string>

#include "model/catalogue/block_type.h"
#include "file_test_support.h"
#include "files/diagram_reader.h"
#include "model/extensions.h"
#include "model/invariants.h"
#include "model/model_state.h"
#include "model/node.h"

namespace dvx {
namespace {

using test::fileHeader;
using test::testHost;

Node* block(int id) { return static_cast<Node*>(globalNodes().items[id - 1]); }
Wart* input(const Node* b, int port) { return static_cast<Wart*>(b->inputs.items[port - 1]); }

bool inList(const List* list, const Node* b) {
    for (int i = 0; list && i < list->curSize; ++i)
        if (list->items[i] == b) return true;
    return false;
}

class DamagedFile : public test::FileTest {};

TEST_F(DamagedFile, TabCountsTheKindCannotHaveAreRefusedNamingTheBlock) {
    struct Case {
        const char* record;
        int inputs, outputs;   // the type's own counts, which the block keeps
    };
    for (const Case& c : {Case{"\"gain\"(2)*1x1#1,2", 1, 1}, Case{"\"sin\"*1x1#1,3", 1, 1},
                          Case{"\"ramp\"*1x1#0,2", 0, 1}, Case{"\"const\"(1)*1x1#0,2", 0, 1},
                          Case{"\"step\"*1x1#0,4", 0, 1}, Case{"\"not\"*1x1#3,1", 1, 1},
                          Case{"\"pulseTrain\"*1x1#0,2", 0, 1}}) {
        clearDiagram();
        testHost().clear();
        ASSERT_EQ(load(fileHeader() + "N.1=" + c.record + "\r\n"), 1) << c.record;
        ASSERT_EQ(blockCount(), 1);
        EXPECT_EQ(block(1)->inputs.curSize, c.inputs) << c.record;
        EXPECT_EQ(block(1)->outputs.curSize, c.outputs) << c.record;
        EXPECT_FALSE(block(1)->flags2 & kNodeHasSignalRecord) << c.record;
        EXPECT_TRUE(testHost().sawMessage("Line 4: block 1 (")) << c.record << testHost().lastMessage();
        EXPECT_EQ(checkModelInvariants(), "");
    }
}

TEST_F(DamagedFile, TabCountsTheCommandsAllowAreKept) {
    // A summing junction may have any number of inputs, an import block up
    // to 16 outputs: no message, the counts stand.
    ASSERT_EQ(load(fileHeader() + "N.1=\"summingJunction\"*1x1#5,1\r\nN.2=\"import\"*9x1#0,7\r\n"), 1);
    EXPECT_EQ(block(1)->inputs.curSize, 5);
    EXPECT_EQ(block(2)->outputs.curSize, 7);
    EXPECT_TRUE(testHost().messages.empty()) << testHost().lastMessage();
}

TEST_F(DamagedFile, CompoundLetterOnAnotherTypeIsRefusedAndTheFileReadsBackTheSame) {
    const std::string text = fileHeader() +
        "N.1=\"gain\"(2)*1x1<C>\r\nN.2=\"const\"(3)*9x1\r\nI.1.i1=2.o1\r\n";
    ASSERT_EQ(load(text), 1);
    EXPECT_TRUE(testHost().sawMessage("Bad block flag encountered at line 4!"));
    EXPECT_EQ(block(1)->kind, kKindGain);
    EXPECT_FALSE(block(1)->flags & kNodeCompound);
    const std::string first = saved();
    const std::string model = test::dumpModel();
    clearDiagram();
    ASSERT_EQ(load(first), 1);
    EXPECT_EQ(test::dumpModel(), model);
    ASSERT_NE(input(block(1), 1)->source, nullptr) << "the wire was lost";
    EXPECT_EQ(input(block(1), 1)->source->owner, block(2));
}

TEST_F(DamagedFile, MemberWithoutItsCompoundRecordJoinsTheLevelItWasReadIn) {
    for (const char* body : {"N.1=\"gain\"*1x1<M>\r\n",                       // no G record
                             "N.1=\"Compound\"*1x1<C>\r\nN.2=\"gain\"*1x1<M",   // cut in the letters
                             "N.1=\"Compound\"*1x1<C>\r\nN.2=\"gain\"*1x1<M>\r\nG.7=2,\r\n"}) {
        clearDiagram();
        load(fileHeader() + body);
        EXPECT_EQ(checkModelInvariants(), "") << body;
        Node* last = block(blockCount());
        EXPECT_TRUE(inList(compoundMembers(last->parent), last)) << body;
        EXPECT_EQ(last->parent, rootCompound()) << body;
    }
}

TEST_F(DamagedFile, MemberPlacedByItsCompoundStaysThere) {
    ASSERT_EQ(load(fileHeader() + "N.1=\"Compound\"*1x1<C>\r\nN.2=\"gain\"*1x1<M>\r\nG.1=2,\r\n"), 1);
    EXPECT_EQ(block(2)->parent, block(1));
    EXPECT_FALSE(inList(compoundMembers(rootCompound()), block(2)));
    EXPECT_EQ(checkModelInvariants(), "");
}

TEST_F(DamagedFile, BlockIdsWithGapsKeepTheirWiresAndMembers) {
    const std::string text = fileHeader() +
        "N.1=\"const\"(3)*1x1\r\nN.5=\"gain\"(2)*9x1\r\nN.9=\"Compound\"*20x1<C>\r\n"
        "N.12=\"abs\"*1x9<M>\r\nG.9=12,\r\nI.5.i1=1.o1\r\nI.12.i1=5.o1\r\n";
    ASSERT_EQ(load(text), 1);
    ASSERT_EQ(blockCount(), 4);
    ASSERT_NE(input(block(2), 1)->source, nullptr);
    EXPECT_EQ(input(block(2), 1)->source->owner, block(1));
    EXPECT_EQ(block(4)->parent, block(3));
    ASSERT_NE(input(block(4), 1)->source, nullptr);
    EXPECT_EQ(input(block(4), 1)->source->owner, block(2));
    EXPECT_EQ(checkModelInvariants(), "");
    EXPECT_TRUE(testHost().messages.empty()) << testHost().lastMessage();
}

TEST_F(DamagedFile, DuplicateBlockIdIsReportedWithItsLineAndNamesTheFirst) {
    const std::string text = fileHeader() +
        "N.1=\"const\"(3)*1x1\r\nN.1=\"const\"(4)*1x5\r\nN.2=\"gain\"(2)*9x1\r\nI.2.i1=1.o1\r\n";
    ASSERT_EQ(load(text), 1);
    EXPECT_TRUE(testHost().sawMessage("Line 5: block id 1 is used twice"));
    ASSERT_NE(input(block(3), 1)->source, nullptr);
    EXPECT_EQ(input(block(3), 1)->source->owner, block(1));
}

// Ids are kept in a table by id up to a little past the blocks read, and
// in a map beyond: an id first read beyond the table and read again once
// the table reaches it is still the same id used twice.
TEST_F(DamagedFile, AnIdUsedTwiceIsFoundWhereverItIsKept) {
    std::string text = fileHeader() + "N.1500=\"const\"(7)*1x1\r\nN.9000000=\"const\"(8)*1x1\r\n";
    for (int id = 1; id <= 400; ++id) text += "N." + std::to_string(id) + "=\"const\"(1)*1x1\r\n";
    text += "N.1500=\"const\"(9)*1x1\r\nN.9000000=\"const\"(9)*1x1\r\nN.401=\"gain\"(2)*9x1\r\n";
    text += "I.401.i1=1500.o1\r\n";
    ASSERT_EQ(load(text), 1);
    EXPECT_TRUE(testHost().sawMessage("block id 1500 is used twice"));
    EXPECT_TRUE(testHost().sawMessage("block id 9000000 is used twice"));
    ASSERT_EQ(blockCount(), 405);
    ASSERT_NE(input(block(405), 1)->source, nullptr);
    EXPECT_EQ(input(block(405), 1)->source->owner, block(1));
}

TEST_F(DamagedFile, AddModeStillOffsetsIdsPastTheBlocksPresent) {
    ASSERT_EQ(load(fileHeader() + "N.1=\"const\"(1)*1x1\r\n"), 1);
    ASSERT_EQ(load(fileHeader() + "N.1=\"const\"(3)*1x1\r\nN.2=\"gain\"(2)*9x1\r\nI.2.i1=1.o1\r\n", true), 1);
    ASSERT_EQ(blockCount(), 3);
    ASSERT_NE(input(block(3), 1)->source, nullptr);
    EXPECT_EQ(input(block(3), 1)->source->owner, block(2));
}

TEST_F(DamagedFile, EachDamageIsSaidWithItsLineAndReported) {
    const std::string sound = fileHeader() + "N.1=\"const\"(3)*1x1\r\nN.2=\"gain\"(2)*9x1\r\n";
    struct Case {
        std::string text;
        const char* message;   // the start of the message
        bool incomplete;
    };
    const Case cases[] = {
        {"", "Line 1: the file is empty", true},
        {" \r\n\r\n", "Line 1: the file is empty", true},
        {sound + "I.2.i1=1.o1\r\nN.3=\"gain\"(2)*9", "Line 7: the file ends inside a record", true},
        {sound + "I.2.i1=1", "Line 6: the file ends inside a record", true},
        {sound + std::string("\0\0\0\r\nI.2.i1=1.o1\r\n", 18), "Line 6: the file holds NUL bytes", false},
        {sound + "I.2.i1=7.o1\r\n", "Line 6: connection names block 7, which the file does not have", false},
        {sound + "I.9.i1=1.o1\r\n", "Line 6: connection names block 9", false},
    };
    for (const Case& c : cases) {
        clearDiagram();
        testHost().clear();
        EXPECT_EQ(load(c.text), 1) << c.message;
        EXPECT_TRUE(testHost().sawMessage(c.message)) << c.message << " / got: " << testHost().lastMessage();
        EXPECT_TRUE(lastLoadReport().damaged) << c.message;
        EXPECT_EQ(lastLoadReport().incomplete, c.incomplete) << c.message;
        EXPECT_EQ(checkModelInvariants(), "") << c.message;
    }
    // The sound file, and the same file without its final wire's line,
    // report nothing.
    for (const std::string& text : {sound, sound + "I.2.i1=1.o1\r\n"}) {
        clearDiagram();
        testHost().clear();
        ASSERT_EQ(load(text), 1);
        EXPECT_FALSE(lastLoadReport().damaged) << testHost().lastMessage();
        EXPECT_TRUE(testHost().messages.empty()) << testHost().lastMessage();
    }
}

TEST_F(DamagedFile, NewerVersionInBatchSaysItWasReadAsTheNewestKnown) {
    ASSERT_EQ(load(test::fileHeader("1.600") + "N.1=\"const\"(3)*1x1\r\n"), 1);
    ASSERT_FALSE(testHost().notes.empty());
    EXPECT_NE(testHost().notes.back().find("version 1.60 is newer than this Dravex; it was read as version 1.5"),
              std::string::npos)
        << testHost().notes.back();
    EXPECT_FALSE(lastLoadReport().damaged);
}

}  // namespace
}  // namespace dvx
