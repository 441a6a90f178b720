// The behaviour record of a block type: what is registered for one type
// serves the blocks of that type and no other type of its kind, what is
// registered kind by kind reaches every type of the kind (a strip chart
// included), and the catalogue's routine follows the record.
#include <string>

#include "engine/engine_hooks.h"
#include "files/unknown_records.h"
#include "model/catalogue/block_behavior.h"
#include "model/clone.h"
#include "model/extensions.h"
#include "model/names.h"
#include "model_fixture.h"

namespace dvx::test {
namespace {

struct Counts {
    int created = 0;
    int copied = 0;
    int released = 0;
    int started = 0;
    int evaluated = 0;
};
Counts gCounts;

void countCreate(Node*) { ++gCounts.created; }
void countCopy(Node*, const Node*) { ++gCounts.copied; }
void countRelease(Node*) { ++gCounts.released; }
void countStart(Node*) { ++gCounts.started; }
void countEvaluate(Node*) { ++gCounts.evaluated; }
bool markedCaption(const Node*, std::string& out) {
    out = "own";
    return true;
}
std::uint8_t questionLabel(int) { return '?'; }

// Gives `typeName` a record for the length of a test and puts the old one
// back afterwards (the records outlive a test's reset).
class OwnRecord {
public:
    OwnRecord(const char* typeName, const BlockBehavior& record)
        : name_(typeName), saved_(blockBehavior(findBlockType(typeName))) {
        EXPECT_TRUE(registerBlockBehavior(typeName, record));
    }
    ~OwnRecord() { registerBlockBehavior(name_, saved_); }

private:
    const char* name_;
    BlockBehavior saved_;
};

class BlockBehaviorTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        gCounts = {};
    }
};

constexpr BlockBehavior kCountingSin{
    .evaluate = countEvaluate,
    .run = {.runStart = countStart},
    .extension = {.create = countCreate, .release = countRelease, .copy = countCopy, .caption = markedCaption},
    .connectors = {.ownConnectorRules = true, .inputLimit = 3, .inputMinimum = 1, .inputLabel = questionLabel},
};

TEST_F(BlockBehaviorTest, ARecordServesItsOwnTypeOnlyNotTheOthersOfItsKind) {
    const OwnRecord own("sin", kCountingSin);
    Node* sin = make("sin");
    Node* cos = make("cos");   // the same kind, no record of its own
    ASSERT_EQ(sin->kind, cos->kind);
    EXPECT_EQ(gCounts.created, 1);
    EXPECT_EQ(caption(sin), "own");
    EXPECT_NE(caption(cos), "own");
    EXPECT_EQ(sin->blockType->evaluate, &countEvaluate);
    EXPECT_NE(cos->blockType->evaluate, &countEvaluate);

    runStartBlock(sin);
    runStartBlock(cos);
    EXPECT_EQ(gCounts.started, 1);

    // Connector rules: labels on new inputs, at most three inputs.
    EXPECT_TRUE(addInputConnector(sin));
    EXPECT_TRUE(addInputConnector(sin));
    EXPECT_FALSE(addInputConnector(sin));
    EXPECT_EQ(in(sin, 3)->label, '?');
    EXPECT_FALSE(addInputConnector(cos));
    EXPECT_EQ(inputCountRange(sin->blockType).most, 3);

    Node* copy = cloneBlock(sin);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(gCounts.copied, 1);
    deleteBlock(copy, false);
    deleteBlock(cos, false);
    EXPECT_EQ(gCounts.released, 1);
}

TEST_F(BlockBehaviorTest, KeepingFileDataForOneTypeLeavesTheOtherTypesOfItsKindTheirHooks) {
    const OwnRecord own("sin", kCountingSin);
    Node* cos = make("cos");
    Node* sin = make("sin");
    const BlockBehavior cosRecord = blockBehavior(cos->blockType);
    const std::size_t kept = blockFileExtrasCount();
    blockFileExtras(cos).records.push_back("X=1");
    EXPECT_EQ(caption(sin), "own");
    Node* copy = cloneBlock(sin);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(gCounts.copied, 1);
    deleteBlock(copy, false);
    EXPECT_EQ(gCounts.released, 1);
    // Destroying cos drops what was kept for it, also after its type was
    // registered again.
    const OwnRecord again("cos", cosRecord);
    deleteBlock(cos, false);
    EXPECT_EQ(blockFileExtrasCount(), kept);
}

TEST_F(BlockBehaviorTest, KindWideHooksReachEveryTypeOfTheKindAndTheStripChart) {
    const KindHooks* before = kindHooks(kKindPlot);
    const KindHooks saved = before ? *before : KindHooks{};
    KindHooks counting = saved;
    counting.caption = markedCaption;
    setKindHooks(kKindPlot, counting);
    Node* plot = make("plot");
    Node* strip = make("stripChart");
    ASSERT_EQ(strip->kind, kKindPlot);
    EXPECT_EQ(caption(plot), "own");
    EXPECT_EQ(caption(strip), "own");
    EXPECT_EQ(&behaviorOf(strip), &blockBehavior(findBlockType("stripChart")));
    setKindHooks(kKindPlot, saved);
    EXPECT_NE(caption(strip), "own");
}

TEST_F(BlockBehaviorTest, SetEvaluateAndTheRecordAgree) {
    const BlockType* gain = findBlockType("gain");
    const EvaluateFn original = gain->evaluate;
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(blockBehavior(gain).evaluate, original);
    ASSERT_TRUE(setEvaluate("gain", countEvaluate));
    EXPECT_EQ(blockBehavior(gain).evaluate, &countEvaluate);
    ASSERT_TRUE(setEvaluate("gain", original));
    EXPECT_FALSE(registerBlockBehavior("noSuchType", kCountingSin));
    EXPECT_FALSE(registerBlockBehavior("Boolean", kCountingSin));   // a group title
}

TEST_F(BlockBehaviorTest, BlocksWhoseEntryIsNotBuiltInAreServedByTheirKind) {
    // An add-on entry makes kind 65 blocks: they share userFunction's record.
    BlockType addonEntry{"lib.fn", 1, 1, 0, nullptr, nullptr, kKindAddonEntry, nullptr, 1};
    Node block{};
    block.blockType = &addonEntry;
    block.kind = kKindUserFunction;
    EXPECT_EQ(&behaviorOf(&block), &blockBehavior(findBlockType("userFunction")));
    EXPECT_EQ(&blockBehavior(&addonEntry), &blockBehavior(findBlockType("userFunction")));
    // A block read as an unavailable custom type keeps its entry but not its
    // kind.
    Node unavailable{};
    unavailable.blockType = findBlockType("gain");
    unavailable.kind = kKindUnavailable;
    EXPECT_EQ(&behaviorOf(&unavailable), &kindBehavior(kKindUnavailable));
    EXPECT_NE(&behaviorOf(&unavailable), &blockBehavior(findBlockType("gain")));
}

}  // namespace
}  // namespace dvx::test
