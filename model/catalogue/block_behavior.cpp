// The one table of block behaviour records: one per built-in catalogue
// entry, and a type-less one per kind that no built-in type carries.
#include "model/catalogue/block_behavior.h"

#include <cstring>

#include "model/catalogue/block_params.h"
#include "model/catalogue/catalogue_tables.h"
#include "model/node.h"

namespace dvx {
namespace {

constexpr int kVectorBase = kMainCatalogueSize;
constexpr int kCompoundIndex = kVectorBase + kVectorCatalogueSize;
constexpr int kBuiltInCount = kCompoundIndex + 1;
constexpr int kKindCount = 256;

struct BehaviorTable {
    BlockBehavior builtIn[kBuiltInCount];
    BlockBehavior typeless[kKindCount];
    // Per built-in entry: the routine its record was registered with.
    EvaluateFn registered[kBuiltInCount];
    // Per built-in entry: the kind its blocks carry, or -1 for entries no
    // block is made from (control entries, group titles).
    int carried[kBuiltInCount];
    // Per kind: the built-in entry whose record serves blocks of that kind
    // without a matching entry, or -1.
    int representative[kKindCount];
};

int builtInIndex(const BlockType* type) {
    if (type >= gMainCatalogue && type < gMainCatalogue + kMainCatalogueSize)
        return static_cast<int>(type - gMainCatalogue);
    if (type >= gVectorCatalogue && type < gVectorCatalogue + kVectorCatalogueSize)
        return kVectorBase + static_cast<int>(type - gVectorCatalogue);
    if (type == &gCompoundType) return kCompoundIndex;
    return -1;
}

const BlockType* builtInType(int index) {
    if (index < kVectorBase) return &gMainCatalogue[index];
    if (index < kCompoundIndex) return &gVectorCatalogue[index - kVectorBase];
    return &gCompoundType;
}

int kindCarriedBy(int index) {
    const BlockType* type = builtInType(index);
    if (!isCreatableType(type)) return -1;
    return blockKindForType(*type);
}

BehaviorTable& table() {
    static BehaviorTable t = [] {
        BehaviorTable built;
        for (int& r : built.representative) r = -1;
        for (EvaluateFn& r : built.registered) r = nullptr;
        for (int i = kBuiltInCount - 1; i >= 0; --i) {
            // Entries whose routine the table itself names (the types that
            // evaluate nothing) start with it in their record.
            built.builtIn[i].evaluate = builtInType(i)->evaluate;
            const int kind = kindCarriedBy(i);
            built.carried[i] = kind;
            if (kind >= 0 && kind < kKindCount) built.representative[kind] = i;
        }
        return built;
    }();
    return t;
}

int carriedKind(int index) { return table().carried[index]; }

BlockBehavior& recordOfKind(int kind) {
    BehaviorTable& t = table();
    const int k = kind & 0xFF;
    const int index = t.representative[k];
    return index >= 0 ? t.builtIn[index] : t.typeless[k];
}

}  // namespace

bool registerBlockBehavior(const char* typeName, const BlockBehavior& behavior) {
    if (typeName && std::strcmp(typeName, gCompoundType.name) == 0) {
        gCompoundType.evaluate = behavior.evaluate;
        table().builtIn[kCompoundIndex] = behavior;
        table().registered[kCompoundIndex] = behavior.evaluate;
        return true;
    }
    if (!setEvaluate(typeName, behavior.evaluate)) return false;
    const int index = builtInIndex(builtInTypeNamed(typeName));
    if (index < 0) return false;
    table().builtIn[index] = behavior;
    table().registered[index] = behavior.evaluate;
    return true;
}

const BlockBehavior& blockBehavior(const BlockType* type) {
    const int index = builtInIndex(type);
    if (index >= 0) return table().builtIn[index];
    return recordOfKind(type ? static_cast<int>(blockKindForType(*type)) : static_cast<int>(kKindUnavailable));
}

const BlockBehavior& behaviorOf(const Node* block) {
    const int index = builtInIndex(block->blockType);
    if (index >= 0 && carriedKind(index) == block->kind) return table().builtIn[index];
    return recordOfKind(block->kind);
}

const BlockBehavior& kindBehavior(int kind) { return recordOfKind(kind); }

void forEachBehaviorOfKind(int kind, const std::function<void(BlockBehavior&)>& fill) {
    BehaviorTable& t = table();
    if (kind < 0 || kind >= kKindCount) return;
    if (t.representative[kind] < 0) {
        fill(t.typeless[kind]);
        return;
    }
    for (int i = 0; i < kBuiltInCount; ++i)
        if (carriedKind(i) == kind) fill(t.builtIn[i]);
}

void forEachBehavior(const std::function<void(BlockBehavior&)>& fill) {
    BehaviorTable& t = table();
    for (BlockBehavior& b : t.builtIn) fill(b);
    for (BlockBehavior& b : t.typeless) fill(b);
}

ViewRoutine runViewFor(const Node* block, EvaluateFn current) {
    const int index = block ? builtInIndex(block->blockType) : -1;
    if (index < 0 || carriedKind(index) != block->kind || current == nullptr) return nullptr;
    const BehaviorTable& t = table();
    return t.registered[index] == current ? t.builtIn[index].runView : nullptr;
}

void noteEvaluate(const BlockType* type, EvaluateFn fn) {
    const int index = builtInIndex(type);
    if (index >= 0) table().builtIn[index].evaluate = fn;
}

}  // namespace dvx
