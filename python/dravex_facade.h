// The core as the Python module sees it: one session over the batch road.
//
// Everything the module does goes through these few calls, so that the
// core's modules may be reshaped without the module noticing. The session
// behaves as `dravex -re` does: the core starts as the batch road starts
// it, questions take their safe batch default, messages are collected
// instead of printed (repeats counted as on stderr), a run shows no end
// message and its exit code is the batch run's.
//
// The core holds one diagram per process. `openDiagram` replaces the one
// open before; its handle number changes, and calls naming an older
// handle fail with kReplacedMessage (kClosedMessage after closeDiagram).
//
// The calls are not reentrant: the caller serialises them (the module does
// it while the interpreter's lock is released for a run).
#pragma once

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace dvx::facade {

// A refusal or failure; what() is the program's message (several joined by
// newlines).
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr const char* kClosedMessage = "this diagram was closed";
constexpr const char* kReplacedMessage =
    "this diagram is no longer open: a later dravex.open() replaced it (the core holds one diagram per process)";

struct BlockInfo {
    int id = 0;
    std::string name;
    std::string path;        // as --set names it ("loop.gain")
    std::string compound;    // the enclosing compounds' path, "" at the top level
    std::string type;        // the catalogue name ("gain", "integrator", ...)
    std::vector<double> parameters;   // the set values
};

struct SettingsValues {
    double start = 0, end = 0, step = 0, seed = 0;
    int method = 0;          // 170..176
};

// A change of the settings, as the run overrides take it.
struct SettingsChange {
    std::optional<double> start, end, step, seed;
    std::optional<int> method;
};

// One table of numbers: rows of equal length (short rows are padded with
// NaN).
struct Table {
    std::size_t columns = 0;
    std::vector<double> values;   // row after row
    std::size_t rows() const { return columns ? values.size() / columns : 0; }
};

struct ExportFile {
    std::string name;        // the block's path (its name is the file name)
    std::string path;        // where the run wrote it
    bool written = false;    // false: no file was there after the run
    std::string text;        // the file as it stood when the run ended
};

struct PlotSamples {
    int id = 0;
    std::string name;
    std::vector<int> inputs;            // the connected inputs, 1-based
    std::vector<std::vector<double>> traces;   // one per connected input
};

struct RunOutcome {
    int exitCode = 0;
    bool interrupted = false;            // the stop came from SIGINT
    std::vector<std::string> messages;
    std::vector<ExportFile> exports;
    std::vector<PlotSamples> plots;
};

struct OptimizationResult {
    bool converged = false;
    std::vector<std::pair<std::string, double>> parameters;
    double cost = 0;
    RunOutcome run;                      // the last run, at those values
};

// Opens the diagram at `path` (".dvx" appended when it has no extension)
// and returns the new handle. Failure: the file could not be read.
int openDiagram(const std::string& path);

// Closes the open diagram (an empty one remains); the handle stops working.
void closeDiagram(int handle);

// The file name of the open diagram.
std::string diagramFile(int handle);

std::vector<BlockInfo> blocks(int handle);

// `--set NAME=VALUE` exactly: `text` is the word after --set.
void setParameter(int handle, const std::string& text);

SettingsValues settings(int handle);
// The values go through the same checks as --start, --end, --step and
// --seed; a method is given by its code 170..176. Nothing changes on a
// refusal.
void changeSettings(int handle, const SettingsChange& change);

// The method code named by `name`: the status bar's short names ("RK4"),
// the setup dialog's long names, matched without regard to case. Failure
// for an unknown name.
int methodCodeNamed(const std::string& name);
const char* methodName(int code);

// One run of the open diagram to its end time, as Go of `dravex -re`. With
// `outputDir` every file the run writes goes there (--output-dir). When
// `catchInterrupt` is set, SIGINT stops the run as Stop does for its
// length. Failure: the output folder was refused.
// compiled: a compiled run (engine/compiled_run.h).
RunOutcome run(int handle, const std::optional<std::string>& outputDir, bool catchInterrupt, bool compiled = false);

// The diagram's optimization with its own settings, and the last run.
// Failure: the optimizer could not start (its message).
OptimizationResult optimize(int handle, const std::optional<std::string>& outputDir, bool catchInterrupt);

// Writes the diagram to `path`; the open diagram keeps its own file name.
void save(int handle, const std::string& path);

// Messages shown since the last call (open, set, save), oldest first.
std::vector<std::string> takeMessages();

// The rows of an export file's text: lines of numbers separated by blanks,
// tabs or commas; "#" lines (headers) and empty lines are skipped; the
// run-time text of a not-a-number reads as NaN, an exponent beyond the
// double range as an infinity.
Table parseExportText(const std::string& text);

// Ends the session (at interpreter exit): the diagram deleted, add-ons
// and the driver unloaded, the log closed.
void shutDown();

}  // namespace dvx::facade
