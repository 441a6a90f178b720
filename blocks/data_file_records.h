// The diagram file records of the import, export and map blocks (the
// block-type records that start with "d"), read into and written from the
// block's data file record:
//
//   dc=%ld   export: maximum data points (a negative value reads as 1024)
//   dF=%ld   export with periodic flush: flush interval (sets the flag)
//   dp=%d    export, when not 0: digits of precision
//   da       export with append to file
//   dh       export with the header suppressed
//   dt=%d    time column used: its number (sets the time-column flag)
//   df=m     the 2-D flag (map); in files before version 0.8 "df=" with a
//            quoted text sets the block's text (the file name)
//   di=%.14g no df record written and the interval is not 0
#pragma once

namespace dvx {

class FileLexer;
class FileSink;
struct Node;

// Reads one record whose "d" and second character `second` were consumed,
// through the end of its line. False, with nothing consumed, when `block`
// is not a data file block (the caller then keeps the record as it is).
bool readDataFileRecord(FileLexer& lex, Node* block, int second, double fileVersion);

// Writes the block's records in the order above; nothing for other blocks.
void writeDataFileRecords(FileSink& out, const Node* block);

}  // namespace dvx
