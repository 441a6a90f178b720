// dravex-sweep: parameter sweeps and Monte-Carlo studies of one diagram,
// run by GNU parallel on this machine or as a Slurm job array.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "sweep/collect.h"
#include "sweep/runners.h"
#include "sweep/study.h"

namespace fs = std::filesystem;
using namespace dvx::sweep;

namespace {

// Exit codes of the program. finish chooses between the first two, and a Failure carries one of
// the others up to main. The run-one command stands apart: it passes on whatever runOne returns.
constexpr int kAllCompleted = 0;
constexpr int kSomeRunFailed = 1;
constexpr int kUsageError = 2;
constexpr int kRunnerMissing = 3;

const char* kUsage =
    "Usage:\n"
    "  dravex-sweep run DIAGRAM (--table FILE.csv | --grid NAME=FROM:TO:COUNT ...)\n"
    "               [--repeat N] [--study-seed S] [--study DIR] [--runner local|slurm|sequential]\n"
    "               [--jobs N] [--dravex PATH] [--partition P] [--time-limit T] [--throttle N]\n"
    "               [--no-submit] [--compiled]\n"
    "  dravex-sweep collect STUDY\n"
    "  dravex-sweep run-one STUDY INDEX\n"
    "\n"
    "A study runs DIAGRAM once per row of a plan. Column names are overrides:\n"
    "a block path (Kp, loop.Kp, Kp.2) sets that parameter, --start, --end,\n"
    "--step and --seed the simulation settings. --grid axes multiply; --repeat\n"
    "runs each row N times with seeds derived from --study-seed (default 1).\n"
    "Each run lands in STUDY/runs/NNNNN/ with its own settings and log folders.\n"
    "\n"
    "  --runner local       GNU parallel, --jobs at once (default: all cores);\n"
    "                       a study stopped half-way resumes where it was\n"
    "  --runner slurm       writes STUDY/job.sh, submits it with sbatch --array and\n"
    "                       prints the job id; run 'collect' when it has finished\n"
    "  --runner sequential  one run after the other, in this process\n"
    "  --compiled           compiled runs (dravex --compiled): the first run builds\n"
    "                       the compiled diagram, the others load it from the cache\n"
    "  collect              writes STUDY/summary.csv: overrides, exit code, wall\n"
    "                       time and the last row of each file a run wrote\n"
    "\n"
    "Exit codes: 0 every run completed (exit code 0), 1 some run failed or has\n"
    "not run, 2 a bad command line or study, 3 the runner is not installed.\n";

// An error that knows its exit code. It is also a std::runtime_error, so main has to catch it
// before std::exception, or the code would be lost.
struct Failure : std::runtime_error {
    int code;
    Failure(const std::string& what, int c) : std::runtime_error(what), code(c) {}
};

// readlink writes no terminating zero, so the string is built from the returned length. If the
// link cannot be read, the bare program name is used.
std::string selfPath() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("dravex-sweep");
}

// Prefers a dravex that lies beside this program; otherwise the bare name is left to be looked up
// later.
std::string defaultDravex() {
    fs::path beside = fs::path(selfPath()).parent_path() / "dravex";
    return fs::exists(beside) ? beside.string() : "dravex";
}

// Accepts a value just when strtol consumes all of it: "12x" stops at the x and is refused. The
// upper limit keeps the cast to int in range and also catches numbers too large for long, which
// strtol clamps.
int intArg(const std::string& option, const std::string& value, int low) {
    char* end = nullptr;
    long v = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end || v < low || v > 100000000)
        throw Failure(option + " " + value + ": a whole number from " + std::to_string(low) + " is needed",
                      kUsageError);
    return static_cast<int>(v);
}

// Last step of both run and collect. The summary is written even when runs failed or are absent;
// the return value alone tells the difference.
int finish(const Study& study) {
    CollectResult r = collectStudy(study);
    writeFileAtomically(study.folder + "/summary.csv", r.summaryCsv);
    std::fprintf(stderr, "%s\nsummary: %s/summary.csv\n", countsLine(r, study.plan.rows.size()).c_str(),
                 study.folder.c_str());
    return r.allCompleted ? kAllCompleted : kSomeRunFailed;
}

// A compiled study runs its first row alone before the others: that run
// builds the compiled diagram into the cache, and the runs started after it
// load it from there instead of each compiling it again. When it could not
// be compiled, that run says so in its stderr.txt; the study says it once.
void compileBeforeTheRuns(const Study& study) {
    runOne(study, 1);
    std::string errors;
    try {
        errors = readFile(runFolder(study, 1) + "/stderr.txt");
    } catch (const std::runtime_error&) {
        return;   // finished in an earlier attempt of this study
    }
    for (std::size_t at = errors.find("Compiled run:"); at != std::string::npos;
         at = errors.find("Compiled run:", at + 1)) {
        const std::size_t end = errors.find('\n', at);
        std::fprintf(stderr, "dravex-sweep: %s\n", errors.substr(at, end - at).c_str());
    }
}

int commandRun(const std::vector<std::string>& args) {
    std::string diagram, table, studyDir, runner = "local";
    std::vector<GridAxis> axes;
    int repeat = 0;
    std::uint32_t studySeed = 1;
    LocalOptions local;
    SlurmOptions slurm;
    std::string dravex = defaultDravex();
    Study study;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw Failure(a + ": a value must follow", kUsageError);
            return args[++i];
        };
        if (a == "--table") table = value();
        else if (a == "--grid") {
            try {
                axes.push_back(parseGridAxis(value()));
            } catch (const std::runtime_error& e) {
                throw Failure(e.what(), kUsageError);
            }
        } else if (a == "--repeat") repeat = intArg(a, value(), 1);
        else if (a == "--study-seed") studySeed = static_cast<std::uint32_t>(intArg(a, value(), 0));
        else if (a == "--study") studyDir = value();
        else if (a == "--runner") runner = value();
        else if (a == "--jobs") local.jobs = intArg(a, value(), 1);
        else if (a == "--dravex") dravex = value();
        else if (a == "--partition") slurm.partition = value();
        else if (a == "--time-limit") slurm.timeLimit = value();
        else if (a == "--throttle") slurm.throttle = intArg(a, value(), 1);
        else if (a == "--sbatch") slurm.sbatch = value();
        else if (a == "--no-submit") slurm.submit = false;
        else if (a == "--compiled") study.compiled = true;
        else if (!a.empty() && a[0] == '-') throw Failure("unknown option " + a, kUsageError);
        else if (diagram.empty()) diagram = a;
        else throw Failure("one diagram per study (" + diagram + " and " + a + ")", kUsageError);
    }
    if (diagram.empty()) throw Failure("no diagram named", kUsageError);
    if (!fs::is_regular_file(diagram)) throw Failure("cannot open " + diagram, kUsageError);
    if (!table.empty() && !axes.empty()) throw Failure("--table and --grid exclude each other", kUsageError);
    if (runner != "local" && runner != "slurm" && runner != "sequential")
        throw Failure("--runner " + runner + ": local, slurm or sequential", kUsageError);

    try {
        if (!table.empty()) study.plan = planFromTable(readFile(table));
        else if (!axes.empty()) study.plan = planFromGrid(axes);
        if (repeat > 0) study.plan = withRepeats(study.plan, repeat, studySeed);
    } catch (const std::runtime_error& e) {
        throw Failure((table.empty() ? std::string() : table + ": ") + e.what(), kUsageError);
    }
    if (study.plan.rows.empty()) throw Failure("the study has no runs: give --table, --grid or --repeat", kUsageError);
    study.diagram = fs::absolute(diagram).lexically_normal().string();
    study.dravex = dravex.find('/') == std::string::npos ? dravex : fs::absolute(dravex).string();
    study.folder = studyDir.empty() ? fs::path(diagram).stem().string() + ".study" : studyDir;
    // study.txt keeps one file name a line.
    for (const std::string* name : {&study.diagram, &study.dravex})
        if (name->find_first_of("\r\n") != std::string::npos)
            throw Failure(*name + ": a file name with a line break cannot be kept in the study folder", kUsageError);
    local.self = slurm.self = selfPath();
    if (runner == "slurm") {
        const std::string refusal = slurmRefusal(study, slurm);
        if (!refusal.empty()) throw Failure("--runner slurm: " + refusal, kUsageError);
    }
    try {
        writeStudy(study);
    } catch (const std::exception& e) {
        throw Failure(e.what(), kUsageError);
    }
    local.progressBar = ::isatty(2);

    if (runner == "slurm") {
        std::string id;
        try {
            id = submitToSlurm(study, slurm);
        } catch (const std::runtime_error& e) {
            throw Failure(e.what(), kRunnerMissing);
        }
        if (id.empty()) std::printf("%s/job.sh written, not submitted\n", study.folder.c_str());
        else std::printf("%s\n", id.c_str());
        std::fprintf(stderr, "%zu tasks; when they have finished: dravex-sweep collect %s\n", study.plan.rows.size(),
                     study.folder.c_str());
        return kAllCompleted;
    }
    if (study.compiled) compileBeforeTheRuns(study);
    if (runner == "sequential") {
        runSequentially(study);
    } else if (runWithParallel(study, local) < 0) {
        throw Failure("GNU parallel is not installed (Debian package \"parallel\"); --runner sequential runs "
                      "without it",
                      kRunnerMissing);
    }
    return finish(study);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        // Without arguments the usage text is an error, on stderr with code 2; when asked for, it
        // goes to stdout with code 0.
        if (args.empty() || args[0] == "--help" || args[0] == "-h") {
            std::fputs(kUsage, args.empty() ? stderr : stdout);
            return args.empty() ? kUsageError : 0;
        }
        const std::string command = args[0];
        args.erase(args.begin());
        if (command == "run") return commandRun(args);
        if (command == "collect") {
            if (args.size() != 1) throw Failure("collect takes one study folder", kUsageError);
            return finish(readStudy(args[0]));
        }
        if (command == "run-one") {
            if (args.size() != 2) throw Failure("run-one takes a study folder and a run number", kUsageError);
            // Run numbers start at 1, so 0 is refused here.
            return runOne(readStudy(args[0]), static_cast<size_t>(intArg("run-one", args[1], 1)));
        }
        throw Failure("unknown command " + command + " (run, collect or run-one)", kUsageError);
    } catch (const Failure& f) {
        std::fprintf(stderr, "dravex-sweep: %s\n", f.what());
        return f.code;
    } catch (const std::exception& e) {
        // Errors that carry no code of their own, such as one from readStudy, count as a bad
        // study.
        std::fprintf(stderr, "dravex-sweep: %s\n", e.what());
        return kUsageError;
    }
}
