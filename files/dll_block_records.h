// The records of a DLL block's parameter block (userFunction blocks and
// add-on blocks), written after its text record when the library answers
// the layout event:
//
//   DP=<bytes>                 size of the parameter block (when not 0);
//                              the reader ignores it (the library gives the
//                              size again when the text record binds it)
//   DL<letter>[<count>]=       one per element of the layout text, then the
//   <value>\n ...              element's values, each followed by a line end
//
// Layout text: type letters, each optionally followed by "[n]" (default 1):
//
//   letter  values written                     bytes of the parameter block
//   F       n reals                            8 each (double)
//   f       n reals                            4 each (float)
//   I       n integers                         4 each
//   i       n integers                         2 each
//   c       one quoted text of at most n chars n (a character array)
//   s       one quoted text, capacity 64       a pointer to a text buffer
//                                              owned by the library
//
// Reals are written with as many digits as give the same number back
// ("%.17g" for doubles, "%.9g" for floats), so saving never changes a
// parameter. The reader stores each element at the parameter cursor, set
// by the block's text record to the start of the bound parameter block, and
// advances it; nothing is stored past the block's end, and a record is
// stored only where the library's layout has an element of the same letter
// and count (a library without a layout takes none: its block never wrote
// any). A "c" element stores
// at most n characters and a NUL only when fewer were given; an "s" element
// copies at most 63 characters and a NUL into the library's text buffer:
// the address the library left at the cursor when the block was bound,
// taken only where the library's own layout has an "s" element there (the
// file cannot make the reader write through an address it supplied).
#pragma once

#include <cstddef>
#include <string>

namespace dvx {

class FileSink;
struct LoadState;
struct Node;
struct DllParamArea;

// One element of a layout text.
struct DllLayoutElement {
    char letter = 0;
    int count = 1;
};

// Bytes of one element in the parameter block (0 for an unknown letter).
std::size_t dllElementBytes(const DllLayoutElement& e);

// Parses the next element of `layout` from `pos`; false at the end (or at
// a character that is not a layout letter, which ends the text).
bool nextDllLayoutElement(const char* layout, std::size_t& pos, DllLayoutElement& out);

// Writes the value list of a bound DLL block ("(v,...)", nothing when it
// has no values).
void writeDllValues(FileSink& out, const DllParamArea& area);

// Writes DP and the DL records of a bound DLL block with a layout.
void writeDllLayoutRecords(FileSink& out, const DllParamArea& area);

// Reads one DL record (entered after "DL") into the parameter block at the
// load's cursor.
void readDllLayoutRecord(LoadState& s);

}  // namespace dvx
