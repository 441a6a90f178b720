// Connector counts a block can be given must read back as they were
// written. The reader once allowed only the counts of the add/remove
// connector commands: a 2-D map (two inputs, chosen in its dialog) or a
// transfer function read from a file of a two-input system lost its extra
// connectors and their wires on reading, and the run went on with 0 on
// the input.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "files/diagram_font.h"
#include "model/blocks.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/blocks_menu.h"
#include "model/catalogue/catalogue.h"
#include "model/compound.h"
#include "model/connect.h"
#include "model/invariants.h"
#include "model/model_state.h"
#include "model/node.h"
#include "blocks/dde_record.h"

namespace dvx {
namespace {

using test::fileHeader;
using test::testHost;

Node* block(int id) { return static_cast<Node*>(globalNodes().items[id - 1]); }

// Every type a user can place: the main and vector catalogues and the
// compound block.
std::vector<const BlockType*> everyType() {
    addVectorBlocksMenu();   // vector types are read by name only with it
    std::vector<const BlockType*> types;
    for (int pos = 0; pos < kMainCatalogueSize; ++pos)
        if (isCreatableType(&mainCatalogue()[pos])) types.push_back(&mainCatalogue()[pos]);
    for (int pos = 0; pos < vectorCatalogueSize(); ++pos)
        if (isCreatableType(&vectorCatalogue()[pos])) types.push_back(&vectorCatalogue()[pos]);
    types.push_back(&compoundBlockType());
    return types;
}

// Applies a connector command until it is refused (or 300 times).
void repeat(const std::function<bool()>& command) {
    for (int i = 0; i < 300 && command(); ++i) {}
}

class ConnectorCounts : public test::FileTest {
protected:
    // One block of every type, each driven by `drive`; then save, open
    // the text again and compare every block's counts.
    void expectCountsReadBack(const std::function<void(Node*)>& drive) {
        std::vector<std::pair<int, int>> counts;
        int n = 0;
        for (const BlockType* t : everyType()) {
            Node* b = createBlockOfType(t, (n % 10) * 12 * gridCellWidth(), (n / 10) * 6 * gridCellHeight());
            ASSERT_NE(b, nullptr) << t->name;
            drive(b);
            counts.emplace_back(b->inputs.curSize, b->outputs.curSize);
            ++n;
        }
        ASSERT_GT(n, 80);
        const std::string text = saved();
        clearDiagram();
        testHost().clear();
        ASSERT_EQ(load(text), 1);
        ASSERT_EQ(blockCount(), n);
        for (int i = 0; i < n; ++i) {
            const Node* b = block(i + 1);
            // These take their counts from their own setup when they are
            // read (a DDE block from its item range, a neural net from its
            // network), not from the file's tab counts.
            if (isDdeKind(b->kind) || b->kind == kKindNeuralNet) continue;
            EXPECT_EQ(b->inputs.curSize, counts[i].first) << b->blockType->name << " inputs";
            EXPECT_EQ(b->outputs.curSize, counts[i].second) << b->blockType->name << " outputs";
        }
        EXPECT_FALSE(testHost().sawMessage("cannot have")) << testHost().lastMessage();
        EXPECT_EQ(checkModelInvariants(), "");
    }
};

TEST_F(ConnectorCounts, MostConnectorsTheCommandsGiveEveryTypeReadBack) {
    expectCountsReadBack([](Node* b) {
        repeat([b] { return addInputConnector(b); });
        repeat([b] { return addOutputConnector(b); });
    });
}

TEST_F(ConnectorCounts, FewestConnectorsTheCommandsLeaveEveryTypeReadBack) {
    expectCountsReadBack([](Node* b) {
        repeat([b] { return removeInputConnector(b); });
        repeat([b] { return removeOutputConnector(b); });
    });
}

TEST_F(ConnectorCounts, CountsABlocksOwnSetupGivesReadBackWithTheirWires) {
    // The records the writer produces after the setup: a 2-D map, linear
    // systems read from files of several inputs and outputs, a neural net.
    struct Case {
        const char* record;
        int inputs, outputs;
    };
    for (const Case& c : {Case{"\"map\"*9x1#2,1\r\nn=\"t.map\"\r\ndf=m", 2, 1},
                          Case{"\"transferFunction\"*9x1#2,3", 2, 3},
                          Case{"\"stateSpace\"*9x1#3,2", 3, 2},
                          Case{"\"neuralNet\"*9x1#5,3", 5, 3}}) {
        clearDiagram();
        testHost().clear();
        const std::string text = fileHeader() + "N.1=\"const\"(3)*1x1\r\nN.2=" + c.record +
                                 "\r\nI.2.i" + std::to_string(c.inputs) + "=1.o1\r\n";
        ASSERT_EQ(load(text), 1) << c.record;
        ASSERT_EQ(blockCount(), 2);
        EXPECT_EQ(block(2)->inputs.curSize, c.inputs) << c.record;
        EXPECT_EQ(block(2)->outputs.curSize, c.outputs) << c.record;
        EXPECT_TRUE(testHost().messages.empty()) << c.record << ": " << testHost().lastMessage();
        if (block(2)->inputs.curSize == c.inputs) {
            const Wart* last = static_cast<Wart*>(block(2)->inputs.items[c.inputs - 1]);
            ASSERT_NE(last->source, nullptr) << c.record << ": the wire was dropped";
            EXPECT_EQ(last->source->owner, block(1));
        }
    }
}

TEST_F(ConnectorCounts, MapWithMoreInputsThanATwoDimensionalTableIsStillRefused) {
    ASSERT_EQ(load(fileHeader() + "N.1=\"map\"*9x1#3,1\r\n"), 1);
    EXPECT_EQ(block(1)->inputs.curSize, 1);
    EXPECT_TRUE(testHost().sawMessage("Line 4: block 1 (map) cannot have 3 inputs"));
}

}  // namespace
}  // namespace dvx
