/*
 * Runs the core as one batch session in the calling process. The first openDiagram starts the core
 * with a host that stores messages instead of showing them, and hands out a handle; calls on the
 * diagram check that handle, so one from a diagram since replaced or closed is refused. Runs and
 * optimizations share one path, which sets folders and the interrupt handler, executes at a
 * recovery point, then copies exports, plot samples and messages into the outcome. The session,
 * the core's settings and the working directory are process-wide state, so calls must not overlap.
 */
#include "python/dravex_facade.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>

#include "app/batch_optimization.h"
#include "app/command_line.h"
#include "app/diagram_commands.h"
#include "app/message_loop.h"
#include "app/run_overrides.h"
#include "app/shell_main.h"
#include "blocks/data_file.h"
#include "blocks/plot_record.h"
#include "engine/compiled_run.h"
#include "engine/optimization_settings.h"
#include "engine/read_input.h"
#include "engine/run_state.h"
#include "engine/sim_commands.h"
#include "engine/sim_settings.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/block_type.h"
#include "model/model_state.h"
#include "model/names.h"
#include "model/node.h"
#include "model/shell_state.h"
#include "model/util/command_numbers.h"
#include "model/util/exit_codes.h"
#include "model/util/host.h"
#include "model/util/list.h"
#include "model/util/output_folder.h"
#include "model/util/recovery.h"

namespace dvx::facade {

namespace fs = std::filesystem;

namespace {

// The host of the session: the batch host's texts and answers, collected
// instead of printed. A pump takes over a pending SIGINT as Stop.
class CollectingHost final : public Host {
public:
    // Answers at once, since nobody is there to press a button, and keeps the answer in the stored
    // line when the box offered more than OK. During a run the current block is named too, as the
    // caller sees the text only afterwards.
    int messageBox(const char* text, unsigned style) override {
        const int answer = batchAnswer(style);
        std::string line = text;
        const RunState& run = runState();
        if (run.active && run.currentBlock) line += std::string(" [block ") + nameWithId(run.currentBlock) + "]";
        if ((style & DVX_MB_TYPEMASK) != DVX_MB_OK) line += std::string(" [answered: ") + buttonName(answer) + "]";
        add(line);
        return answer;
    }
    void statusNote(const char* text) override { add(text); }
    void invalidateStatusField(int) override {}
    void invalidateBlock(Node*) override {}
    void setWaitCursor(bool) override {}
    bool announcesMessages() const override { return true; }
    bool pumpOneMessage() override {
        // The plain load keeps the usual case cheap; the exchange consumes the flag, so one signal
        // causes one stop. The interrupted member remembers it for runInSession.
        if (interruptPending.load(std::memory_order_relaxed) && interruptPending.exchange(false)) {
            interrupted = true;
            noteMessageHandling();
            stopCommand();
        }
        // Commands are not taken from the queue: nothing of the session
        // posts one but the batch road's Exit at the end of a run, which
        // must not close the diagram here.
        return pumpExchange();
    }
    void beep() override {}
    ScreenSize screenSize() const override { return {1024, 768}; }
    bool isBatch() const override { return true; }
    void setClipboardText(const std::string& text) override { clipboard_ = text; }
    std::string clipboardText() override { return clipboard_; }

    // Hands over the lines and starts afresh. A pending repeat count is written out first, or it
    // would be lost; forgetting the last line lets the same text be stored again instead of
    // counting as a repeat of a line already handed out.
    std::vector<std::string> take() {
        flushRepeats();
        lastLine_.clear();
        std::vector<std::string> out;
        out.swap(lines_);
        return out;
    }

    std::atomic<bool> interruptPending{false};
    bool interrupted = false;

private:
    // Folds equal neighbours, so a warning given at each step does not fill memory: A, A, A, B is
    // stored as A, "(last message repeated 2 more times)", B.
    void add(const std::string& line) {
        if (line == lastLine_) {
            ++repeats_;
            return;
        }
        flushRepeats();
        lines_.push_back(line);
        lastLine_ = line;
    }
    void flushRepeats() {
        if (repeats_ > 0)
            lines_.push_back("(last message repeated " + std::to_string(repeats_) + " more time" +
                             (repeats_ == 1 ? "" : "s") + ")");
        repeats_ = 0;
    }

    std::vector<std::string> lines_;
    std::string lastLine_;
    long repeats_ = 0;
    std::string clipboard_;
};

struct Session {
    bool started = false;
    int handle = 0;        // the open diagram's; 0: none
    // Only ever grows, also across shutDown and a new start, so a handle number is not given out
    // twice.
    int lastHandle = 0;
    int closedHandle = 0;  // the handle closeDiagram ended
    CollectingHost host;
};

// Built on first use and kept until the process ends, so the host registered with the core stays
// valid for as long as the core may call it.
Session& session() {
    static Session s;
    return s;
}

// The core's C interface, promoted to the process's global scope, so that
// libraries the core loads (the real-time driver, add-ons) find the calls
// they import, as they find them in the program.
void exportCoreToLibraries() {
    Dl_info info{};
    // The address of a function of our own tells the loader's path of this module. RTLD_NOLOAD
    // then reopens the copy already in memory, without loading a second, and RTLD_GLOBAL widens
    // its visibility. A failure is ignored here.
    if (dladdr(reinterpret_cast<void*>(&openDiagram), &info) && info.dli_fname)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL);
}

void ensureStarted() {
    Session& s = session();
    if (s.started) return;
    exportCoreToLibraries();
    // Set before the core starts, so messages of the start are collected as well.
    setHost(&s.host);
    // The flags of -re without its Go: no end message, the batch answers
    // and exit codes; Exit is posted at a run's end but never taken.
    CommandLineOptions options;
    options.startupFlags = kNoEndMessage | kExitAfterRun;
    startBatchCore(options);
    s.started = true;
}

void checkHandle(int handle) {
    const Session& s = session();
    // Tested first, because closing sets the session's handle to 0 and the next test would report
    // the diagram as replaced. Opening twice gives 1 and 2; after closing 2, handle 2 is reported
    // as closed and 1 as replaced.
    if (handle != 0 && handle == s.closedHandle) throw Failure(kClosedMessage);
    if (handle == 0 || handle != s.handle) throw Failure(kReplacedMessage);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : "\n") + l;
    return out;
}

// Applies override words (as the command line gives them) or fails with
// their refusals.
void applyOverrideWords(const std::vector<std::string>& words) {
    RunOverrides overrides;
    extractRunOverrides(words, overrides);
    const std::vector<std::string> refused = applyRunOverrides(overrides);
    if (!refused.empty()) throw Failure(joined(refused));
}

// Seventeen significant digits bring any finite double back unchanged when read again: 0.1 becomes
// 0.10000000000000001. The longest such text has 24 characters, well within the buffer.
std::string exactText(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// The working directory the batch road runs in (the diagram's folder, as
// Open leaves it), and the caller's back afterwards.
class FolderGuard {
public:
    // An empty folder means stay here and only restore later, as openDiagram needs. Errors go to
    // ec instead of being thrown: if the folder can not be entered, work goes on in the present
    // one.
    explicit FolderGuard(const std::string& folder) {
        std::error_code ec;
        previous_ = fs::current_path(ec);
        if (ec) previous_.clear();
        if (!folder.empty()) fs::current_path(folder, ec);
    }
    ~FolderGuard() {
        std::error_code ec;
        if (!previous_.empty()) fs::current_path(previous_, ec);
    }
    FolderGuard(const FolderGuard&) = delete;
    FolderGuard& operator=(const FolderGuard&) = delete;

private:
    fs::path previous_;
};

// Only sets a flag, since little else is allowed in a signal handler; the stop itself happens in
// pumpOneMessage. InterruptGuard has already built the session by calling session() before it
// installs this.
extern "C" void onInterrupt(int) { session().host.interruptPending.store(true); }

// SIGINT stops the run for its length; the previous handler comes back.
class InterruptGuard {
public:
    explicit InterruptGuard(bool active) : active_(active) {
        // Cleared even when the guard is inactive, so an interrupt of an earlier run does not mark
        // this one.
        session().host.interruptPending.store(false);
        session().host.interrupted = false;
        if (!active_) return;
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        // System calls cut short by the signal are resumed where the system permits it, so file
        // work in the core is not failed by a Ctrl+C.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous_);
    }
    ~InterruptGuard() {
        if (active_) sigaction(SIGINT, &previous_, nullptr);
    }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    bool active_;
    struct sigaction previous_ {};
};

// The output folder of one run, set back to none afterwards.
class OutputFolderGuard {
public:
    explicit OutputFolderGuard(const std::optional<std::string>& folder) {
        if (!folder) return;
        std::error_code ec;
        // Made absolute against the caller's working directory: "out" called from /work means
        // /work/out, wherever the diagram lies.
        const std::string absolute = fs::absolute(*folder, ec).string();
        applyOverrideWords({"--output-dir", ec ? *folder : absolute});
        set_ = true;
    }
    ~OutputFolderGuard() {
        if (set_) setRunOutputFolder("");
    }
    OutputFolderGuard(const OutputFolderGuard&) = delete;
    OutputFolderGuard& operator=(const OutputFolderGuard&) = delete;

private:
    bool set_ = false;
};

bool isSystemVariable(const Node* b) {
    for (const Node* v : modelState().systemVariables)
        if (v == b) return true;
    return false;
}

// Visits the blocks in list order, passing over empty entries, the root compound and the system
// variables, which are not blocks of the user's diagram.
template <typename Fn>
void forEachBlock(Fn fn) {
    for (int i = 0; i < blockCount(); ++i) {
        Node* b = static_cast<Node*>(listElement(&globalNodes(), i));
        if (b && b != rootCompound() && !isSystemVariable(b)) fn(b);
    }
}

// The whole of a regular file, read at once into its string.
std::string slurp(const std::string& path, bool& ok) {
    // Becomes true only when a read reports the end of the file. A missing file, one that is not
    // regular or a read error leaves it false with an empty text.
    ok = false;
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        text.resize(static_cast<std::size_t>(info.st_size));
        std::size_t got = 0;
        for (;;) {
            // Also needed when the size was right: a read into no space returns 0 and would pass
            // for the end of the file. A 10-byte file is read whole, the buffer grows to 65546,
            // the next read returns 0 and the text is cut back to 10.
            if (got == text.size()) text.resize(text.size() + 65536);   // the file grew
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);
    }
    ::close(fd);
    if (!ok) text.clear();
    return text;
}

// What the run left: the export files as they stand and the samples of
// every plot.
void collectResults(RunOutcome& out) {
    // Must run while the guards of runInSession still hold, because the paths depend on the run's
    // output folder and a relative one on the working directory.
    forEachBlock([&](Node* b) {
        if (b->kind == kKindExport && dataFileRecord(b)) {
            ExportFile e;
            e.name = blockPath(b);
            e.path = runOutputPath(dataFilePath(b));
            e.text = slurp(e.path, e.written);
            out.exports.push_back(std::move(e));
        } else if (const PlotRecord* r = plotRecord(b)) {
            PlotSamples p;
            p.id = b->id;
            p.name = blockPath(b);
            for (int t = 0; t < kPlotTraces; ++t) {
                // Inputs count from 1, traces from 0. With inputs 1 and 3 connected, inputs is {1,
                // 3} and traces holds the samples of traces 0 and 2, so equal positions belong
                // together. A connected input without samples keeps its place with an empty trace.
                if (!inputConnected(b, t + 1)) continue;
                const DList& samples = r->traces[t].samples;
                p.inputs.push_back(t + 1);
                p.traces.emplace_back(samples.items, samples.items + (samples.curSize > 0 ? samples.curSize : 0));
            }
            out.plots.push_back(std::move(p));
        }
    });
}

// The common road of run and optimize; body is the part that differs. The guards end in reverse
// order, also when something throws, which restores the caller's folder and clears the output
// folder.
template <typename Fn>
RunOutcome runInSession(int handle, const std::optional<std::string>& outputDir, bool catchInterrupt, Fn body) {
    checkHandle(handle);
    Session& s = session();
    s.host.take();   // earlier messages belong to the diagram, not to this run
    RunOutcome out;
    {
        // Has to precede FolderGuard, as a relative output folder is resolved against the caller's
        // directory, which the next line leaves.
        OutputFolderGuard folder(outputDir);
        FolderGuard cwd(shellState().currentDirectory);
        {
            InterruptGuard interrupt(catchInterrupt);
            // Reset so that the code read below comes from this run and not from an earlier one.
            shellState().exitCode = kExitSuccess;
            runAtRecoveryPoint(body);
        }
        // A Ctrl+C after the last step is not lost either.
        out.interrupted = s.host.interrupted || s.host.interruptPending.exchange(false);
        out.exitCode = shellState().exitCode;
        collectResults(out);
    }
    out.messages = s.host.take();
    return out;
}

// Compares whole names without regard to case: "euler" equals "Euler", but "Eul" does not, as b
// still has letters left. The casts are needed because tolower is undefined for negative char
// values.
bool sameLetters(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

}  // namespace

int openDiagram(const std::string& path) {
    ensureStarted();
    Session& s = session();
    // Refused before anything is touched, so the active run keeps its diagram and settings.
    if (runState().active) throw Failure("a run is active");
    // The diagram replaced is discarded without the unsaved-changes question,
    // and the next starts from the settings a batch run starts with (New
    // keeps the method, and a file need not name every setting).
    setDiagramModified(false);
    // Withdrawn before the attempt: the old diagram is given up from here on, so a failed open
    // leaves no valid handle, not even the previous one.
    s.handle = 0;
    simSettings() = SimSettings{};
    optimizationSettings() = OptimizationSettings{};
    bool opened = false;
    {
        // Opening moves the working directory to the diagram's folder; the guard brings the
        // caller's back.
        FolderGuard cwd("");
        runAtRecoveryPoint([&] { opened = openDiagramFile(path, false, false); });
    }
    // The collected messages become the error text. After a successful open they stay stored until
    // takeMessages, or are dropped by the next run.
    if (!opened) throw Failure(joined(s.host.take()));
    s.handle = ++s.lastHandle;
    return s.handle;
}

void closeDiagram(int handle) {
    checkHandle(handle);
    setDiagramModified(false);
    runAtRecoveryPoint([] { newDiagram(); });
    session().handle = 0;
    // Remembers just the latest closed handle, which lets checkHandle tell closed from replaced.
    session().closedHandle = handle;
}

std::string diagramFile(int handle) {
    checkHandle(handle);
    return currentFileName();
}

std::vector<BlockInfo> blocks(int handle) {
    checkHandle(handle);
    std::vector<BlockInfo> out;
    forEachBlock([&](Node* b) {
        BlockInfo info;
        info.id = b->id;
        info.name = b->name ? b->name : "";
        info.path = blockPath(b);
        // The path ends with the block's own name, so the rest is its compound and a dot.
        // "Tank.Valve" has 10 characters, "Valve" 5: dot is 5 and the compound the first 4,
        // "Tank". For a block at the top dot is 0 and the compound empty.
        const std::size_t dot = info.path.size() - info.name.size();
        info.compound = dot > 0 ? info.path.substr(0, dot - 1) : "";
        info.type = b->blockType && b->blockType->name ? b->blockType->name : "";
        const int n = blockParamCount(b);
        // Copies the second half of the array: with n = 3, entries 3 to 5.
        if (b->params) info.parameters.assign(b->params + n, b->params + 2 * n);
        out.push_back(std::move(info));
    });
    return out;
}

void setParameter(int handle, const std::string& text) {
    checkHandle(handle);
    applyOverrideWords({"--set", text});
}

SettingsValues settings(int handle) {
    checkHandle(handle);
    const SimSettings& s = simSettings();
    return {s.startTime, s.endTime, s.stepSize, s.randomSeed, s.method};
}

void changeSettings(int handle, const SettingsChange& change) {
    checkHandle(handle);
    // Checked before anything is applied, so a bad method leaves the other settings alone too.
    if (change.method && !methodShortName(*change.method))
        throw Failure("method " + std::to_string(*change.method) +
                      ": not an integration method (170 Euler ... 176 Backward Euler (Stiff))");
    std::vector<std::string> words;
    // Numbers travel as command-line words and so meet the same checks as there; a step of 0.1
    // becomes "--step" "0.10000000000000001".
    auto add = [&](const char* option, const std::optional<double>& v) {
        if (!v) return;
        words.push_back(option);
        words.push_back(exactText(*v));
    };
    add("--start", change.start);
    add("--end", change.end);
    add("--step", change.step);
    add("--seed", change.seed);
    if (!words.empty()) applyOverrideWords(words);
    // Comes last, since a refusal of the words above throws and must leave the method unchanged.
    if (change.method) simSettings().method = *change.method;
}

// Tries the short and the long name of each code in turn, ignoring case; the codes from Euler to
// Backward Euler must stay contiguous, each with both names, for these loops to hold.
int methodCodeNamed(const std::string& name) {
    for (int code = kMethodEuler; code <= kMethodBackwardEuler; ++code)
        if (sameLetters(name, methodShortName(code)) || sameLetters(name, methodLongName(code))) return code;
    std::string known;
    for (int code = kMethodEuler; code <= kMethodBackwardEuler; ++code)
        known += std::string(known.empty() ? "" : ", ") + "\"" + methodShortName(code) + "\"";
    throw Failure("method \"" + name + "\": not an integration method (" + known + ")");
}

const char* methodName(int code) {
    const char* name = methodShortName(code);
    // Never null, as the Python binding builds a std::string from it; an unknown code gives an
    // empty text.
    return name ? name : "";
}

RunOutcome run(int handle, const std::optional<std::string>& outputDir, bool catchInterrupt, bool compiled) {
    if (runState().active) throw Failure("a run is active");
    // Lives until the outcome is complete, so the choice covers this one run.
    const CompiledRunScope compiledRun(compiled);
    return runInSession(handle, outputDir, catchInterrupt, [] { dispatchAtRecoveryPoint(kCmdGo); });
}

OptimizationResult optimize(int handle, const std::optional<std::string>& outputDir, bool catchInterrupt) {
    if (runState().active) throw Failure("a run is active");
    OptimizationResult result;
    OptimizationOutcome outcome;
    result.run = runInSession(handle, outputDir, catchInterrupt, [&] { outcome = optimizeWithDiagramSettings(); });
    // An optimization that never started has no result to return, so its messages become the
    // error.
    if (!outcome.started) throw Failure(joined(result.run.messages));
    // Missing convergence must not look like success, but a more specific exit code from the run
    // is kept.
    if (!outcome.converged && result.run.exitCode == kExitSuccess) result.run.exitCode = kExitBlockError;
    result.converged = outcome.converged;
    result.parameters = outcome.parameters;
    result.cost = outcome.cost;
    return result;
}

void save(int handle, const std::string& path) {
    checkHandle(handle);
    const DiagramHooks& h = diagramHooks();
    std::error_code ec;
    const std::string absolute = fs::absolute(path, ec).string();
    bool written = false;
    // written stays false when no write hook is set or the body is left early, and both end in the
    // Failure below.
    runAtRecoveryPoint([&] { written = h.write && h.write(ec ? path : absolute); });
    if (!written) {
        std::string why = joined(session().host.take());
        throw Failure(why.empty() ? "Can not create " + path : why);
    }
}

std::vector<std::string> takeMessages() { return session().host.take(); }

// Turns the text into a full rectangle of numbers. Blank lines, lines starting with # and lines
// without a leading number give no row; "1, 2" followed by "3" gives two columns and the values 1,
// 2, 3, NaN.
Table parseExportText(const std::string& text) {
    Table table;
    std::vector<std::vector<double>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::vector<double> row;
        const char* p = line.c_str() + first;
        while (*p) {
            while (*p == ' ' || *p == '\t' || *p == ',' || *p == '\r') ++p;
            if (!*p) break;
            // Must come before strtod, which would read "1.#QNAN" as the number 1 and stop at the
            // #.
            if (std::strncmp(p, "1.#QNAN", 7) == 0 || std::strncmp(p, "-1.#QNAN", 8) == 0 ||
                std::strncmp(p, "1.#IND", 6) == 0 || std::strncmp(p, "-1.#IND", 7) == 0) {
                row.push_back(std::numeric_limits<double>::quiet_NaN());
                while (*p && *p != ' ' && *p != '\t' && *p != ',' && *p != '\r') ++p;
                continue;
            }
            char* end = nullptr;
            const double v = std::strtod(p, &end);
            // What was read before stays: "1 2 abc 3" gives the row 1, 2.
            if (end == p) {   // not a number: the rest of the line is not data
                break;
            }
            row.push_back(v);
            p = end;
        }
        if (!row.empty()) {
            table.columns = std::max(table.columns, row.size());
            rows.push_back(std::move(row));
        }
    }
    table.values.reserve(rows.size() * table.columns);
    for (const auto& row : rows) {
        table.values.insert(table.values.end(), row.begin(), row.end());
        // Pads to the widest row, which is known only after the whole text is read; hence the
        // separate rows first.
        table.values.insert(table.values.end(), table.columns - row.size(), std::numeric_limits<double>::quiet_NaN());
    }
    return table;
}

void shutDown() {
    Session& s = session();
    // Makes a second call harmless; a later openDiagram starts the core again.
    if (!s.started) return;
    setDiagramModified(false);
    shutDownBatchCore();
    s.handle = 0;
    s.started = false;
    // Removed last, so that messages given while the core shuts down still reach the collecting
    // host.
    setHost(nullptr);
}

}  // namespace dvx::facade
