// The diagram file records of the plot (strip charts included) and the
// meter, read into their records and written from them.
//
// Plot, written in this order (texts by the quoted-text rule):
//
//   key    written as             when                  meaning
//   pt     pt="..."               title not empty       title (179)
//   ps     ps="..."               subtitle not empty    subtitle (179)
//   px     px="..."               X label not empty     X label (179)
//   py     py="..."               Y label not empty     Y label (179)
//   pax    pax=%d                 always                X trace of XY mode
//   pl     pl=%d                  line style not 0      1 points, 2 discrete (low two bits read)
//   pf     pf=H / pf=S            always                grid lines hidden / shown
//   pW pw  pW=%g pw=%g            strip chart           total / displayed time width
//   pf     pf=x                   XY plot               XY mode
//   pf pb  pf=F pb= pbx= pbY= pbX= fixed bounds         Y, X, other Y, other X: upper,lower (%g)
//   pc     pc=%ld                 max points not 0      "Max Plotted Points"
//   pm     pm=%d                  marker count not 0    "Marker Count"
//   pf     pf=X / pf=Y            log X / log Y         logarithmic axes
//   po     po=%d                  over plot             over plot with this plot count
//   pb.    pb.%d=%g,%g            fixed bounds; i 0..3  trace bounds: upper, lower
//   pL.    pL.%d="..."            label not empty       trace label (63)
//
// The last two are interleaved: for each input its pb. then its pL. record.
//
// Meter: Tt=%d (style, 0 gauge, 1 bar), then per input i (0-based)
// Tw=%d,%g,%g,"label": index, lower, upper, axis label (64). An index of 8
// or more selects entry 0.
#pragma once

namespace dvx {

class FileLexer;
class FileSink;
struct Node;

// Reads one p or T record (its first two characters already read) into the
// block's record. Returns false when the block has no plot or meter record
// (the caller keeps the record as it stands).
bool readDisplayRecord(FileLexer& lex, Node* block, int first, int second);

// Writes the block's plot or meter records; nothing for other blocks.
void writeDisplayRecords(FileSink& out, const Node* block);

}  // namespace dvx
