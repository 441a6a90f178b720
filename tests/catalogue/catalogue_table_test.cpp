// The main table, vector table and compound entry: layout, lookup by name
// and by command, kinds, parameters and descriptions.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "app/core_startup.h"
#include "model/catalogue/addon_area.h"
#include "model/catalogue/blocks_menu.h"
#include "model/catalogue/catalogue.h"

namespace dvx {
namespace {

// These tests build no Blocks menu, since lookup by name and by command works on the tables
// without it. The reset matters because a vector menu left by another test would change what
// findBlockType finds.
class CatalogueTable : public ::testing::Test {
protected:
    void SetUp() override { resetCoreForTests(); }
    void TearDown() override { resetCoreForTests(); }
};

// Each open-group entry stands directly before its title: 0 before "Annotation" at 1, 111 before
// "DDE" at 112. Inserting an entry shifts these positions and also the command number of
// everything behind it, since a command is 700 plus the position.
const std::set<int> kOpenGroupPositions = {0, 9, 20, 32, 37, 41, 54, 60, 64, 68, 78, 90, 95, 111};
// These entries end a group without opening the next. Behind 116 come userFunction and neuralNet,
// which for that reason sit at the top level of the menu.
const std::set<int> kBackToMenuPositions = {94, 116};
const std::set<int> kEndPositions = {119, 120};

struct TitleCase {
    int pos;
    const char* title;
};
// Titles in table order: the first thirteen are alphabetical and "DDE" comes last, so the menu has
// to do its own sorting.
const TitleCase kTitles[] = {
    {1, "Annotation"},       {10, "Arithmetic"},       {21, "Boolean"},
    {33, "Integration"},     {38, "Linear System"},    {42, "Nonlinear"},
    {55, "Optimization"},    {61, "Random Generator"}, {65, "Real Time"},
    {69, "Signal Consumer"}, {79, "Signal Producer"},  {91, "Time Delay"},
    {96, "Transcendental"},  {112, "DDE"},
};

// A null name makes an entry a control entry, and the kind then tells which one: open a group,
// back to the menu (0xFFFF) or end (0). The three sets together give 14 + 2 + 2 = 18.
TEST_F(CatalogueTable, ControlEntriesSitWhereTheMenuNeedsThem) {
    const BlockType* table = mainCatalogue();
    int controls = 0;
    for (int pos = 0; pos < kMainCatalogueSize; ++pos) {
        const BlockType& e = table[pos];
        SCOPED_TRACE(pos);
        if (kOpenGroupPositions.count(pos)) {
            EXPECT_EQ(e.name, nullptr);
            EXPECT_EQ(e.kind, kKindOpenGroup);
        } else if (kBackToMenuPositions.count(pos)) {
            EXPECT_EQ(e.name, nullptr);
            EXPECT_EQ(e.kind, 0xFFFF);
        } else if (kEndPositions.count(pos)) {
            EXPECT_EQ(e.name, nullptr);
            EXPECT_EQ(e.kind, 0);
        } else {
            EXPECT_NE(e.name, nullptr);
        }
        if (e.name == nullptr) {
            ++controls;
            EXPECT_TRUE(isControlEntry(&e));
            EXPECT_FALSE(isCreatableType(&e));
        }
    }
    EXPECT_EQ(controls, 18);
}

TEST_F(CatalogueTable, GroupTitlesAreNamedKind16AndNeverFoundByName) {
    for (const TitleCase& c : kTitles) {
        SCOPED_TRACE(c.title);
        const BlockType& e = mainCatalogue()[c.pos];
        ASSERT_NE(e.name, nullptr);
        EXPECT_STREQ(e.name, c.title);
        // The wireLabel block has kind 16 too, so the kind alone cannot tell a title from a block.
        EXPECT_EQ(e.kind, 16);
        EXPECT_EQ(e.evaluate, nullptr);
        EXPECT_EQ(e.description, nullptr);
        EXPECT_TRUE(isGroupTitle(&e));
        EXPECT_FALSE(isCreatableType(&e));
        // For "DDE" the lookup returns a block, so here only the title itself is ruled out. The
        // loop below asks for null with the other titles.
        const BlockType* found = findBlockType(c.title);
        EXPECT_NE(found, &e);
    }
    // Only "DDE" is also a block name.
    for (const TitleCase& c : kTitles) {
        if (std::strcmp(c.title, "DDE") != 0) {
            EXPECT_EQ(findBlockType(c.title), nullptr) << c.title;
        }
    }
}

TEST_F(CatalogueTable, EveryBlockIsFoundByNameAndByItsCommand) {
    int blocks = 0;
    for (int pos = 0; pos < kMainCatalogueSize; ++pos) {
        const BlockType* e = &mainCatalogue()[pos];
        // Position 119 still resolves, to an end entry, but 120 gives null: its number, 820, is
        // the first one left for appended types.
        EXPECT_EQ(typeForCommand(kFirstBlockCommand + pos), pos < 120 ? e : nullptr) << pos;
        if (!isCreatableType(e)) continue;
        ++blocks;
        EXPECT_EQ(findBlockType(e->name), e) << e->name;
        EXPECT_EQ(mainCataloguePosition(e), pos);
        EXPECT_EQ(e->addonIndex, 0);
        // This holds in one direction only: "button" has a parameter count of 1 and still no
        // paramDefs, so code has to test the pointer as well as the count.
        if (e->paramCount == 0) {
            EXPECT_EQ(e->paramDefs, nullptr) << e->name;
        }
    }
    // The 121 positions less 18 control entries and 14 titles leave 89 blocks.
    EXPECT_EQ(blocks, 89);
}

// The lookup has to pass over entries whose name is null, and neither an empty nor a null argument
// may match one of them. A different case or a trailing blank is enough to miss.
TEST_F(CatalogueTable, NamesAreExactAndCaseSensitive) {
    EXPECT_EQ(findBlockType("Gain"), nullptr);
    EXPECT_EQ(findBlockType("gain "), nullptr);
    EXPECT_EQ(findBlockType("uniform"), nullptr);   // menu text only
    EXPECT_EQ(findBlockType(""), nullptr);
    EXPECT_EQ(findBlockType(nullptr), nullptr);
    EXPECT_EQ(findBlockType("userFunction"), &mainCatalogue()[117]);
}

// The title at 112 comes before the block at 115 with the same name. A search that stopped at the
// first equal name would return an entry that cannot be created.
TEST_F(CatalogueTable, DdeFindsTheBlockNotTheGroupTitle) {
    const BlockType* dde = findBlockType("DDE");
    ASSERT_NE(dde, nullptr);
    EXPECT_EQ(dde->kind, 67);
    EXPECT_EQ(mainCataloguePosition(dde), 115);
}

// Compound is found by name but lies outside the main table, so its position is -1. Adding that to
// 700 would give 699, which belongs to no type, so -1 has to be checked before a command is
// formed.
TEST_F(CatalogueTable, CompoundEntry) {
    const BlockType& compound = compoundBlockType();
    EXPECT_EQ(findBlockType("Compound"), &compound);
    EXPECT_EQ(compound.kind, 12);
    EXPECT_EQ(compound.inputCount, 0);
    EXPECT_EQ(compound.outputCount, 0);
    EXPECT_EQ(compound.paramCount, 0);
    EXPECT_EQ(compound.evaluate, nullptr);
    EXPECT_EQ(compound.description, nullptr);
    EXPECT_EQ(mainCataloguePosition(&compound), -1);
}

// Expected kind and connector counts of one type. Kinds are not unique: atan2, bessel, stop and
// realTime all have 55 but differ in their connectors, so a type is identified by its name.
struct KindCase {
    const char* name;
    int kind;
    int inputs;
    int outputs;
};
// Connector counts belong to the type, not to the kind: "not" and "xor" are both 13 but have one
// input and two.
const KindCase kKindCases[] = {
    {"plot", 1, 4, 0},            {"stripChart", 2, 4, 0},     {"import", 3, 0, 3},
    {"export", 4, 3, 0},          {"integrator", 5, 1, 1},     {"limitedIntegrator", 6, 3, 1},
    {"resetIntegrator", 7, 3, 1}, {"unknown", 8, 1, 1},        {"parameterUnknown", 9, 1, 1},
    {"constraint", 10, 1, 0},     {"cost", 11, 1, 0},          {"not", 13, 1, 1},
    {"xor", 13, 2, 1},            {"!=", 14, 2, 1},            {"<=", 14, 2, 1},
    {"comment", 15, 0, 0},        {"wireLabel", 16, 0, 0},     {"wirePositioner", 17, 1, 1},
    {"unitDelay", 18, 2, 1},      {"timeDelay", 19, 2, 1},     {"sampleHold", 20, 2, 1},
    {"merge", 21, 3, 1},          {"tanh", 22, 1, 1},          {"-X", 23, 1, 1},
    {"1/X", 24, 1, 1},            {"ramp", 26, 0, 1},          {"parabola", 29, 0, 1},
    {"noise", 30, 0, 1},          {"gaussian", 31, 0, 1},      {"pulseTrain", 32, 0, 1},
    {"relay", 36, 1, 1},          {"summingJunction", 37, 2, 1}, {"display", 39, 1, 0},
    {"light", 40, 1, 0},          {"rt-DataIn", 42, 0, 1},     {"rt-DataOut", 43, 1, 0},
    {"/", 46, 2, 1},              {"map", 47, 1, 1},           {"button", 48, 0, 1},
    {"const", 51, 0, 1},          {"gain", 52, 1, 1},          {"*", 53, 2, 1},
    {"pow", 54, 1, 1},            {"atan2", 55, 2, 1},         {"bessel", 55, 1, 1},
    {"stop", 55, 1, 0},           {"realTime", 55, 0, 1},      {"min", 56, 2, 1},
    {"max", 57, 2, 1},            {"date", 58, 0, 0},          {"variable", 60, 1, 1},
    {"crossDetect", 61, 1, 1},    {"neuralNet", 62, 0, 0},     {"slider", 63, 0, 1},
    {"meter", 64, 1, 0},          {"userFunction", 65, 1, 1},  {"DDEreceive", 68, 0, 1},
    {"DDEsend", 69, 1, 0},        {"vecToScalar", 70, 1, 3},   {"scalarToVec", 71, 3, 1},
    {"transferFunction", 72, 1, 1}, {"stateSpace", 73, 1, 1},
};

TEST_F(CatalogueTable, KindsAndConnectorCounts) {
    for (const KindCase& c : kKindCases) {
        const BlockType* e = findBlockType(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->kind, c.kind) << c.name;
        EXPECT_EQ(e->inputCount, c.inputs) << c.name;
        EXPECT_EQ(e->outputCount, c.outputs) << c.name;
    }
}

// Giving one of these types a kind of its own, or adding another plain type, changes the count.
TEST_F(CatalogueTable, EighteenTypesHaveNoSpecialKind) {
    int plain = 0;
    for (int pos = 0; pos < kMainCatalogueSize; ++pos) {
        if (isCreatableType(&mainCatalogue()[pos]) && mainCatalogue()[pos].kind == kKindPlain) ++plain;
    }
    EXPECT_EQ(plain, 18);
}

// One parameter of one type. The count is the type's full number of parameters and is repeated in
// each of its rows.
struct ParamCase {
    const char* name;
    int count;
    int index;
    const char* label;
    double value;
};
// The order of bounds differs between types: limit has the lower one first, at index 0, while
// slider has the upper at 1 and the lower at 2. Code that reads parameters by index depends on
// this order.
const ParamCase kParamCases[] = {
    {"gain", 1, 0, "Gain", 1},
    {"pow", 1, 0, "Exponent", 2},
    {"integrator", 2, 1, "ID", 0},
    {"limitedIntegrator", 2, 0, "Initial Condition", 0},
    {"deadband", 1, 0, "Dead Band", 0.2},
    {"limit", 2, 0, "Lower Bound", -100},
    {"limit", 2, 1, "Upper Bound", 100},
    {"quantize", 1, 0, "Resolution", 0.05},
    {"unknown", 1, 0, "ID", 0},
    {"parameterUnknown", 2, 0, "ID", 0},
    {"parameterUnknown", 2, 1, "", 0},
    {"noise", 1, 0, "Time Delay(sec)", 0},
    {"gaussian", 2, 1, "Standard Deviation", 1},
    {"light", 3, 2, "Upper Bound", 1},
    {"button", 1, 0, "", 0},
    {"pulseTrain", 2, 1, "Time Between Pulses", 0.01},
    {"sinusoid", 3, 1, "Frequency (rad/sec)", 1},
    {"slider", 3, 1, "Upper Bound", 100},
    {"slider", 3, 2, "Lower Bound", -100},
    {"timeDelay", 2, 1, "Max Buffer Size", 128},
    {"bessel", 1, 0, "Order", 0},
    {"display", 1, 0, "Value", 1},
    {"abs", 0, 0, "", 0},
};

TEST_F(CatalogueTable, ParameterLabelsAndDefaults) {
    for (const ParamCase& c : kParamCases) {
        SCOPED_TRACE(std::string(c.name) + " #" + std::to_string(c.index));
        const BlockType* e = findBlockType(c.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->paramCount, c.count);
        EXPECT_STREQ(paramLabel(*e, c.index), c.label);
        EXPECT_DOUBLE_EQ(paramDefault(*e, c.index), c.value);
    }
    // The "button" row above passes through this null pointer: paramLabel then gives "" and
    // paramDefault gives 0.
    EXPECT_EQ(findBlockType("button")->paramDefs, nullptr);
    // An index past the count or below zero gets the same fallback values, "" and 0.
    EXPECT_STREQ(paramLabel(*findBlockType("gain"), 5), "");
    EXPECT_EQ(paramDefault(*findBlockType("gain"), -1), 0.0);
}

struct DescriptionCase {
    const char* name;
    const char* description;
};
// Blanks are part of the expected text: the "/" description has two between "of" and "the", and
// the timeDelay one ends with a blank. Tidying them on one side only would fail the comparison.
const DescriptionCase kDescriptionCases[] = {
    {"comment", "Creates an expandable block for text entry"},
    {"/", "Produces the quotient of  the inputs"},
    {"<", "Equals 1 when  input L is < input R; otherwise 0"},
    {"<=", "Equals 1 when input L is <=  input R; otherwise 0"},
    {"timeDelay", "Continuous delay of input 2 for the time specified by input 1 "},
    {"cost", "Cost function for parameterUnknown blocks. Only use one per diagram."},
    {"plot", "Displays data in a plot. Use CTRL-left-mouse drag over plot area to zoom; "
             "CTRL-right-mouse on plot to zoom out"},
    {"noise", "Produces uniformly-distributed, random noise"},
    {"merge", "Produces input 2 when input B >= 1; otherwise produces input 3"},
    {"ramp", "Produces a ramp (useful for representing simulation time)"},
    {"stateSpace", "Numerically solves state and output equation for MIMO [AB;CD] system"},
    {"neuralNet", "Performs automatic learning and pattern recognition"},
};

TEST_F(CatalogueTable, DescriptionsKeepTheirExactText) {
    for (const DescriptionCase& c : kDescriptionCases) {
        const BlockType* e = findBlockType(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_STREQ(e->description, c.description) << c.name;
    }
    EXPECT_STREQ(statusTextForCommand(781), "Produces a constant value");
    // A title has a null description, yet the status text is an empty string and not null. Control
    // entries and unknown commands get the same.
    EXPECT_STREQ(statusTextForCommand(779), "");   // a group title
    EXPECT_STREQ(statusTextForCommand(700), "");   // a control entry
    EXPECT_STREQ(statusTextForCommand(5000), "");
}

// Lookup by name covers the vector table only once its menu has been added. The seventh entry has
// no name and closes the table, which leaves six types.
TEST_F(CatalogueTable, VectorTypesAreFoundOnlyWithTheVectorMenu) {
    EXPECT_EQ(findBlockType("vConst"), nullptr);
    ASSERT_EQ(vectorCatalogueSize(), 7);
    EXPECT_EQ(vectorCatalogue()[6].name, nullptr);
    ASSERT_TRUE(addVectorBlocksMenu());
    // Kinds do not follow the table order: vIntegrate at index 1 has 77 and crossProduct at index
    // 2 has 76, so a kind cannot be worked out from the index.
    const struct { const char* name; int kind; int in; } kVector[] = {
        {"vConst", 75, 0},   {"vIntegrate", 77, 2}, {"crossProduct", 76, 2},
        {"dotProduct", 78, 2}, {"Transpose", 80, 1}, {"Invert", 79, 1},
    };
    for (int i = 0; i < 6; ++i) {
        const BlockType* e = findBlockType(kVector[i].name);
        ASSERT_EQ(e, &vectorCatalogue()[i]) << kVector[i].name;
        EXPECT_EQ(e->kind, kVector[i].kind);
        EXPECT_EQ(e->inputCount, kVector[i].in);
        EXPECT_EQ(e->outputCount, 1);
        EXPECT_EQ(e->paramCount, 0);
        EXPECT_EQ(e->description, nullptr);
        EXPECT_NE(e->evaluate, nullptr);
    }
}

TEST_F(CatalogueTable, DoNothingRoutinesArePresetAndOthersAttachByName) {
    for (const char* name : {"comment", "date", "wireLabel", "wirePositioner", "scalarToVec",
                             "vecToScalar", "userFunction", "constraint", "cost"}) {
        EXPECT_EQ(findBlockType(name)->evaluate, &evaluateNothing) << name;
    }
    const BlockType* gain = findBlockType("gain");
    // setEvaluate changes the shared table entry, as the pointer already held shows, so the
    // earlier routine is kept here and put back at the end.
    EvaluateFn before = gain->evaluate;
    auto routine = [](Node*) {};
    EXPECT_TRUE(setEvaluate("gain", routine));
    EXPECT_EQ(gain->evaluate, static_cast<EvaluateFn>(routine));
    // setEvaluate reaches the vector table without the vector menu, whereas findBlockType does
    // not.
    EXPECT_TRUE(setEvaluate("Invert", routine));   // vector table, menu absent
    EXPECT_FALSE(setEvaluate("Boolean", routine)); // a group title
    EXPECT_FALSE(setEvaluate("noSuchType", routine));
    EXPECT_TRUE(setEvaluate("gain", before));
    // Leaves a routine that is not null, as the vector test expects of each vector type, whichever
    // test runs first.
    EXPECT_TRUE(setEvaluate("Invert", &evaluateNothing));
}

}  // namespace
}  // namespace dvx
