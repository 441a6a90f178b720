/*
 * Writes a readable record of an ordering's walk to a text file, one line per block naming the
 * sources of its inputs. One static state holds the switch and the open file, and text is written
 * while both are set. beginTrace() opens the file, traceText() and traceBlock() append to it, and
 * endTrace() closes it; turning the switch off closes it too.
 */
#include "engine/debug_trace.h"

#include <cstdio>

#include "model/catalogue/block_type.h"
#include "model/names.h"
#include "model/util/output_folder.h"
#include "model/vectors.h"
#include "model/wart_lookup.h"

namespace dvx {

namespace {

constexpr const char* kTraceFileName = "debug.out";

struct TraceState {
    bool on = false;
    std::FILE* file = nullptr;
};

TraceState& trace() {
    static TraceState t;
    return t;
}

}  // namespace

void setTracing(bool on) {
    trace().on = on;
    if (!on) endTrace();
}

bool tracingOn() { return trace().on; }

void toggleTracing() { setTracing(!trace().on); }

void beginTrace() {
    TraceState& t = trace();
    // A file that is already open is kept: a second fopen with "w" would empty it and lose the
    // first handle.
    if (!t.on || t.file) return;
    t.file = std::fopen(runOutputPath(kTraceFileName).c_str(), "w");
}

void endTrace() {
    TraceState& t = trace();
    if (!t.file) return;
    std::fclose(t.file);
    t.file = nullptr;
}

void traceText(const char* text) {
    TraceState& t = trace();
    if (t.on && t.file) std::fputs(text, t.file);
}

std::string traceLine(Node* block) {
    std::string line = caption(block);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "<%d>(", block->id);
    line += buffer;
    bool first = true;
    for (int port = 1; port <= block->inputs.curSize; ++port) {
        Node* source = getIndirectInputNode(block, port);
        if (!source) continue;
        // Tests a flag rather than the port number, so an unconnected port 1 leaves no leading
        // comma: block 5 captioned Sum, with port 2 alone fed by const 3 captioned K and no label,
        // gives Sum<5>(3c'K').
        if (!first) line += ',';
        first = false;
        const Wart* w = inputWart(block, port);
        if (w && w->label) line += static_cast<char>(w->label);
        std::snprintf(buffer, sizeof buffer, "%d%c'", source->id,
                      source->kind == kKindConst ? 'c' : ' ');
        line += buffer;
        line += caption(source);
        line += '\'';
    }
    line += ")\n";
    return line;
}

void traceBlock(const char* prefix, Node* block) {
    TraceState& t = trace();
    if (!t.on || !t.file) return;
    std::fputs(prefix, t.file);
    std::fputs(traceLine(block).c_str(), t.file);
}

}  // namespace dvx
