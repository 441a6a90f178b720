// Type-driven defaults, the set/working parameter rule, the common
// run-start step and retyping of logic blocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "model/catalogue/block_params.h"
#include "model/catalogue/catalogue.h"
#include "support/scripted_host.h"

namespace dvx {
namespace {

// Checks the rules that derive a block's kind, output type, connector marks and parameters from
// its catalogue type, using nodes built outside the model. A type name leads to a catalogue entry,
// the entry to a kind, and most defaults follow from the kind. Parameters sit in one array of
// twice the parameter count, working values first and set values after them; for limit, indexes 0
// and 1 are working, 2 and 3 set. Dialog edits write both halves, and the common run start copies
// the set half over the working one.
const BlockType& type(const char* name) {
    const BlockType* t = findBlockType(name);
    EXPECT_NE(t, nullptr) << name;
    return *t;
}

// A block with parameter storage of its own, without the model.
struct TestBlock {
    // For a type without parameters node.params stays null, matching the null that
    // allocateBlockParams returns for such types.
    explicit TestBlock(const char* typeName) {
        const BlockType& t = type(typeName);
        node.blockType = &t;
        node.kind = blockKindForType(t);
        params.resize(2 * t.paramCount);
        if (t.paramCount) {
            fillParamDefaults(t, params.data());
            // The node points into this object's vector, so the vector must not be resized later,
            // and a copied TestBlock would still point at the original's storage.
            node.params = params.data();
        }
    }
    Node node{};
    std::vector<double> params;
};

TEST(TypeDefaults, KindOfANewBlock) {
    // The kinds are given as plain numbers, so renumbering them fails here even if the named
    // constants stay consistent.
    EXPECT_EQ(blockKindForType(type("stripChart")), 1);
    EXPECT_TRUE(typeMakesStripChart(type("stripChart")));
    EXPECT_FALSE(typeMakesStripChart(type("plot")));
    EXPECT_EQ(blockKindForType(type("gain")), 52);
    EXPECT_EQ(blockKindForType(compoundBlockType()), 12);
    EXPECT_FALSE(typeMakesAddonBlock(type("userFunction")));
}

TEST(TypeDefaults, OutputValueType) {
    const struct { const char* name; std::uint8_t sig; } cases[] = {
        {">", kSigInteger},          {"and", kSigInteger},   {"not", kSigInteger},
        {"pulseTrain", kSigInteger}, {"button", kSigInteger}, {"crossDetect", kSigInteger},
        {"import", kSigDataFile},    {"export", kSigDataFile}, {"map", kSigDataFile},
        {"gain", kSigDouble},        {"step", kSigDouble},   {"sign", kSigDouble},
        {"summingJunction", kSigDouble},
    };
    for (const auto& c : cases) {
        // The output type is looked up by kind alone, so types that share a kind, such as > and
        // <=, also share it. The sign block stays double although it yields only -1, 0 or 1.
        EXPECT_EQ(outputSigTypeForKind(blockKindForType(type(c.name))), c.sig) << c.name;
    }
}

TEST(TypeDefaults, SignalRecordKinds) {
    // These kinds have a record whatever the count is, while gain below needs a count above 1 and
    // a compound has none even with 4.
    for (int kind : {3, 4, 47, 60, 62, 65, 66, 67, 68, 69, 72, 73}) {
        EXPECT_TRUE(kindHasSignalRecord(kind, 1)) << kind;
        EXPECT_TRUE(kindHasSignalRecord(kind, 0)) << kind;
    }
    EXPECT_FALSE(kindHasSignalRecord(kKindGain, 1));
    EXPECT_TRUE(kindHasSignalRecord(kKindVecToScalar, 3));
    EXPECT_TRUE(kindHasSignalRecord(kKindGain, 2));
    EXPECT_FALSE(kindHasSignalRecord(kKindCompound, 4));
}

TEST(TypeDefaults, ConnectorMarks) {
    // Relies on the kinds from kKindVConst to kKindTranspose being numbered without a gap.
    for (int kind = kKindVConst; kind <= kKindTranspose; ++kind) {
        EXPECT_EQ(newConnectorMarks(kind, true, 1, 2), kWartVector) << kind;
        EXPECT_EQ(newConnectorMarks(kind, false, 1, 1), kWartVector) << kind;
    }
    EXPECT_EQ(newConnectorMarks(kKindVecToScalar, true, 1, 1), kWartVector);
    EXPECT_EQ(newConnectorMarks(kKindVecToScalar, false, 3, 3), kWartScalar);
    EXPECT_EQ(newConnectorMarks(kKindScalarToVec, true, 3, 3), kWartScalar);
    EXPECT_EQ(newConnectorMarks(kKindScalarToVec, false, 1, 1), kWartVector);
    // Only the last argument differs from the line above, and it turns the mark from vector to
    // scalar.
    EXPECT_EQ(newConnectorMarks(kKindScalarToVec, false, 1, 2), kWartScalar);
    EXPECT_EQ(newConnectorMarks(kKindCompound, true, 1, 1), 0);
    EXPECT_EQ(newConnectorMarks(kKindVariable, false, 1, 1), 0);
    EXPECT_EQ(newConnectorMarks(kKindWirePositioner, true, 1, 1), 0);
    EXPECT_EQ(newConnectorMarks(kKindGain, true, 1, 1), kWartScalar);
}

TEST(BlockParams, BothHalvesStartAtTheDefaults) {
    double* limit = allocateBlockParams(type("limit"));
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit[0], -100.0);
    EXPECT_EQ(limit[1], 100.0);
    EXPECT_EQ(limit[2], -100.0);
    EXPECT_EQ(limit[3], 100.0);
    // The caller owns the array and releases it with GFREE.
    GFREE(limit);

    double* button = allocateBlockParams(type("button"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button[0], 0.0);
    EXPECT_EQ(button[1], 0.0);
    GFREE(button);

    EXPECT_EQ(allocateBlockParams(type("abs")), nullptr);

    const BlockType* fromMenu = typeForCommand(781);
    ASSERT_NE(fromMenu, nullptr);
    TestBlock constant(fromMenu->name);
    EXPECT_EQ(constant.node.blockType->outputCount, 1);
    EXPECT_EQ(*workingParams(&constant.node), 1.0);
    EXPECT_EQ(*setParams(&constant.node), 1.0);
}

TEST(BlockParams, DialogStoresTheSetValueAndCopiesItToWorking) {
    TestBlock gain("gain");
    // A direct write reaches the working half only; the set half keeps the default until
    // storeSetValue replaces both.
    gain.params[0] = 7.0;   // evaluation changed the working value
    EXPECT_TRUE(storeSetValue(&gain.node, 0, 3.5));
    EXPECT_EQ(setParams(&gain.node)[0], 3.5);
    EXPECT_EQ(workingParams(&gain.node)[0], 3.5);
    // Indexes are checked against the parameter count, not the array length: gain's array has two
    // slots, but slot 1 is the set half of parameter 0.
    EXPECT_FALSE(storeSetValue(&gain.node, 1, 9.0));
    EXPECT_FALSE(storeSetValue(&gain.node, -1, 9.0));

    TestBlock plain("abs");
    EXPECT_EQ(workingParams(&plain.node), nullptr);
    EXPECT_EQ(setParams(&plain.node), nullptr);
    // With no parameter array the store is refused and nothing is written.
    EXPECT_FALSE(storeSetValue(&plain.node, 0, 1.0));
}

TEST(BlockParams, CommonRunStartResetsOutputsAndRestoresSetValues) {
    TestBlock limit("limit");
    // Indexes 0 and 1 are the working half, so the defaults at 2 and 3 remain as the source for
    // the restore.
    limit.params[0] = -1.0;   // working values drifted during a run
    limit.params[1] = 1.0;
    limit.node.out.type = kSigDouble;
    limit.node.out.v.d = 42.0;
    limit.node.aux.v.d = 3.0;
    commonRunStart(&limit.node);
    EXPECT_EQ(limit.node.out.v.d, 0.0);
    EXPECT_EQ(limit.node.out.type, kSigDouble);
    EXPECT_EQ(limit.node.aux.v.d, 0.0);
    EXPECT_EQ(limit.params[0], -100.0);
    EXPECT_EQ(limit.params[1], 100.0);
    EXPECT_EQ(limit.params[2], -100.0);
}

TEST(BlockParams, CommonRunStartClearsEverySignalRecordElement) {
    TestBlock split("vecToScalar");
    // SignalRecord already holds one element, so room for two more makes three.
    std::size_t size = sizeof(SignalRecord) + 2 * sizeof(SigElem);
    auto* record = static_cast<SignalRecord*>(std::calloc(1, size));
    record->elemCount = 3;
    for (int i = 0; i < 3; ++i) record->elems[i] = SigElem{kSigInteger, {.d = 5.0}};
    // The flag says that the output holds a record pointer. The run start must then clear the
    // elements and leave the pointer alone, which is checked after the loop.
    split.node.flags2 = kNodeHasSignalRecord;
    split.node.out.v.record = record;
    split.node.aux.v.d = 2.0;
    commonRunStart(&split.node);
    for (int i = 0; i < 3; ++i) {
        // Read as a double to cover the full width of the value, though the element is typed
        // integer: clearing just the integer part could leave 5.0 in place.
        EXPECT_EQ(record->elems[i].v.d, 0.0) << i;
        EXPECT_EQ(record->elems[i].type, kSigInteger) << i;
    }
    EXPECT_EQ(split.node.out.v.record, record);
    std::free(record);
}

TEST(BlockParams, WhichKindsUseTheCommonRunStart) {
    const int own[] = {1, 3, 4, 5, 6, 7, 8, 9, 18, 19, 20, 30, 39, 40, 42, 43, 47, 60, 62,
                       65, 67, 68, 69, 72, 73};
    for (int kind : own) EXPECT_FALSE(kindUsesCommonRunStart(kind)) << kind;
    for (int kind : {13, 14, 21, 26, 31, 32, 34, 51, 52, 55, 61, 63, 64}) {
        EXPECT_TRUE(kindUsesCommonRunStart(kind)) << kind;
    }
    // These three also appear in the common list above: their own preparation comes first and the
    // common step still follows.
    for (int kind : {32, 61, 64}) EXPECT_TRUE(kindPreparesBeforeCommonRunStart(kind)) << kind;
    EXPECT_FALSE(kindPreparesBeforeCommonRunStart(kKindGain));
}

TEST(Retyping, ComparisonBecomesAndKeepingItsConnectors) {
    TestBlock block(">");
    Wart in1{}, in2{};
    void* items[2] = {&in1, &in2};
    // The connectors and the item array live on the stack, so retyping must neither free nor
    // replace them; the pointer comparison below checks the latter.
    block.node.inputs = List{2, 2, items};
    // Clears counts left by earlier tests, so that exactly one redraw can be expected.
    test::testHost().clear();
    EXPECT_TRUE(retypeLogicBlock(&block.node, type("and")));
    EXPECT_EQ(block.node.kind, kKindLogic);
    EXPECT_EQ(block.node.blockType, &type("and"));
    EXPECT_EQ(block.node.inputs.curSize, 2);
    EXPECT_EQ(block.node.inputs.items, items);
    EXPECT_EQ(test::testHost().blockInvalidations, 1);

    // Retyping works in both directions between the logic and comparison kinds.
    EXPECT_TRUE(retypeLogicBlock(&block.node, type("<=")));
    EXPECT_EQ(block.node.kind, kKindComparison);
}

TEST(Retyping, NotAndNonLogicBlocksChangeNothing) {
    TestBlock block("xor");
    // The refusal happens before anything is changed, so type and kind still agree afterwards.
    EXPECT_FALSE(retypeLogicBlock(&block.node, type("not")));
    EXPECT_EQ(block.node.blockType, &type("xor"));
    EXPECT_EQ(block.node.kind, kKindLogic);

    TestBlock gain("gain");
    EXPECT_FALSE(isLogicBlock(&gain.node));
    EXPECT_FALSE(retypeLogicBlock(&gain.node, type("and")));
    EXPECT_EQ(gain.node.kind, kKindGain);

    // Both ends are checked: gain fails as the source, summingJunction as the target.
    EXPECT_FALSE(retypeLogicBlock(&block.node, type("summingJunction")));
    EXPECT_EQ(block.node.blockType, &type("xor"));
}

}  // namespace
}  // namespace dvx
