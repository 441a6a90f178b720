/*
 * Reads and writes the "X" records of linear system blocks. The registered family passes a record
 * to the reader when its first character is X, and the reader fills the block's LinearSystemRecord
 * one line at a time. Order matters: Xd calls realizeTransferFunction as soon as its list is read,
 * so the gain and numerator written before it are already in the record by then.
 */
#include "files/linear_system_records.h"
#include "files/load_state.h"
#include "files/block_record_families.h"

#include <string>

#include "blocks/linear_system.h"
#include "files/file_lexer.h"
#include "files/file_sink.h"
#include "model/node.h"

namespace dvx {

namespace {

constexpr std::size_t kCoefficientTextCapacity = 7999;

// Looks at the character just before the position; pos > 0 keeps pos - 1 from wrapping at the
// start.
bool lastReadWasLineEnd(const FileLexer& lex) {
    const std::size_t pos = lex.position();
    return pos > 0 && pos <= lex.size() && lex.slice(pos - 1, pos) == "\n";
}

// Reading a number may already have consumed the "\n" that ended it. Skipping again would then
// swallow the next record, such as the Xn line after "Xg=2".
void finishLine(FileLexer& lex) {
    if (!lastReadWasLineEnd(lex)) lex.skipLine();
}

bool expectEquals(FileLexer& lex) {
    if (lex.peek() != '=') return false;
    lex.get();
    return true;
}

// Without "=" or a readable text the parser isn't called, so the list stays as it was.
void readList(FileLexer& lex, DList* list, CoefficientList kind) {
    std::string text;
    if (expectEquals(lex) && lex.readText(text, kCoefficientTextCapacity)) parseCoefficientList(text, list, kind);
}

}  // namespace

bool readLinearSystemRecord(FileLexer& lex, Node* block, int second) {
    LinearSystemRecord* r = linearSystemRecord(block);
    if (!r) return false;
    switch (second) {
    case 'D':
        if (expectEquals(lex)) {
            r->sampleTime = lex.readReal();
            r->flags |= kLinearDiscrete;
        }
        break;
    case 'm':
        // The line is finished before the load, so the lexer already stands at the next record
        // whatever loadSystemFile does.
        finishLine(lex);
        r->flags |= kLinearFromFile;
        loadSystemFile(block);
        return true;
    case 'g':
        if (expectEquals(lex)) r->gain = lex.readReal();
        break;
    case 'n': readList(lex, &r->numerator, CoefficientList::polynomial); break;
    case 'd':
        readList(lex, &r->denominator, CoefficientList::polynomial);
        realizeTransferFunction(block);
        break;
    case 'i': readList(lex, &r->initialValue, CoefficientList::initialValues); break;
    default: break;
    }
    finishLine(lex);
    return true;
}

void writeLinearSystemRecords(FileSink& out, const Node* block) {
    const LinearSystemRecord* r = linearSystemRecord(block);
    if (!r) return;
    // Written ahead of the Xm test, whose early return would otherwise lose the sample time of a
    // system loaded from a file.
    if (r->flags & kLinearDiscrete) out.text("XD=").real14(r->sampleTime).newline();
    if (r->flags & kLinearFromFile) {
        out.text("Xm").newline();
        return;
    }
    out.text("Xg=").real14(r->gain).newline();
    out.text("Xn=").quoted(formatCoefficientList(&r->numerator, CoefficientList::polynomial),
                           kCoefficientTextCapacity).newline();
    out.text("Xd=").quoted(formatCoefficientList(&r->denominator, CoefficientList::polynomial),
                           kCoefficientTextCapacity).newline();
    out.text("Xi=").quoted(formatCoefficientList(&r->initialValue, CoefficientList::initialValues),
                           kCoefficientTextCapacity).newline();
}

void registerLinearSystemRecordFamily() {
    registerBlockRecordFamily("linearSystem", {
        .read = [](LoadState& s, Node* block, int first, int second) {
            return first == 'X' && readLinearSystemRecord(s.lex, block, second);
        },
        .write = [](FileSink& out, const Node* block) {
            writeLinearSystemRecords(out, block);
            return false;
        },
    });
}

}  // namespace dvx
