/*
 * Resets the core around each test, moves diagrams in and out as text and prints the model in a
 * form two diagrams can be compared by. All of it works on the one global model: load fills it,
 * and saved and dumpModel read whatever it holds at that moment. dumpModel walks the global block
 * list in order and hands each input, output and control connector to dumpTab.
 */
#include "app/core_startup.h"
#include "file_test_support.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "engine/optimization_settings.h"
#include "engine/sim_settings.h"
#include "files/diagram_file_hooks.h"
#include "files/diagram_font.h"
#include "files/diagram_reader.h"
#include "files/diagram_writer.h"
#include "files/page_settings.h"
#include "model/util/safe_file_replace.h"
#include "files/unknown_records.h"
#include "files/view_scroll.h"
#include "model/blocks.h"
#include "model/catalogue/block_type.h"
#include "model/extensions.h"
#include "model/model_state.h"
#include "model/shell_state.h"
#include "model/util/recovery.h"

namespace dvx::test {

// Reset on both sides, so neither an earlier test nor one that stopped halfway leaves state
// behind.
void FileTest::SetUp() { resetCoreForTests(); }

void FileTest::TearDown() { resetCoreForTests(); }

void FileTest::clearDiagram() {
    resetModelForTests();
}

// A nonzero code means the load unwound before it could return, so -1 stays distinct from the
// reader's own results 0 and 1.
int FileTest::load(const std::string& text, bool addMode) {
    int result = -1;
    int code = runAtRecoveryPoint([&] { result = loadDiagramFromText(text, addMode); });
    return code ? -1 : result;
}

std::string FileTest::saved() const { return diagramFileText(); }

std::string fileHeader(const char* version) {
    return std::string("; Dravex Block Diagram Format (DBDF)\r\n; test\r\nPV=") + version + "\r\n";
}

namespace {

// Input 2 labelled '-' and fed by output 1 of block 7 prints as i2'-'<7o1. The marks v, p and f
// stand between label and source; a source without an owner is left out.
void dumpTab(std::ostringstream& out, const Wart* w) {
    out << (w->flags & kWartIsInput ? 'i' : 'o') << int(w->port);
    if (w->label) out << "'" << char(w->label) << "'";
    if (w->flags & kWartVector) out << 'v';
    if (w->flags & kWartPassThrough) out << 'p';
    if (w->flags & kWartFlipped) out << 'f';
    if (w->source && w->source->owner)
        out << "<" << w->source->owner->id << (w->source->flags & kWartIsInput ? 'i' : 'o')
            << int(w->source->port);
    out << ' ';
}

}  // namespace

std::string dumpModel() {
    std::ostringstream out;
    for (int i = 0; i < blockCount(); ++i) {
        // Lines follow the list order, so equal blocks in another order give a different dump.
        // Selection and highlight are masked out of the flags and make no difference.
        const Node* b = static_cast<Node*>(globalNodes().items[i]);
        out << b->id << ' ' << (b->blockType && b->blockType->name ? b->blockType->name : "?")
            << " k" << int(b->kind) << " f" << int(b->flags & ~(kNodeSelected | kNodeHighlighted))
            << " g" << int(b->flags2 & (kNodeUserBlock | kNodeLetterK)) << " [" << b->rect.left
            << ',' << b->rect.top << ',' << b->rect.right << ',' << b->rect.bottom << "] ";
        out << '"' << (b->name ? b->name : "(none)") << "\" (";
        // The set values are the second half of params, from index count on. A block without a
        // type counts as having none.
        const int count = b->blockType ? b->blockType->paramCount : 0;
        for (int p = 0; b->params && p < count; ++p) {
            char buf[40];
            // 17 significant digits tell any two different doubles apart.
            std::snprintf(buf, sizeof buf, "%.17g ", b->params[count + p]);
            out << buf;
        }
        out << ") parent " << (b->parent ? b->parent->id : -1);
        if (List* members = compoundMembers(b)) {
            out << " members";
            for (int m = 0; m < members->curSize; ++m)
                out << ' ' << static_cast<Node*>(members->items[m])->id;
        }
        out << " | ";
        for (int t = 0; t < b->inputs.curSize; ++t) dumpTab(out, static_cast<Wart*>(b->inputs.items[t]));
        out << "| ";
        for (int t = 0; t < b->outputs.curSize; ++t) dumpTab(out, static_cast<Wart*>(b->outputs.items[t]));
        if (b->control) {
            out << "| c ";
            dumpTab(out, b->control);
        }
        if (const BlockFileExtras* extras = findBlockFileExtras(b)) {
            for (const auto& r : extras->records) out << "{" << r << "}";
            if (extras->showsPicture) out << "{picture}";
        }
        out << '\n';
    }
    return out.str();
}

}  // namespace dvx::test
