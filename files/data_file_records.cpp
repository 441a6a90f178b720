/*
 * Carries the settings of a data file block between its "d" records and its DataFileRecord. The
 * registered family hands each record to the reader with its second character and the file's
 * version; the reader decodes one line and leaves the lexer at the start of the next. Bits in the
 * record's flags remember which optional settings were given, and the writer goes by them when it
 * chooses what to put out.
 */
#include "blocks/data_file_records.h"
#include "files/load_state.h"
#include "files/block_record_families.h"

#include <string>

#include "blocks/data_file.h"
#include "files/file_lexer.h"
#include "files/file_sink.h"
#include "model/blocks.h"
#include "model/catalogue/block_type.h"
#include "model/node.h"

namespace dvx {

namespace {

// Only files of a version below this have their quoted "df=" name taken; in later ones such a line
// is passed over.
constexpr double kQuotedFileNameBefore = 0.8;
constexpr std::size_t kFileNameCapacity = 64;

bool lastReadWasLineEnd(const FileLexer& lex) {
    const std::size_t pos = lex.position();
    return pos > 0 && pos <= lex.size() && lex.slice(pos - 1, pos) == "\n";
}

// To just after the record's line end.
void finishLine(FileLexer& lex) {
    // A number that ends its line has already consumed the line end. After "dp=4" a second skip
    // would swallow the whole next record.
    if (!lastReadWasLineEnd(lex)) lex.skipLine();
}

}  // namespace

bool readDataFileRecord(FileLexer& lex, Node* block, int second, double fileVersion) {
    DataFileRecord* r = dataFileRecord(block);
    if (!r) return false;
    auto expectEquals = [&]() {
        // Only peeks, so a key without "=" leaves its field as it was and finishLine drops the
        // line.
        if (lex.peek() != '=') return false;
        lex.get();
        return true;
    };
    switch (second) {
    case 'c':
        if (expectEquals()) {
            const std::int32_t n = lex.readInt32();
            r->maxDataPoints = n < 0 ? kNegativeMaxDataPointsReadAs : n;
        }
        break;
    case 'F':
        if (expectEquals()) {
            r->flushInterval = lex.readInt32();
            // The flag records that the setting was present, so an interval of 0 is still written
            // back.
            r->flags |= kDataPeriodicFlush;
        }
        break;
    case 'p':
        if (expectEquals()) r->precision = static_cast<std::uint8_t>(lex.readInt16());
        break;
    case 'a': r->flags |= kDataAppend; break;
    case 'h': r->flags |= kDataHeaderSuppressed; break;
    case 't':
        if (expectEquals()) {
            r->timeColumn = static_cast<std::uint8_t>(lex.readInt16());
            r->flags |= kDataTimeColumn;
        }
        break;
    case 'f':
        if (expectEquals()) {
            // A version 0.7 file with a quoted name here renames the block; the same line in a
            // version 1.0 file changes nothing.
            if (lex.peek() == '"' && fileVersion < kQuotedFileNameBefore) {
                std::string name;
                if (lex.readText(name, kFileNameCapacity)) setBlockName(block, name.c_str());
            } else if (lex.peek() == 'm') {
                lex.get();
                r->flags |= kDataTwoDimensional;
            }
        }
        break;
    case 'i':
        if (expectEquals()) r->interval = lex.readReal();
        break;
    default: break;
    }
    finishLine(lex);
    return true;
}

void writeDataFileRecords(FileSink& out, const Node* block) {
    const DataFileRecord* r = dataFileRecord(block);
    if (!r) return;
    // The reader takes these five settings for a block of whatever kind has a record, but only an
    // export block writes them.
    if (block->kind == kKindExport) {
        out.text("dc=").integer(r->maxDataPoints).newline();
        if (r->flags & kDataPeriodicFlush) out.text("dF=").integer(r->flushInterval).newline();
        if (r->precision != 0) out.text("dp=").integer(r->precision).newline();
        if (r->flags & kDataAppend) out.text("da").newline();
        if (r->flags & kDataHeaderSuppressed) out.text("dh").newline();
    }
    if (r->flags & kDataTimeColumn) out.text("dt=").integer(r->timeColumn).newline();
    const bool twoDimensional = (r->flags & kDataTwoDimensional) != 0;
    if (twoDimensional) out.text("df=m").newline();
    // The two-dimensional form excludes the interval: with the flag set and an interval of 0.5,
    // only "df=m" is written.
    if (!twoDimensional && r->interval != 0.0) out.text("di=").real14(r->interval).newline();
}

void registerDataFileRecordFamily() {
    registerBlockRecordFamily("dataFile", {
        .read = [](LoadState& s, Node* block, int first, int second) {
            // The test of the first character comes first, so a foreign record reaches the caller
            // with the lexer unmoved.
            return first == 'd' && readDataFileRecord(s.lex, block, second, s.version);
        },
        .write = [](FileSink& out, const Node* block) {
            writeDataFileRecords(out, block);
            return false;
        },
    });
}

}  // namespace dvx
