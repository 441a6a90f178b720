// Regressions for what the reader keeps beside a block (a compound's
// picture, records of kinds not built yet, a missing add-on's type and
// values) and for the scroll state a save writes:
//  - a compound's kept data was keyed by its address and never dropped, so
//    a block created later at that address was saved with it;
//  - Copy and Paste dropped it: a pasted compound lost its picture, a
//    pasted placeholder of a missing add-on became a plain compound;
//  - a save made while a compound was open wrote the top level's scroll
//    positions from the load, so every top-level block moved on each
//    open, save and reload.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "model/catalogue/block_type.h"
#include "file_test_support.h"
#include "files/unknown_records.h"
#include "model/blocks.h"
#include "model/clipboard.h"
#include "model/edit.h"
#include "model/extensions.h"
#include "model/invariants.h"
#include "model/model_state.h"
#include "model/selection.h"

namespace dvx {
namespace {

using test::fileHeader;
using test::testHost;

Node* block(int id) { return static_cast<Node*>(globalNodes().items[id - 1]); }

// The lines a save writes for block `id`, from its block record up to the
// next block record, with the id's field removed.
std::string savedBlockLines(const std::string& text, int id) {
    std::istringstream in(text);
    std::string line, out;
    const std::string head = "N." + std::to_string(id) + "=";
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("N.", 0) == 0) inside = line.rfind(head, 0) == 0;
        if (line.rfind("G.", 0) == 0 || line.rfind("I.", 0) == 0) inside = false;
        if (inside) out += (out.empty() ? line.substr(head.size()) : line) + "\n";
    }
    return out;
}

const char* const kPictureCompound =
    "N.1=\"Compound\"*1x1<C>\r\nn=\"pic.dib\"\r\nMs=0,0,0,0,0,0\r\nMb\r\nMB=1,2,3,4\r\n"
    "Tt=\"kept\"\r\nN.2=\"gain\"(2)*1x1<M>\r\nG.1=2,\r\n";

const char* const kMissingAddon =
    "N.1=\"noSuchAddon\"(1.5,\"ab\")*1x1#2,1<CU>\r\nTt=\"kept\"\r\n";

class KeptFileData : public test::FileTest {};

TEST_F(KeptFileData, DeletingTheBlockDropsWhatWasKeptForIt) {
    for (bool wholeDiagram : {false, true}) {
        clearDiagram();
        clearBlockFileExtras();
        ASSERT_EQ(load(fileHeader() + kPictureCompound), 1);
        ASSERT_EQ(blockFileExtrasCount(), 1u);
        if (wholeDiagram)
            destroyAllRegisteredBlocks();
        else
            deleteOneBlock(block(1));
        EXPECT_EQ(blockFileExtrasCount(), 0u) << (wholeDiagram ? "New" : "Delete One Block");
        EXPECT_EQ(blockCount(), 0);
    }
}

TEST_F(KeptFileData, UndoBufferClearedDropsWhatWasKeptForItsBlocks) {
    ASSERT_EQ(load(fileHeader() + kPictureCompound), 1);
    selectBlock(block(1));
    clearSelection();   // the compound moves to the undo buffer, its data with it
    ASSERT_EQ(blockFileExtrasCount(), 1u);
    destroyBlockList(editBuffers().undoBuffer);
    EXPECT_EQ(blockFileExtrasCount(), 0u);
}

TEST_F(KeptFileData, PastedCopyKeepsWhatTheOriginalKept) {
    for (const char* body : {kPictureCompound, kMissingAddon}) {
        clearDiagram();
        clearBlockFileExtras();
        testHost().clear();
        ASSERT_EQ(load(fileHeader() + body), 1) << body;
        const int kind = block(1)->kind;
        const std::string original = savedBlockLines(saved(), 1);
        ASSERT_FALSE(original.empty());
        selectBlock(block(1));
        copySelection();
        deselectAll();
        pasteAt(block(1)->rect.left, block(1)->rect.top);
        ASSERT_EQ(editBuffers().pasted.curSize, 1) << body;
        const Node* pasted = static_cast<Node*>(editBuffers().pasted.items[0]);
        EXPECT_EQ(pasted->kind, kind) << body;
        EXPECT_EQ(pasted->flags2 & kNodeUserBlock, block(1)->flags2 & kNodeUserBlock) << body;
        EXPECT_EQ(savedBlockLines(saved(), pasted->id), original) << body;
        EXPECT_EQ(checkModelInvariants(), "");
    }
}

TEST_F(KeptFileData, SaveWhileACompoundIsOpenKeepsEveryPosition) {
    const std::string text = fileHeader() +
        "Ps=2000,0,48,1500,0,48\r\nN.1=\"gain\"(2)*5x5\r\nN.2=\"Compound\"*20x5<C>\r\n"
        "Ms=0,0,0,0,0,0\r\nN.3=\"abs\"*2x2<M>\r\nG.2=3,\r\n";
    ASSERT_EQ(load(text), 1);
    const BlockRect top = block(1)->rect, compound = block(2)->rect, inner = block(3)->rect;
    setCurrentLevel(block(2));
    const std::string first = saved();
    setCurrentLevel(rootCompound());
    clearDiagram();
    ASSERT_EQ(load(first), 1);
    for (auto [id, rect] : {std::pair{1, top}, std::pair{2, compound}, std::pair{3, inner}}) {
        EXPECT_EQ(block(id)->rect.left, rect.left) << id;
        EXPECT_EQ(block(id)->rect.top, rect.top) << id;
    }
}

}  // namespace
}  // namespace dvx
