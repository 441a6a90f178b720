#include "files/block_type_records.h"

#include <cstring>
#include <string>

#include "blocks/data_file_records.h"
#include "files/display_records.h"
#include "dravex.h"
#include "model/catalogue/block_type.h"
#include "files/diagram_file_hooks.h"
#include "files/dib_file.h"
#include "files/dde_records.h"
#include "files/dll_block_records.h"
#include "files/file_sink.h"
#include "files/linear_system_records.h"
#include "files/neural_net_records.h"
#include "files/load_state.h"
#include "files/realtime_records.h"
#include "files/unknown_records.h"
#include "files/view_scroll.h"
#include "model/extensions.h"
#include "model/node.h"

namespace dvx {
namespace {

// Second characters (and for DD, DL, pa, pb a third) this reader knows per
// first character. A key not listed is ignored: the rest of its line is
// read as new records.
bool isKnownKey(int first, int second) {
    const char* known = "";
    switch (first) {
    case 'C': known = "="; break;
    case 'D': known = "PLD"; break;
    case 'M': known = "sbB"; break;
    case 'R': known = "cfa"; break;
    case 'T': known = "tw"; break;
    case 'U': known = "Ppl"; break;
    case 'X': known = "Dmgndi"; break;
    case 'd': known = "cFpahtfi"; break;
    case 'p': known = "tsxyalfWwbcmoLu"; break;
    default: return false;
    }
    return second != kEndOfFile && second != 0 && std::strchr(known, second) != nullptr;
}

bool lastReadWasLineEnd(const FileLexer& lex) {
    std::size_t pos = lex.position();
    return pos > 0 && pos <= lex.size() && lex.slice(pos - 1, pos) == "\n";
}

// Moves to just after the end of the record's line; quoted texts on the
// way may span lines.
void skipRestOfRecord(FileLexer& lex) {
    if (lastReadWasLineEnd(lex)) return;
    for (;;) {
        int c = lex.peek();
        if (c == kEndOfFile) return;
        if (c == '"') {
            lex.skipText();
            continue;
        }
        lex.get();
        if (c == '\n') return;
    }
}

// "DL" letter ["[" count "]"] "=" values: the values may stand on lines
// of their own, so the record is measured by its descriptor.
void skipDllValues(FileLexer& lex) {
    int letter = lex.get();
    long count = 1;
    if (lex.peek() == '[') {
        lex.get();
        count = lex.readInt16();
        if (lex.ended() != ']') {
            skipRestOfRecord(lex);
            return;
        }
    }
    if (lex.get() != '=') {
        skipRestOfRecord(lex);
        return;
    }
    switch (letter) {
    case 'F':
    case 'f':
        for (long i = 0; i < count && !lex.atEnd(); ++i) lex.readReal();
        break;
    case 'I':
    case 'i':
        for (long i = 0; i < count && !lex.atEnd(); ++i) lex.readInt32();
        break;
    case 'c':
    case 's':
        lex.skipSeparators();
        lex.skipText();
        break;
    default:
        break;
    }
    skipRestOfRecord(lex);
}

void readCompoundScroll(LoadState& s, Node* compound) {
    ScrollState st;
    st.hMax = readCoordinate(s, CoordinateUnit::pixelX, "scroll range");
    st.hMin = readCoordinate(s, CoordinateUnit::pixelX, "scroll range");
    st.hPos = readCoordinate(s, CoordinateUnit::pixelX, "scroll position");
    st.vMax = readCoordinate(s, CoordinateUnit::pixelY, "scroll range");
    st.vMin = readCoordinate(s, CoordinateUnit::pixelY, "scroll range");
    st.vPos = readCoordinate(s, CoordinateUnit::pixelY, "scroll position");
    setStoredScroll(compound, st);
}

}  // namespace

bool readBlockTypeRecord(LoadState& s, int first) {
    FileLexer& lex = s.lex;
    const std::size_t start = lex.position() - 1;
    const int second = lex.get();

    // Stop conditions of the format.
    if (first == 'T' || (first == 'p' && second == 'f')) {
        if (lex.peek() != '=') {
            int c = lex.get();
            lex.reportBadInput(c);
            return false;
        }
    }
    if (!isKnownKey(first, second)) {
        // Ignored; the rest of the line is read as new records.
        if (second == '\n') lex.unget();
        return true;
    }
    if (first == 'p' && second == 'a' && lex.peek() != 'x') {
        lex.skipLine();   // obsolete record
        return true;
    }

    Node* block = s.current;
    // Import, export and map blocks read their records into their fields.
    if (first == 'd' && block && readDataFileRecord(lex, block, second, s.version)) return true;
    // Transfer function and state space blocks likewise.
    if (first == 'X' && block && readLinearSystemRecord(lex, block, second)) return true;
    if (first == 'R' && block && readRealTimeRecord(lex, block, second)) return true;
    if (first == 'D' && second == 'D' && block && readDdeRecord(lex, block)) return true;
    if (first == 'U' && block && readNeuralNetRecord(lex, block, second)) return true;
    // Plots, strip charts and meters read theirs into their records.
    if ((first == 'p' || first == 'T') && block && readDisplayRecord(lex, block, first, second)) return true;
    CompoundExt* compound = compoundExt(block);
    if (block && compound && first == 'M') {
        switch (second) {
        case 's':
            lex.get();   // "="
            readCompoundScroll(s, block);
            break;
        case 'b': {
            BlockFileExtras& extras = blockFileExtras(block);
            extras.showsPicture = true;
            if (extras.picture) GFREE(extras.picture);
            extras.picture = block->name && block->name[0] ? loadDib(block->name) : nullptr;
            break;
        }
        case 'B': {
            lex.get();   // "="
            BlockFileExtras& extras = blockFileExtras(block);
            for (auto& v : extras.pictureCell) v = lex.readInt16();
            break;
        }
        }
        skipRestOfRecord(lex);
        return true;
    }

    // A bound DLL block reads its DP and DL records into its parameter
    // block; the writer makes them afresh from it.
    if (first == 'D' && block && s.paramCursor && (second == 'L' || second == 'P')) {
        if (second == 'L') readDllLayoutRecord(s);
        skipRestOfRecord(lex);
        return true;
    }
    if (first == 'D' && second == 'L')
        skipDllValues(lex);
    else
        skipRestOfRecord(lex);

    // A record before any block record is skipped.
    if (!block) return true;
    std::size_t end = lex.position() > lex.size() ? lex.size() : lex.position();
    std::string_view record = lex.slice(start, end);
    if (!record.empty() && record.back() == '\n') record.remove_suffix(1);
    blockFileExtras(block).records.emplace_back(record);
    return true;
}

void writeBlockTypeRecords(FileSink& out, const Node* block) {
    const BlockFileExtras* extras = findBlockFileExtras(block);
    if (compoundExt(block)) {
        ScrollState st = storedScroll(block);
        out.text("Ms=").integer(st.hMax).ch(',').integer(st.hMin).ch(',').integer(st.hPos)
            .ch(',').integer(st.vMax).ch(',').integer(st.vMin).ch(',').integer(st.vPos)
            .newline();
        if (extras && extras->showsPicture) {
            out.text("Mb").newline();
            out.text("MB=").integer(extras->pictureCell[0]).ch(',')
                .integer(extras->pictureCell[1]).ch(',').integer(extras->pictureCell[2])
                .ch(',').integer(extras->pictureCell[3]).newline();
        }
    }
    if (block->kind == kKindComment && block->name && block->name[0])
        out.text("C=").quoted(block->name, kCommentTextCapacity).newline();
    writeDataFileRecords(out, block);
    writeLinearSystemRecords(out, block);
    writeRealTimeRecords(out, block);
    writeDdeRecords(out, block);
    writeNeuralNetRecords(out, block);
    // A bound DLL block writes its parameter block's records itself; the
    // ones kept from a file that could not bind it are then out of date.
    bool dllWritten = false;
    if (block->kind == kKindUserFunction && diagramFileHooks().dllParamArea) {
        const DllParamArea area = diagramFileHooks().dllParamArea(block);
        if (area.bound && area.layout) {
            writeDllLayoutRecords(out, area);
            dllWritten = true;
        }
    }
    writeDisplayRecords(out, block);
    if (!extras) return;
    for (const std::string& record : extras->records) {
        if (dllWritten && record.size() >= 2 && record[0] == 'D' && (record[1] == 'L' || record[1] == 'P'))
            continue;
        out.text(record).newline();
    }
}

}  // namespace dvx
