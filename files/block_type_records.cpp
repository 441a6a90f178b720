#include "files/block_type_records.h"

#include <cstring>
#include <string>

#include "dravex.h"
#include "files/block_record_families.h"
#include "files/diagram_file_hooks.h"
#include "files/file_sink.h"
#include "files/load_state.h"
#include "files/unknown_records.h"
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

// "DL" letter ["[" count "]"] "=" values: the values may stand on lines
// of their own, so the record is measured by its descriptor.
void skipDllValues(FileLexer& lex) {
    int letter = lex.get();
    long count = 1;
    if (lex.peek() == '[') {
        lex.get();
        count = lex.readInt16();
        if (lex.ended() != ']') {
            skipRestOfBlockTypeRecord(lex);
            return;
        }
    }
    if (lex.get() != '=') {
        skipRestOfBlockTypeRecord(lex);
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
    skipRestOfBlockTypeRecord(lex);
}

}  // namespace

void skipRestOfBlockTypeRecord(FileLexer& lex) {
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
    // The block's type reads its own records into its fields.
    const BlockRecordFamily& family = recordFamilyOf(block);
    if (block && family.read && family.read(s, block, first, second)) return true;

    if (first == 'D' && second == 'L')
        skipDllValues(lex);
    else
        skipRestOfBlockTypeRecord(lex);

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
    const BlockRecordFamily& family = recordFamilyOf(block);
    // The type's own records, then the ones kept verbatim from the file,
    // less those the type's records replace.
    const bool superseding = family.write && family.write(out, block) && family.supersedes;
    if (!extras) return;
    auto superseded = [&](const std::string& record) {
        if (!superseding || record.size() < 2) return false;
        for (const char* key = family.supersedes; key[0] && key[1]; key += 2)
            if (record[0] == key[0] && record[1] == key[1]) return true;
        return false;
    };
    for (const std::string& record : extras->records) {
        if (superseded(record)) continue;
        out.text(record).newline();
    }
}

}  // namespace dvx
