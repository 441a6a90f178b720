// Compiled runs: the step tables lowered to C, built as a shared object
// with the system's C compiler and called in place of the table walk.
//
// The lowering keeps the table's order. An entry whose type has a C form
// that computes its routine (BlockBehavior::cForm, engine/compiled_form.h;
// or the step-table form's text, BlockRunSteps::cForm) becomes that form's
// statements, reading the same input elements and writing the same output
// element as the routine; every other entry (routines with side effects or
// state, gated blocks, add-on blocks) is called back through its own `run`
// from the compiled code, in its place. So the compiled table computes
// exactly what the walk computes, and everything around it (integration,
// displays, exports, the solver) is unchanged.
//
// The generated text holds no address: the compiled function is handed
// the table's addresses (the addresses its statements read and write) and the
// table's entries at each call. A text is therefore the same for every run
// of the same structure, and its object is kept in a cache directory under
// a hash of the text and the compiler's identity: a second run, in this
// process or another, loads it without compiling. Parameters are read
// through the blocks' working values at every step, so a changed value
// never changes the text.
//
// For the fixed-step methods the same object also holds the whole
// integration step (engine/compiled_step.h), where the diagram allows it.
//
// Without a C compiler, or when a compile fails, the tables stay as they
// are (the run goes interpreted) and the host is told once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/execution_lists.h"

namespace dvx {

// Where a lowering keeps values in a store of its own (the whole-step
// lowering, engine/compiled_step.h): the C lvalue of an address it holds
// (empty: it holds none, the address is read through its slot), the C
// expression of the simulated time, and the statement that runs the entry
// in its place with its result in the store.
struct CFormStore {
    std::function<std::string(const void* address)> place;
    std::string time;
    std::function<std::string()> callBack;
};

// The C text of one table entry, written by a kind's C form. Each address
// the statements read or write becomes a slot of the table; `read` and
// `output` give the C expression for it.
class CFormText {
public:
    explicit CFormText(std::vector<const void*>& addresses, int entry = -1, const CFormStore* store = nullptr)
        : addresses_(addresses), entry_(entry), store_(store) {}
    // The double at `value`, read.
    std::string read(const double* value);
    // The 16-bit integer at `value`, read.
    std::string readInteger(const std::int16_t* value);
    // The block's output element's double, as an lvalue.
    std::string output(const Node* block);
    // The block's output element's 16-bit integer, as an lvalue.
    std::string outputInteger(const Node* block);
    // The 16-bit integer at `value` (an entry's home), as an lvalue.
    std::string outputInteger(std::int16_t* value);
    // The double at `value` (an entry's entryOutputValue), as an lvalue.
    std::string output(double* value);
    // The simulated time the entry is evaluated at.
    std::string time();
    // A statement (without its `;`) that runs the entry's own routine in
    // its place: for a form's rare path (a library error to report).
    std::string callBack();
    // Appends one statement (the text is written without its `;`).
    void statement(const std::string& text);
    const std::string& text() const { return text_; }

private:
    std::string slot(const void* address);
    std::vector<const void*>& addresses_;
    int entry_;
    const CFormStore* store_;
    std::string text_;
};

struct CompiledRunOptions {
    // Lower the step tables of every ordering to native code.
    bool enabled = false;
    // The C compiler; empty: DRAVEX_CC from the environment when set (read
    // at each ordering), else "cc" found on PATH.
    std::string compiler;
};

CompiledRunOptions& compiledRunOptions();

// Turns compiled runs on or off for the scope's lifetime.
class CompiledRunScope {
public:
    explicit CompiledRunScope(bool enabled);
    ~CompiledRunScope();
    CompiledRunScope(const CompiledRunScope&) = delete;
    CompiledRunScope& operator=(const CompiledRunScope&) = delete;

private:
    bool saved_;
};

// The C source of a table (what lowerTable compiles); the addresses it reads
// are returned in `addresses`.
std::string lowerTableToC(const CompiledTable<CompiledBlock>& table, std::vector<const void*>& addresses);

// Lowers, compiles (or finds in the cache) and attaches the native form of
// both evaluated tables of `l`. Called by every ordering while compiled
// runs are enabled. False when the run goes interpreted.
bool lowerCompiledTables(ExecutionLists& l);

// What the module has done in this process (tests, benchmarks).
struct CompiledRunCounters {
    int compiles = 0;      // compiler runs that built an object
    int cacheLoads = 0;    // objects loaded from the cache directory
    int fallbacks = 0;     // tables left interpreted
    int lowerSteps = 0;    // orderings whose whole integration step was lowered
    long long wholeSteps = 0;   // steps run by a lowered whole step
};
const CompiledRunCounters& compiledRunCounters();
// The same, for the modules that count.
CompiledRunCounters& compiledRunCountersToUpdate();

// The cache directory ($XDG_CACHE_HOME/dravex/compiled, else
// ~/.cache/dravex/compiled, the home folder from the user database when
// $HOME is not set).
std::string compiledCacheDirectory();

// Forgets loaded objects, the compiler's identity, the counters and the
// messages already given; options back to the defaults.
void resetCompiledRunsForTests();

}  // namespace dvx
