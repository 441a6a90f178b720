// The diagram file records of the transfer function and state space blocks
// (the block-type records that start with "X"), in the order written:
//
//   XD=%.14g     "Discrete" is on: dT (the reader also sets the discrete flag)
//   Xm           the system comes from the .mat or .m file named by the
//                block's text: the reader sets that flag and loads the file;
//                nothing more is written for the block
//   Xg=%.14g     no Xm: gain
//   Xn="..."     no Xm: numerator coefficients
//   Xd="..."     no Xm: denominator coefficients; after reading them the
//                reader builds the system's matrices
//   Xi="..."     no Xm: initial values
//
// A coefficient text holds every value formatted "%4.6g" without leading
// blanks and without the 0 of a leading "0.", each followed by one blank; an
// empty numerator or denominator is written as "1", an empty initial-value
// list as "0" (the zero state it stands for). At most 7999 characters are
// read. The numerator and denominator lose their leading zeros (only zeros:
// the single 0); initial values are kept as written. A text that is not a
// number stops its list with "Unknown number '%s'".
#pragma once

namespace dvx {

class FileLexer;
class FileSink;
struct Node;

// Reads one record whose "X" and second character `second` were consumed,
// through the end of its line. False, with nothing consumed, when `block`
// is not a linear system block (the caller then keeps the record as it is).
bool readLinearSystemRecord(FileLexer& lex, Node* block, int second);

// Writes the block's records in the order above; nothing for other blocks.
void writeLinearSystemRecords(FileSink& out, const Node* block);

}  // namespace dvx
