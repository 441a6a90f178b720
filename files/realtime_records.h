// The diagram file records of the real-time blocks rt-DataIn and rt-DataOut
// (the block-type records that start with "R"), read into and written from
// the block's 22-byte driver record (dravex_realtime.h), fields named by
// their byte offset:
//
//   Rc=%d,%d,%d,%d,%d,%d  always: 16-bit word at 6, 16-bit word at 4, byte
//                         at 3, signed byte at 1, byte at 2, 16-bit word at
//                         20. The reader takes the two words, then bytes 3
//                         and 1, byte 2 and the word at 20 each only while
//                         the previous field ended with ",".
//   Rf=%d                 byte 16, when not 0 (written with bit 2 set when
//                         bit 2 of byte 0 is set; the reader sets bit 2 of
//                         byte 0 when bit 2 of the value is set)
//   Ra=%d,%d,%d           bytes 17, 18, 19, when any is not 0
#pragma once

namespace dvx {

class FileLexer;
class FileSink;
struct Node;

// Reads one record whose "R" and second character were consumed, through
// the end of its line. False, with nothing consumed, when `block` has no
// driver record (the caller then keeps the record as it is).
bool readRealTimeRecord(FileLexer& lex, Node* block, int second);

// Writes the block's records in the order above; nothing for other blocks.
void writeRealTimeRecords(FileSink& out, const Node* block);

}  // namespace dvx
