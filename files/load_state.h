// The state of one diagram load, shared by the record readers of files/.
// Nothing of it survives the load.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dravex.h"
#include "files/file_lexer.h"

namespace dvx {

struct Node;

constexpr double kNewestFileVersion = 1.5;
constexpr double kOnePassVersion = 0.72;

struct LoadState {
    FileLexer lex;
    std::string fileName;            // for messages; empty for a text not from a file
    bool coordinateReported = false; // a coordinate beyond reach was said once
    bool addMode = false;
    // A text of the edit history: positions are taken as they stand (not
    // unscrolled, no lost block brought back) and the scroll state stays.
    bool exactPositions = false;
    int idBase = 0;
    double version = 0.0;
    bool onePass = false;
    bool secondPass = false;
    int pdWidth = 0;                 // PD: screen of the saving session
    int pdHeight = 0;
    // The blocks this load created, by the id their N record gave them:
    // every reference between records goes through it, so ids need not be
    // 1..n (a hand-edited file) to keep their wires. Ids from 1 up to a
    // little beyond the blocks read so far are kept in a table indexed by
    // the id (the usual file: 1..n, looked up near where they were read),
    // the others in the map.
    std::vector<Node*> blocksByDenseId;
    std::size_t denseIdCount = 0;    // the blocks in blocksByDenseId
    std::unordered_map<int, Node*> blocksByFileId;
    // Blocks read with the M letter, which their compound's G record places;
    // those it never placed go to the level they were read in.
    std::vector<Node*> awaitingCompound;
    std::unordered_set<const Node*> placedByCompound;
    Node* current = nullptr;         // block of the last N record
    Node* lastTopCompound = nullptr;
    bool stopped = false;            // "reading stops": result 0
    // The file is damaged: what was read is kept, but it is not the
    // diagram that was saved (an empty file, a file cut off inside a
    // record, NUL bytes, a connection to a block the file lacks).
    bool damaged = false;
    // Of those, the ones where the end of the diagram is missing.
    bool incomplete = false;
    // DLL blocks: the block record's values (8-byte slots) until the text
    // record binds the library, then the cursor of the DL records in the
    // bound parameter block (null: DL records are kept verbatim).
    // An "s" element's text buffer is only looked for where the library's
    // own layout has one, at the address the library itself put there
    // (the block's bytes as binding left them), never at bytes the file
    // wrote.
    std::vector<double> dllValues;
    unsigned char* paramStart = nullptr;
    unsigned char* paramCursor = nullptr;
    unsigned char* paramEnd = nullptr;
    std::string paramLayout;
    std::vector<unsigned char> paramSnapshot;
};

// "Line %d: " + the formatted text, as a message; marks the load damaged.
void reportDamage(LoadState& s, long line, const char* fmt, ...);

// Record readers. Each is entered with the record's first character
// consumed and returns false when reading must stop.
bool readHeaderRecord(LoadState& s);
bool readBlockTypeRecord(LoadState& s, int first);

// Pixel values of the "@" form (and of Ps/Ms) on the current screen.
int rescaleX(const LoadState& s, int x);
int rescaleY(const LoadState& s, int y);

// How a coordinate field of the file becomes pixels.
enum class CoordinateUnit { gridX, gridY, pixelX, pixelY };

// Reads one coordinate field (a position, size or scroll value) in full
// and converts it to pixels. A value that would lie beyond
// kCoordinateLimit (a crafted or damaged file: a real diagram is far
// smaller) is brought to the limit, and the first such value of a load is
// said with the file's name, the line and the field (`what`).
int readCoordinate(LoadState& s, CoordinateUnit unit, const char* what);
// `value` within the limit, said as readCoordinate says it (for `line`).
int boundedCoordinate(LoadState& s, std::int64_t value, const char* what, long line);

}  // namespace dvx
