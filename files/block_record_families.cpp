/*
 * Maps family keys to record readers and writers in one table, filled on first use; registration
 * and look-up both pass through filledTable(), so a later registration can replace a built-in
 * family.
 */
#include "files/block_record_families.h"

#include <map>
#include <string>

#include "model/catalogue/block_behavior.h"
#include "model/node.h"

namespace dvx {
namespace {

struct FamilyTable {
    std::map<std::string, BlockRecordFamily> byKey;
    bool filled = false;
};

FamilyTable& familyTable() {
    static FamilyTable t;
    return t;
}

FamilyTable& filledTable() {
    FamilyTable& t = familyTable();
    if (!t.filled) {
        // Set before the calls below, because registerBlockRecordFamily() re-enters filledTable();
        // with the flag still clear, that would start the filling again without end.
        t.filled = true;
        t.byKey[kNoFileRecords] = BlockRecordFamily{};
        registerCompoundRecordFamily();
        registerCommentRecordFamily();
        registerDataFileRecordFamily();
        registerLinearSystemRecordFamily();
        registerRealTimeRecordFamily();
        registerDdeRecordFamily();
        registerNeuralNetRecordFamily();
        registerDllRecordFamily();
        registerDisplayRecordFamily();
    }
    return t;
}

const BlockRecordFamily kNoFamily{};

}  // namespace

void registerBlockRecordFamily(const char* key, const BlockRecordFamily& family) {
    filledTable().byKey[key] = family;
}

bool hasBlockRecordFamily(const char* key) { return key && filledTable().byKey.count(key) > 0; }

// A null block, a null family key and an unregistered key all give kNoFamily, whose read and write
// are null, so test them before calling.
const BlockRecordFamily& recordFamilyOf(const Node* block) {
    const char* key = block ? behaviorOf(block).file.family : nullptr;
    if (!key) return kNoFamily;
    const FamilyTable& t = filledTable();
    auto it = t.byKey.find(key);
    return it != t.byKey.end() ? it->second : kNoFamily;
}

}  // namespace dvx
