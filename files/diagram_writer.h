// Writing diagram files. The writer mirrors the reader (diagram_reader.h)
// record for record:
//
//   "; Dravex Block Diagram Format (DBDF)" and a notice comment
//   header records PV ... PM (header_records.h), in table order
//   for every block in id order:
//     N.id="type"(values)*XxY[*WxH][#in,out][<flags>]
//     n="text"                           when the block has a text
//     block-type records                 (block_type_records.h)
//   for every block in id order:
//     G.id=m,m,...,                      compounds
//     fid.k.o=v, then I.id.ok=...        compound outputs
//     fid.k.i=- / fid.k.i=v, I.id.ik=... inputs
//     I.id.i0=...                        control connector
//
// Line ends are CR LF. Reals are "%.14g" or "%g" as each record says, in
// the C locale. Texts follow the quoting rule of file_sink.h.
#pragma once

#include <string>

namespace dvx {

// The whole diagram as file bytes. A button's set value is made equal to
// its on state (1 or 0) first, as the block record carries that state.
// With `exactPositions` the blocks' places and sizes are written in pixels
// (the "@" form the reader takes), so that reading the text back puts every
// block exactly where it was, not on the grid cell it lies in.
std::string diagramFileText(bool exactPositions = false);

// Writes the whole diagram to `path` through a temporary file in the same
// directory that is flushed to disk before it replaces the old file, so
// that the old or the new file is always complete. On success the diagram
// is no longer modified; on failure a message names the file and the
// diagram stays modified. The modified flag is also kept when the write
// fails midway.
bool saveDiagram(const char* path);

}  // namespace dvx
