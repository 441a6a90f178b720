// The diagram file records of the exchange blocks (DDE, DDEreceive,
// DDEsend), read into and written from their link record, in this order:
//
//   DDt=%g,%g   always: the second time-out of the record (paramTimeout),
//               then the data time-out
//   DDs="..."   the "Server|Topic" text, when not empty (63 characters)
//   DDd="..."   the send item, when not empty; the reader derives the
//               item layout from it again
//   DDp="..."   the third item (paramInItem), when not empty
//   DDe="..."   the receive item, when not empty
//   DDq="..."   the fourth item (paramOutItem), when not empty
//   DDb="..."   the poked data text, when there is one (at most 180
//               characters are read)
//   DDm         the block has a picture: its file is the block's text
#pragma once

namespace dvx {

class FileLexer;
class FileSink;
struct Node;

// Reads one record whose "D" and "D" were consumed, through the end of its
// line. False, with nothing consumed, when `block` is no exchange block.
bool readDdeRecord(FileLexer& lex, Node* block);

void writeDdeRecords(FileSink& out, const Node* block);

}  // namespace dvx
