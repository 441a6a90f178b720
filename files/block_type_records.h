// Block-type records: the records that follow a block's text record.
//
// A block's type reads and writes its own records through the family its
// behaviour record names (files/block_record_families.h): compound Ms, Mb,
// MB; comment C; data file d*; transfer function and state space X*;
// real-time R*; DDE DD*; neural net UP, Up, Ul; a bound DLL block's DP and
// DL; plot p* and meter T*. A record no family takes is kept verbatim with
// the block (unknown_records.h) and written back unchanged, in the order
// read, after the family's own.
#pragma once

namespace dvx {

// A comment's text record "C=": at most this many characters.
constexpr int kCommentTextCapacity = 7999;

class FileLexer;
class FileSink;
struct Node;

// Moves to just after the end of the record's line; quoted texts on the
// way may span lines.
void skipRestOfBlockTypeRecord(FileLexer& lex);

// Writes the block-type records of `block` (after its text record).
void writeBlockTypeRecords(FileSink& out, const Node* block);

}  // namespace dvx
