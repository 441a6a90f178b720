/*
 * Translates the Rc, Rf and Ra lines of real-time input and output blocks to and from the byte
 * record that hangs off the block's ext pointer. Reader and writer both reach that record through
 * recordOf, which turns away other block kinds, and both address it by the same byte offsets, so a
 * change to one must be matched in the other. The registration at the end plugs the pair into the
 * block-record families.
 */
#include "files/realtime_records.h"
#include "files/load_state.h"
#include "files/block_record_families.h"

#include <cstdint>
#include <cstring>

#include "model/catalogue/block_type.h"
#include "dravex.h"
#include "files/file_lexer.h"
#include "files/file_sink.h"
#include "model/node.h"

namespace dvx {
namespace {

constexpr std::uint8_t kMirroredBit = 0x04;   // bit 2 of bytes 0 and 16

DvxRealTimeRecord* recordOf(const Node* block) {
    if (!block || (block->kind != kKindRtDataIn && block->kind != kKindRtDataOut)) return nullptr;
    return static_cast<DvxRealTimeRecord*>(block->ext);
}

// Copies the bytes with memcpy, so the offset needs no 16-bit alignment; the word is in the
// machine's own byte order.
std::int16_t wordAt(const DvxRealTimeRecord& r, int offset) {
    std::int16_t v;
    std::memcpy(&v, r.data + offset, sizeof v);
    return v;
}

void setWordAt(DvxRealTimeRecord& r, int offset, std::int16_t v) { std::memcpy(r.data + offset, &v, sizeof v); }

// Reading a number can already consume the newline that ends it. finishLine checks for this,
// because another skipLine would then swallow the following record.
bool lastReadWasLineEnd(const FileLexer& lex) {
    const std::size_t pos = lex.position();
    return pos > 0 && pos <= lex.size() && lex.slice(pos - 1, pos) == "\n";
}

void finishLine(FileLexer& lex) {
    if (!lastReadWasLineEnd(lex)) lex.skipLine();
}

}  // namespace

bool readRealTimeRecord(FileLexer& lex, Node* block, int second) {
    DvxRealTimeRecord* r = recordOf(block);
    if (!r) return false;
    // A record without "=" carries no values: its line is consumed and counts as handled, and the
    // driver record stays unchanged.
    if (lex.peek() != '=') {
        finishLine(lex);
        return true;
    }
    lex.get();
    switch (second) {
    case 'c':
        setWordAt(*r, 6, lex.readInt16());
        setWordAt(*r, 4, lex.readInt16());
        // "Rc=5,7" sets only the words at 6 and 4; the remaining bytes keep their present values.
        if (lex.ended() == ',') {
            r->data[3] = static_cast<std::uint8_t>(lex.readInt16());
            // Byte 1 is signed: -1 is stored as 0xFF, and the writer's cast to int8_t prints it as
            // -1 again.
            r->data[1] = static_cast<std::uint8_t>(static_cast<std::int8_t>(lex.readInt16()));
        }
        if (lex.ended() == ',') r->data[2] = static_cast<std::uint8_t>(lex.readInt16());
        if (lex.ended() == ',') setWordAt(*r, 20, lex.readInt16());
        break;
    case 'f':
        r->data[16] = static_cast<std::uint8_t>(lex.readInt16());
        if (r->data[16] & kMirroredBit) r->data[0] |= kMirroredBit;
        break;
    case 'a':
        for (int offset : {17, 18, 19}) r->data[offset] = static_cast<std::uint8_t>(lex.readInt16());
        break;
    default:
        break;
    }
    finishLine(lex);
    return true;
}

void writeRealTimeRecords(FileSink& out, const Node* block) {
    const DvxRealTimeRecord* r = recordOf(block);
    if (!r) return;
    out.text("Rc=").integer(wordAt(*r, 6)).ch(',').integer(wordAt(*r, 4)).ch(',').integer(r->data[3])
        .ch(',').integer(static_cast<std::int8_t>(r->data[1])).ch(',').integer(r->data[2]).ch(',')
        .integer(wordAt(*r, 20)).newline();
    // With byte 16 at 0 and byte 0 at 4 this gives "Rf=4"; reading that back sets bit 2 in both
    // bytes.
    const int flags = r->data[16] | (r->data[0] & kMirroredBit);
    if (flags != 0) out.text("Rf=").integer(flags).newline();
    if (r->data[17] || r->data[18] || r->data[19])
        out.text("Ra=").integer(r->data[17]).ch(',').integer(r->data[18]).ch(',').integer(r->data[19]).newline();
}

void registerRealTimeRecordFamily() {
    registerBlockRecordFamily("realTime", {
        .read = [](LoadState& s, Node* block, int first, int second) {
            // The test of the first character comes first, so records of other families leave the
            // lexer untouched.
            return first == 'R' && readRealTimeRecord(s.lex, block, second);
        },
        .write = [](FileSink& out, const Node* block) {
            writeRealTimeRecords(out, block);
            return false;
        },
    });
}

}  // namespace dvx
