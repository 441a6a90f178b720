// The families of block-type records: what a type keeps in the diagram file
// beyond its common block record, read and written by the module that owns
// the record. A type's behaviour record names its family
// (BlockBehavior::file, model/catalogue/block_presentation.h); each family
// registers its reader and writer here under that key from its own file.
// The diagram reader and writer ask the block's record for its family and
// keep what no family reads verbatim with the block (unknown_records.h).
#pragma once

namespace dvx {

class FileSink;
struct LoadState;
struct Node;

struct BlockRecordFamily {
    // One block-type record of `block` whose first two characters (`first`,
    // `second`) were read and form a key the reader knows: true when the
    // family took it (up to the end of its line); false leaves the record
    // to be kept verbatim.
    bool (*read)(LoadState& s, Node* block, int first, int second) = nullptr;
    // Writes the family's records of `block` after its text record. True
    // when what it wrote replaces the kept records whose two-letter keys
    // `supersedes` lists ("DLDP": the DL and DP records).
    bool (*write)(FileSink& out, const Node* block) = nullptr;
    const char* supersedes = nullptr;
};

// Registers `family` under `key` (a later registration replaces it).
void registerBlockRecordFamily(const char* key, const BlockRecordFamily& family);
// True when a family is registered under `key` (kNoFileRecords counts as
// one: the family of the types without records of their own).
bool hasBlockRecordFamily(const char* key);
// The family of `block`'s type; an empty one for a type without records.
const BlockRecordFamily& recordFamilyOf(const Node* block);

// The family registrations (called once, on the first look-up), one per
// file that owns a family.
void registerCompoundRecordFamily();      // Ms, Mb, MB
void registerCommentRecordFamily();       // C
void registerDataFileRecordFamily();      // d*
void registerLinearSystemRecordFamily();  // X*
void registerRealTimeRecordFamily();      // R*
void registerDdeRecordFamily();           // DD*
void registerNeuralNetRecordFamily();     // UP, Up, Ul
void registerDllRecordFamily();           // DP, DL of a bound DLL block
void registerDisplayRecordFamily();       // p*, T*

}  // namespace dvx
