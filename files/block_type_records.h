// Block-type records: the records that follow a block's text record.
//
// Compound blocks: "Ms" (scroll state of the compound's own level, rescaled
// like pixels), "Mb" (the compound shows the picture named by its text) and
// "MB" (four int16 of the picture) are read into the model and written from
// it. Data file (d*), plot (p*) and meter (T*) records are read and written
// by their modules. Every other block-type record (comment C, transfer
// function and state space X*, real-time R*, neural net
// UP/Up/Ul, DLL DP/DL, DDE DD*) belongs to a kind whose module keeps its
// own record; until that module reads and writes it, the record is kept
// verbatim with the block (unknown_records.h) and written back unchanged,
// in the order read.
#pragma once

namespace dvx {

// A comment's text record "C=": at most this many characters.
constexpr int kCommentTextCapacity = 7999;

class FileSink;
struct Node;

// Writes the block-type records of `block` (after its text record).
void writeBlockTypeRecords(FileSink& out, const Node* block);

}  // namespace dvx
