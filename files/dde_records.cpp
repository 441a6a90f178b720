/*
 * Moves the "DD" records of an exchange block into its DdeLinkRecord and back to the file. The
 * reader takes the third character itself, fills the matching field and stops just after the line
 * end; the writer puts the fields out in a fixed order. The block must already have its connectors
 * and its text when its records arrive, because the item layout and the picture name are taken
 * from them.
 */
#include "files/dde_records.h"
#include "files/load_state.h"
#include "files/block_record_families.h"

#include <string>

#include "blocks/dde_record.h"
#include "files/file_lexer.h"
#include "files/file_sink.h"
#include "model/node.h"

namespace dvx {

namespace {

constexpr std::size_t kDataTextCapacity = 180;

void readItem(FileLexer& lex, char (&slot)[kDdeTextCapacity]) {
    // One less than the slot's size leaves room for the closing NUL; the writer applies the same
    // limit.
    std::string text;
    if (lex.readText(text, kDdeTextCapacity - 1)) setDdeText(slot, text);
}

void finishLine(FileLexer& lex) {
    const std::size_t pos = lex.position();
    // Skips only when the line end is still ahead, as a time-out at the end of the line has
    // consumed it.
    if (!(pos > 0 && pos <= lex.size() && lex.slice(pos - 1, pos) == "\n")) lex.skipLine();
}

}  // namespace

bool readDdeRecord(FileLexer& lex, Node* block) {
    DdeLinkRecord* r = ddeRecord(block);
    if (!r) return false;
    const int key = lex.get();
    // This key has no "=", so it must be handled before the test for one below.
    if (key == 'm') {
        // The picture's file is the block's text; the window loads it.
        setDdeText(r->pictureName, block->name ? block->name : "");
        finishLine(lex);
        return true;
    }
    // A key without its value changes no field, but the line counts as read and is not kept
    // verbatim.
    if (lex.peek() != '=') {
        finishLine(lex);
        return true;
    }
    lex.get();
    switch (key) {
        case 't':
            r->paramTimeout = lex.readReal();
            // The second time-out is optional: "DDt=5,2" sets both, while "DDt=5" ends at the line
            // end and leaves dataTimeout unchanged.
            if (lex.ended() == ',') r->dataTimeout = lex.readReal();
            break;
        case 's': readItem(lex, r->serverTopic); break;
        case 'd':
            readItem(lex, r->sendItem);
            // Must follow readItem, as the layout is worked out from the send item for the current
            // connector counts.
            itemLayoutFromRange(block, block->inputs.curSize, block->outputs.curSize);
            break;
        case 'p': readItem(lex, r->paramInItem); break;
        case 'e': readItem(lex, r->receiveItem); break;
        case 'q': readItem(lex, r->paramOutItem); break;
        case 'b': {
            std::string text;
            if (lex.readText(text, kDataTextCapacity)) {
                // Allocated at the first DDb record; a later one reuses the string and replaces
                // its text.
                if (!r->dataText) r->dataText = new std::string;
                *r->dataText = text.substr(0, kDataTextCapacity);
            }
            break;
        }
        default: break;
    }
    finishLine(lex);
    return true;
}

void writeDdeRecords(FileSink& out, const Node* block) {
    const DdeLinkRecord* r = ddeRecord(block);
    if (!r) return;
    out.text("DDt=").real6(r->paramTimeout).ch(',').real6(r->dataTimeout).newline();
    auto item = [&out](const char* key, const char* text) {
        if (text[0]) out.text(key).quoted(text, kDdeTextCapacity - 1).newline();
    };
    item("DDs=", r->serverTopic);
    item("DDd=", r->sendItem);
    item("DDp=", r->paramInItem);
    item("DDe=", r->receiveItem);
    item("DDq=", r->paramOutItem);
    if (r->dataText && !r->dataText->empty()) out.text("DDb=").quoted(*r->dataText, kDataTextCapacity).newline();
    // Decided by the block's text, not by pictureName, which the reader fills from that same text.
    if (block->name && block->name[0]) out.text("DDm").newline();
}

void registerDdeRecordFamily() {
    registerBlockRecordFamily("dde", {
        .read = [](LoadState& s, Node* block, int first, int second) {
            // The second character is tested before the call, so a "DL" record keeps its third
            // character for skipDllValues.
            return first == 'D' && second == 'D' && readDdeRecord(s.lex, block);
        },
        .write = [](FileSink& out, const Node* block) {
            writeDdeRecords(out, block);
            return false;
        },
    });
}

}  // namespace dvx
