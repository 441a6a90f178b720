// The ordering trace (Alt+F12): while tracing is on, every ordering writes
// its walk to "debug.out" in the working directory. The file is created
// (emptied) at the first traced ordering and released when that ordering
// ends; the next traced ordering creates it again.
#pragma once

#include <string>

#include "model/node.h"

namespace dvx {

void setTracing(bool on);
bool tracingOn();
// Alt+F12: tracing on <-> off.
void toggleTracing();

// Opens "debug.out" when tracing is on and it is not open. A file that
// cannot be created loses the trace; the ordering goes on.
void beginTrace();
// Releases the file (the trace of this ordering is complete).
void endTrace();

// Writes `text` as it stands (nothing when not tracing or no file).
void traceText(const char* text);

// "%s<%d>(" with caption and id, then per resolved input port: "," between
// ports, the port's label character, and "%d%c'%s'" with the source's id,
// 'c' for a const source (else a blank) and the source's caption; ")\n".
// `prefix` goes before it ("  V->" in the walk, "" otherwise).
void traceBlock(const char* prefix, Node* block);

// The trace line of `block` without prefix (tests).
std::string traceLine(Node* block);

}  // namespace dvx
