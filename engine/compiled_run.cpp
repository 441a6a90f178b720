/*
 * Turns the step tables into C text, has the system's C compiler build it into a shared object,
 * and hangs the loaded functions on the tables. lowerCompiledTables drives this: lowerFunction
 * writes each entry as a C form or as a call back into the engine, and objectFor finds the object
 * for the text in this process, in the disk cache or by compiling. The text names slots by number
 * and leaves the addresses to a separate vector, so one object can serve different runs whose text
 * is the same. When no object can be had, the tables keep empty native functions and the user is
 * told once that the run goes interpreted.
 */
#include "engine/compiled_run.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

#include "engine/compiled_form.h"
#include "engine/compiled_step.h"
#include "engine/engine_hooks.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "model/catalogue/block_behavior.h"
#include "model/node.h"
#include "model/util/host.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that the compiler
// sees the same environment as this process.
extern char** environ;

namespace dvx {

namespace {

// Both names are written into the generated text and looked up again by loadObject, so the two
// uses must agree.
constexpr const char* kExecutionFunction = "dravex_execution_table";
constexpr const char* kOutputFunction = "dravex_output_table";

// Plain pointers into a loaded object. The handle is not kept and a successfully loaded object is
// not closed, so copies of these pointers stay valid for the rest of the process.
struct LoadedObject {
    NativeTable::Fn execution = nullptr;
    NativeTable::Fn output = nullptr;
    // The whole step's functions, when the text has them.
    NativeStep::Fn stepEvaluate = nullptr;
    NativeStep::Fn stepIntegrate = nullptr;
    NativeStep::Fn stepSignals = nullptr;
    NativeStep::Fn stepRecords = nullptr;
};

// The module's state: the options, what has been loaded in this process
// (by generated text, so a repeated ordering touches no file), the
// compiler's identity and the messages already given.
struct CompiledRunState {
    CompiledRunOptions options;
    // Keyed by the whole text and not by its hash, so two different texts cannot be taken for each
    // other.
    std::unordered_map<std::string, LoadedObject> loaded;
    std::string identityOf;        // the compiler the identity belongs to
    std::string identity;          // its --version text, empty = none
    // Also true after a failed attempt, so that a missing compiler is not searched for again at
    // each ordering.
    bool identityKnown = false;
    std::set<std::string> told;
    CompiledRunCounters counters;
};

// Built on first use, so it does not depend on the order in which static objects of different
// files are constructed.
CompiledRunState& state() {
    static CompiledRunState s;
    return s;
}

// The option comes first, then DRAVEX_CC, then "cc"; an empty value counts as not set. The name is
// worked out at each call, so a changed option takes effect at the next ordering.
std::string compilerName() {
    if (!state().options.compiler.empty()) return state().options.compiler;
    const char* cc = std::getenv("DRAVEX_CC");
    return cc && *cc ? cc : "cc";
}

// The full text is the key: the same failure with another compiler name or folder is told again.
void tellOnce(const std::string& text) {
    CompiledRunState& s = state();
    if (!s.told.insert(text).second) return;
    host().statusNote(text.c_str());
}

// Runs `argv` and waits; its standard output and error go to `logPath`
// (or are captured into `captured` when logPath is empty). -1 when the
// program could not be started, else its exit status.
int runProgram(const std::vector<std::string>& args, const std::string& logPath, std::string* captured) {
    // The pointers refer to the strings in `args`, which must stay unchanged until the spawn is
    // done. `args` needs at least one element, because argv[0] is the program to start.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (logPath.empty()) {
        if (pipe(pipeFds) != 0) return -1;
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
        // The actions run in the order they were added, so the child drops both original pipe ends
        // only after they have been copied to its output and error.
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Copied from descriptor 1 instead of opened a second time, so that both streams share one
        // file position and do not overwrite each other.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    // A program that tries to read input gets end of file at once and cannot wait for the
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Has to come before the read loop: as long as this process holds the write end itself, read
    // would never report the end of the output.
    if (pipeFds[1] >= 0) close(pipeFds[1]);
    if (spawned == 0 && pipeFds[0] >= 0) {
        char buffer[512];
        ssize_t n;
        // Read to the end before waiting for the child. In the other order, a child that fills the
        // pipe would block on writing while this process blocks in waitpid.
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
            if (captured) captured->append(buffer, static_cast<std::size_t>(n));
    }
    if (pipeFds[0] >= 0) close(pipeFds[0]);
    if (spawned != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A program ended by a signal has no exit status and is reported as -1, like one that did not
    // start.
    if (!WIFEXITED(status)) return -1;
    // posix_spawnp reports a missing program through exit status 127.
    return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

// The program file `name` starts: itself when it holds a '/', else the
// first executable of that name on PATH; with links resolved. Empty when
// there is none.
std::string programFile(const std::string& name) {
    std::string found;
    if (name.find('/') != std::string::npos) {
        found = name;
    } else {
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "";
        // The bound includes dirs.size() so that an empty last element is seen; an empty element
        // means the current directory. "/usr/bin:" is tried as "/usr/bin" and then ".", and an
        // unset PATH as "." alone.
        for (std::size_t at = 0; at <= dirs.size();) {
            std::size_t end = dirs.find(':', at);
            if (end == std::string::npos) end = dirs.size();
            const std::string dir = end > at ? dirs.substr(at, end - at) : ".";
            const std::string candidate = dir + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0) {
                found = candidate;
                break;
            }
            at = end + 1;
        }
    }
    if (found.empty()) return found;
    char resolved[4096];
    // Resolving links matters to compilerIdentity: it takes size and time from the real compiler
    // file, which change with an update even when the link stays the same.
    return realpath(found.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string hashOf(const std::string& a, const std::string& b);
bool readWhole(const std::string& path, std::string& out);
bool writeWhole(const std::string& path, const std::string& text);
bool makeDirectories(const std::string& path);

// The compiler's --version text; empty when it cannot be run. Asked once
// per process and compiler, and kept in the cache folder under the
// compiler's file (path, size, time, inode), so that a run that finds its
// object in the cache starts no program at all.
const std::string& compilerIdentity() {
    CompiledRunState& s = state();
    const std::string compiler = compilerName();
    if (s.identityKnown && s.identityOf == compiler) return s.identity;
    // Recorded before the lookup, so the early returns below leave a remembered empty identity,
    // which objectFor takes as "no compiler".
    s.identityOf = compiler;
    s.identityKnown = true;
    s.identity.clear();
    const std::string file = programFile(compiler);
    struct stat st{};
    if (file.empty() || stat(file.c_str(), &st) != 0) return s.identity;
    const std::string dir = compiledCacheDirectory();
    const std::string kept = dir + "/compiler-" +
                             hashOf(file, std::to_string(st.st_size) + "." + std::to_string(st.st_mtim.tv_sec) + "." +
                                              std::to_string(st.st_mtim.tv_nsec) + "." + std::to_string(st.st_ino)) +
                             ".id";
    // readWhole succeeds on an empty file as well, so an empty text is treated as not kept and the
    // compiler is asked again.
    if (readWhole(kept, s.identity) && !s.identity.empty()) return s.identity;
    std::string text;
    const int status = runProgram({file, "--version"}, "", &text);
    s.identity = status == 0 && !text.empty() ? text : std::string();
    // Failing to keep the text costs only another --version call in the next process. The rename
    // puts the finished file in place in one step, so no reader finds half of it.
    if (!s.identity.empty() && makeDirectories(dir)) {
        const std::string temp = kept + "." + std::to_string(getpid());
        if (writeWhole(temp, s.identity)) std::rename(temp.c_str(), kept.c_str());
    }
    return s.identity;
}

// Each byte is XORed in and the state multiplied, modulo 2^64. The extra 0xFF after each string
// marks where it ends, so that ("ab", "c") and ("a", "bc") do not run together into the same
// bytes. The result is 16 hexadecimal digits and is used for file names.
std::string hashOf(const std::string& a, const std::string& b) {
    std::uint64_t h = 1469598103934665603ULL;
    auto mix = [&h](const std::string& text) {
        for (unsigned char c : text) {
            h ^= c;
            h *= 1099511628211ULL;
        }
        h ^= 0xFF;
        h *= 1099511628211ULL;
    };
    mix(a);
    mix(b);
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// Makes each missing level in turn: "/a/b" gives "/a", then "/a/b". Starting at 1 skips the
// leading slash. A level that exists is accepted whatever it is, so the stat at the end checks
// that the last one is a directory; an empty path fails there.
bool makeDirectories(const std::string& path) {
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Leaves `out` as it was when the file cannot be opened.
bool readWhole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// The flush comes before the result is taken, so that a write error still sitting in the buffer,
// such as a full disk, is returned as false. A failed open ends up there too.
bool writeWhole(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

bool exists(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0;
}

bool loadObject(const std::string& path, LoadedObject& object, std::string& error) {
    // RTLD_NOW makes an unresolved name fail here and not in the middle of a run. RTLD_LOCAL is
    // needed because each object defines functions of the same names, which must not be bound to
    // one another.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : path;
        return false;
    }
    object.execution = reinterpret_cast<NativeTable::Fn>(dlsym(handle, kExecutionFunction));
    object.output = reinterpret_cast<NativeTable::Fn>(dlsym(handle, kOutputFunction));
    // These four may come back null, as the text does not always contain the whole step. Only the
    // two table functions are required below.
    object.stepEvaluate = reinterpret_cast<NativeStep::Fn>(dlsym(handle, kStepEvaluateFunction));
    object.stepIntegrate = reinterpret_cast<NativeStep::Fn>(dlsym(handle, kStepIntegrateFunction));
    object.stepSignals = reinterpret_cast<NativeStep::Fn>(dlsym(handle, kStepSignalsFunction));
    object.stepRecords = reinterpret_cast<NativeStep::Fn>(dlsym(handle, kStepRecordsFunction));
    if (object.execution && object.output) return true;
    error = path + " lacks its table functions";
    dlclose(handle);
    return false;
}

// The object for `text`: from this process, the cache, or the compiler.
bool objectFor(const std::string& text, LoadedObject& object) {
    CompiledRunState& s = state();
    if (auto found = s.loaded.find(text); found != s.loaded.end()) {
        object = found->second;
        return true;
    }
    const std::string& identity = compilerIdentity();
    if (identity.empty()) {
        tellOnce("Compiled run: no C compiler (\"" + compilerName() + "\" cannot be run); the run goes interpreted");
        return false;
    }
    const std::string dir = compiledCacheDirectory();
    if (!makeDirectories(dir)) {
        tellOnce("Compiled run: the cache folder " + dir + " cannot be made; the run goes interpreted");
        return false;
    }
    // The compiler's identity is part of the name, so another compiler or version builds its own
    // object instead of taking over an old one.
    const std::string base = dir + "/" + hashOf(identity, text);
    std::string stored;
    std::string error;
    // The hash only finds the candidate; the stored source must equal the text before the object
    // is loaded. If any of these tests fails, the code goes on to compile and replaces the cached
    // pair.
    if (exists(base + ".so") && readWhole(base + ".c", stored) && stored == text && loadObject(base + ".so", object, error)) {
        ++s.counters.cacheLoads;
        s.loaded[text] = object;
        return true;
    }
    // Built under a name of this process, then renamed into place, so
    // that a run in another process never loads a half-written object.
    const std::string temp = base + "." + std::to_string(getpid());
    const std::string log = base + ".log";
    if (!writeWhole(temp + ".c", text)) {
        tellOnce("Compiled run: " + temp + ".c cannot be written; the run goes interpreted");
        return false;
    }
    // -ffp-contract=off keeps a * b + c as two rounded operations; a fused one could change the
    // last bits of a result. -fPIC and -shared make an object that dlopen accepts, and -lm
    // supplies the math functions the forms call.
    const int status = runProgram({compilerName(), "-O2", "-fPIC", "-shared", "-ffp-contract=off", "-o",
                                   temp + ".so", temp + ".c", "-lm"},
                                  log, nullptr);
    // The log is left in place here because the message points to it; it is removed only after a
    // successful compile.
    if (status != 0) {
        std::remove((temp + ".c").c_str());
        std::remove((temp + ".so").c_str());
        tellOnce(status < 0 ? "Compiled run: no C compiler (\"" + compilerName() +
                                  "\" cannot be run); the run goes interpreted"
                            : "Compiled run: the C compiler failed (its messages are in " + log +
                                  "); the run goes interpreted");
        return false;
    }
    ++s.counters.compiles;
    std::remove(log.c_str());
    // The object goes first and its source second. A reader accepts an object only with a matching
    // source beside it, so under a new name the pair becomes usable only once both are there.
    if (std::rename((temp + ".so").c_str(), (base + ".so").c_str()) != 0 ||
        std::rename((temp + ".c").c_str(), (base + ".c").c_str()) != 0) {
        std::remove((temp + ".c").c_str());
        std::remove((temp + ".so").c_str());
        tellOnce("Compiled run: the cache folder " + dir + " cannot be written; the run goes interpreted");
        return false;
    }
    if (!loadObject(base + ".so", object, error)) {
        tellOnce("Compiled run: the compiled table cannot be loaded (" + error + "); the run goes interpreted");
        return false;
    }
    s.loaded[text] = object;
    return true;
}

// The function of one table: its entries in order, each a C form or a call.
// True when some entry has a C form.
bool lowerFunction(const char* name, const CompiledTable<CompiledBlock>& table, std::vector<const void*>& addresses,
                   std::string& out) {
    bool anyForm = false;
    out += "void ";
    out += name;
    out += "(const void *const *s, const void *t, dvx_call call) {\n";
    for (std::size_t i = 0; i < table.entries.size(); ++i) {
        const CompiledBlock& entry = table.entries[i];
        const BlockRunSteps& steps = behaviorOf(entry.block).run;
        // Only an entry the walk would run by its plain form: a gate, the
        // catalogue routine or an add-on call is called back.
        if (entry.compiled && entry.run == entry.compiled && steps.cForm) {
            // A form that declines may already have taken slots. Cutting the list back to the mark
            // keeps the slot numbers in the text in step with the addresses, since the next slot
            // number is simply the list's length.
            const std::size_t mark = addresses.size();
            CFormText form(addresses, static_cast<int>(i));
            if (steps.cForm(entry, form)) {
                out += form.text();
                anyForm = true;
                continue;
            }
            addresses.resize(mark);
        }
        const std::size_t mark = addresses.size();
        // Second try, with the type's catalogue form. No index is given to this CFormText, because
        // writeEntryCForm receives it directly and writes its own call back.
        CFormText form(addresses);
        if (writeEntryCForm(entry, static_cast<int>(i), form)) {
            out += form.text();
            anyForm = true;
            continue;
        }
        addresses.resize(mark);
        // The call stands at the entry's own place, so the table's order is kept: if only the
        // second of three entries has no form, the function is an assignment, call(t, 1) and
        // another assignment.
        out += "    call(t, " + std::to_string(i) + ");\n";
    }
    out += "}\n";
    return anyForm;
}

}  // namespace

// The new slot's number is the list's length before the push: with two addresses held, the next is
// "2". Addresses are not compared, so one that is read twice takes two slots.
std::string CFormText::slot(const void* address) {
    addresses_.push_back(address);
    return std::to_string(addresses_.size() - 1);
}

// With a store attached, the value's place there is used if it has one; an empty answer falls back
// to a slot. Both double output functions follow the same rule.
std::string CFormText::read(const double* value) {
    if (store_)
        if (std::string place = store_->place(value); !place.empty()) return place;
    return "D(" + slot(value) + ")";
}

// Integer elements go through a slot even when a store is attached, as does outputInteger.
std::string CFormText::readInteger(const std::int16_t* value) { return "I(" + slot(value) + ")"; }

std::string CFormText::output(const Node* block) {
    if (store_)
        if (std::string place = store_->place(&block->out.v.d); !place.empty()) return place;
    return "O(" + slot(&block->out.v.d) + ")";
}

std::string CFormText::time() { return store_ ? store_->time : read(&runState().simTime); }

// Without a store this needs the entry index given to the constructor, as lowerFunction does for a
// type's run form.
std::string CFormText::callBack() {
    return store_ ? store_->callBack() : "call(t, " + std::to_string(entry_) + ")";
}

std::string CFormText::outputInteger(const Node* block) { return "OI(" + slot(&block->out.v.i) + ")"; }
std::string CFormText::output(double* value) {
    if (store_)
        if (std::string place = store_->place(value); !place.empty()) return place;
    return "O(" + slot(value) + ")";
}

std::string CFormText::outputInteger(std::int16_t* value) { return "OI(" + slot(value) + ")"; }

// Adds the indent and the semicolon, so callers pass the statement without one.
void CFormText::statement(const std::string& text) { text_ += "    " + text + ";\n"; }

CompiledRunOptions& compiledRunOptions() { return state().options; }

// Saves only the enabled flag and sets it for the scope's lifetime. Nested scopes must end in
// reverse order, so that each restores the value it found.
CompiledRunScope::CompiledRunScope(bool enabled) : saved_(compiledRunOptions().enabled) {
    compiledRunOptions().enabled = enabled;
}

CompiledRunScope::~CompiledRunScope() { compiledRunOptions().enabled = saved_; }

const CompiledRunCounters& compiledRunCounters() { return state().counters; }

CompiledRunCounters& compiledRunCountersToUpdate() { return state().counters; }

// Relative values of XDG_CACHE_HOME and HOME are passed over, as they would make the cache depend
// on the current directory. The user database is asked next; without an absolute path there
// either, the folder falls under /nonexistent, where makeDirectories normally fails and the run
// goes interpreted.
std::string compiledCacheDirectory() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/dravex/compiled";
    const char* home = std::getenv("HOME");
    if (!home || *home != '/') {
        // Never a folder others may write into: the objects are loaded.
        const passwd* user = getpwuid(getuid());
        home = user && user->pw_dir && *user->pw_dir == '/' ? user->pw_dir : "/nonexistent";
    }
    return std::string(home) + "/.cache/dravex/compiled";
}

namespace {

// D reads a double through its slot and O is the writable counterpart. This text is part of what
// gets hashed and compared, so a change to it leads to new objects and not to reuse of cached
// ones.
const char* const kPrelude =
    "/* Dravex step tables, lowered to C. */\n"
    "#include <math.h>\n"
    "typedef void (*dvx_call)(const void *entries, int index);\n"
    "#define D(k) (*(const double *)s[k])\n"
    "#define O(k) (*(double *)s[k])\n";

std::string prelude() { return std::string(kPrelude) + kCFormPrelude; }

// Both tables' text; false when neither has a C form (the walk then makes
// exactly the calls the compiled code would).
bool lowerBoth(const ExecutionLists& l, std::vector<const void*>& execution, std::vector<const void*>& output,
               std::string& text) {
    text = prelude();
    // Two separate variables, because joining the calls directly with || would skip the second one
    // when the first returns true. The text would then lack the output function, and loadObject
    // refuses an object without both.
    const bool a = lowerFunction(kExecutionFunction, l.compiledExecution, execution, text);
    const bool b = lowerFunction(kOutputFunction, l.compiledOutputRun, output, text);
    return a || b;
}

}  // namespace

// Uses the execution function's name whichever table is passed, and returns the text even if each
// entry is only a call back.
std::string lowerTableToC(const CompiledTable<CompiledBlock>& table, std::vector<const void*>& addresses) {
    std::string text = prelude();
    lowerFunction(kExecutionFunction, table, addresses, text);
    return text;
}

bool lowerCompiledTables(ExecutionLists& l) {
    // Cleared first, so that an early return leaves no functions or addresses from an earlier
    // ordering on the tables.
    l.compiledExecution.native = NativeTable{};
    l.compiledOutputRun.native = NativeTable{};
    l.nativeStep = NativeStep{};
    std::vector<const void*> execution;
    std::vector<const void*> output;
    std::string text;
    // Not a failure: with no form in either table nothing is compiled, and the empty native
    // members leave the work to the walk.
    if (!lowerBoth(l, execution, output, text)) return true;
    // The whole step goes into the same object: one compile serves both.
    NativeStep step;
    // Has to be added before objectFor, since the finished text is both what is compiled and the
    // key it is found by.
    const bool whole = lowerWholeStepToC(l, simSettings().method, step, text);
    LoadedObject object;
    if (!objectFor(text, object)) {
        ++state().counters.fallbacks;
        return false;
    }
    // Slot k in the text is element k of the vector moved here, so the vector must stay in its
    // order, and the addresses in it must stay valid, for as long as the function is called.
    l.compiledExecution.native = NativeTable{object.execution, std::move(execution)};
    l.compiledOutputRun.native = NativeTable{object.output, std::move(output)};
    // The whole step is taken only with all four functions present; otherwise nativeStep stays
    // empty while the two tables still run compiled.
    if (whole && object.stepEvaluate && object.stepIntegrate && object.stepSignals && object.stepRecords) {
        step.evaluate = object.stepEvaluate;
        step.integrate = object.stepIntegrate;
        step.writeSignals = object.stepSignals;
        step.writeRecords = object.stepRecords;
        l.nativeStep = std::move(step);
        ++state().counters.lowerSteps;
    }
    return true;
}

// Forgets the loaded objects without closing them, so function pointers still held by a table
// remain valid. The next lowering then has to go to the disk cache or the compiler again.
void resetCompiledRunsForTests() {
    CompiledRunState& s = state();
    s.options = CompiledRunOptions{};
    s.loaded.clear();
    s.identityOf.clear();
    s.identity.clear();
    s.identityKnown = false;
    s.told.clear();
    s.counters = {};
}

}  // namespace dvx
