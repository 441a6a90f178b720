// The comment's record: its text, "C=" and a quoted text of at most
// kCommentTextCapacity characters (the block's name holds it).
#include <string>

#include "files/block_record_families.h"
#include "files/block_type_records.h"
#include "files/file_sink.h"
#include "files/load_state.h"
#include "model/blocks.h"
#include "model/node.h"

namespace dvx {

void registerCommentRecordFamily() {
    registerBlockRecordFamily("comment", {
        .read = [](LoadState& s, Node* block, int first, int second) {
            if (first != 'C' || second != '=') return false;
            std::string text;
            if (s.lex.readText(text, kCommentTextCapacity)) setBlockName(block, text.c_str());
            return true;
        },
        .write = [](FileSink& out, const Node* block) {
            if (block->name && block->name[0]) out.text("C=").quoted(block->name, kCommentTextCapacity).newline();
            return false;
        },
    });
}

}  // namespace dvx
