// dravex-sweep: plans, the local runner against one run after the other,
// resuming a study stopped half-way, the Slurm script, refusals.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "sweep/collect.h"
#include "sweep/runners.h"
#include "sweep/study.h"
#include "sweep/study_plan.h"
#include "sweep_test_support.h"

namespace dvx::sweep::testing {
namespace {

namespace fs = std::filesystem;

// The summary without its wall-time column.
std::string withoutWallTime(const std::string& csv) {
    auto rows = parseCsv(csv);
    // If no heading matches, col ends at the width of the header, and a row of that width keeps
    // all its fields.
    size_t col = 0;
    while (col < rows[0].size() && rows[0][col] != "wall_time") ++col;
    std::string out;
    for (auto& r : rows) {
        if (col < r.size()) r.erase(r.begin() + static_cast<long>(col));
        out += csvLine(r);
    }
    return out;
}

TEST(StudyPlan, GridsMultiplyAndRepeatsGetDistinctSeeds) {
    auto plan = planFromGrid({parseGridAxis("Kp=1:2:3"), parseGridAxis("--end=10:20:2")});
    // Three values of Kp times two end times.
    ASSERT_EQ(plan.rows.size(), 6u);
    EXPECT_EQ(plan.columns, (std::vector<std::string>{"Kp", "--end"}));
    EXPECT_EQ(plan.rows[0], (std::vector<std::string>{"1", "10"}));
    EXPECT_EQ(plan.rows[1], (std::vector<std::string>{"1", "20"}));
    // The last axis varies fastest: index 3 is 1 * 2 + 1, so it takes the second of Kp's values 1,
    // 1.5, 2 and the second end time, 20.
    EXPECT_EQ(plan.rows[3], (std::vector<std::string>{"1.5", "20"}));
    // A block parameter is passed on through --set as NAME=VALUE, while a column that is itself an
    // option goes out under its own name.
    EXPECT_EQ(overrideArguments(plan, 5), (std::vector<std::string>{"--set", "Kp=2", "--end", "20"}));
    auto repeated = withRepeats(plan, 1000, 7);
    EXPECT_EQ(repeated.rows.size(), 6000u);
    std::set<std::string> seeds;
    // The seed is the last column of a repeated row. The set drops duplicates, so its size equals
    // the row count only if no two of the 6 * 1000 rows share a seed, including rows that come
    // from different grid points.
    for (const auto& r : repeated.rows) seeds.insert(r.back());
    EXPECT_EQ(seeds.size(), 6000u);
    // In order: no range at all, a range without its count, a start that is not a number, a count
    // of zero, a fractional count and an empty name.
    for (const char* bad : {"Kp", "Kp=1:2", "Kp=a:2:3", "Kp=1:2:0", "Kp=1:2:2.5", "=1:2:3"})
        EXPECT_THROW(parseGridAxis(bad), std::runtime_error) << bad;
    // The last row has one field under two headings; the table after it has the right shape but a
    // value that is not a number.
    EXPECT_THROW(planFromTable("Kp,--end\n1,2\n3\n"), std::runtime_error);
    EXPECT_THROW(planFromTable("Kp\nfast\n"), std::runtime_error);
    EXPECT_EQ(planFromTable("Kp,\"a,b\"\n1,2\n").columns[1], "a,b");
}

// Found by fuzz_study_inputs: a plan.csv row shorter than its header (a
// file cut short or edited by hand) was taken as it stood, and making that
// run's arguments read past the row. Such a folder is now refused, naming
// the row; plan.csv as written still reads back as its plan.
TEST(StudyPlan, PlanFileRowsOfAnotherWidthAreRefused) {
    // The quotes around the 2 belong to the CSV form only, so they must not turn up in the
    // arguments checked below.
    const StudyPlan plan = planFromTable("Kp,--end\n1,10\n\"2\",20\n");
    const StudyPlan again = planFromPlanCsv(planCsv(plan));
    EXPECT_EQ(again.columns, plan.columns);
    EXPECT_EQ(again.rows, plan.rows);
    EXPECT_EQ(overrideArguments(again, 1), (std::vector<std::string>{"--set", "Kp=2", "--end", "20"}));
    struct Bad {
        const char* text;
        const char* names;
    };
    // The header counts as row 1 and the run number as a field, so "00002,2" is row 3 with 2
    // fields against the header's 3.
    const Bad bads[] = {{"run,Kp,--end\n00001,1,10\n00002,2\n", "row 3 has 2 fields, the header 3"},
                        {"run,Kp\n00001\n", "row 2 has 1 fields, the header 2"},
                        {"run,Kp\n00001,1,2\n", "row 2 has 3 fields, the header 2"}};
    for (const Bad& bad : bads) {
        try {
            planFromPlanCsv(bad.text);
            // Reached only when the row was accepted, since a refusal leaves the try block by the
            // exception.
            ADD_FAILURE() << bad.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(bad.names), std::string::npos) << e.what();
        }
    }
}

TEST(SweepRunners, ParallelGivesTheSummaryOfSequentialRuns) {
    if (std::system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU parallel is not installed";
    StudyFolder f;
    // The two axes give 20 * 10 = 200 runs.
    const std::string sweep = "'" + bin("dravex-sweep") + "' run tank_study.dvx --grid Kp=1:5:20 "
                              "--grid 'inflow noise.2=0:0.5:10' --end 5 ";
    // --end is not a grid axis: a plain option is refused.
    auto refused = f.run(sweep + "--study bad");
    EXPECT_EQ(refused.exitCode, 2);
    // An axis with a single point, 5:5:1, fixes the end time for every run and leaves the number
    // of runs at 200.
    const std::string grid = "'" + bin("dravex-sweep") +
                             "' run tank_study.dvx --grid Kp=1:5:20 --grid 'inflow noise.2=0:0.5:10' --grid --end=5:5:1 ";
    auto par = f.run(grid + "--study par --jobs 4");
    ASSERT_EQ(par.exitCode, 0) << par.err;
    EXPECT_NE(par.err.find("200 runs: 200 exit 0"), std::string::npos) << par.err;
    auto seq = f.run(grid + "--study seq --runner sequential");
    ASSERT_EQ(seq.exitCode, 0) << seq.err;
    const std::string a = readText(f.root() + "/par/summary.csv");
    const std::string b = readText(f.root() + "/seq/summary.csv");
    // One line for the header and one for each of the 200 runs.
    EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), 201);
    // Rows have to come out in plan order whatever order the four parallel jobs finish in. Only
    // the wall time may differ between the two studies.
    EXPECT_EQ(withoutWallTime(a), withoutWallTime(b));
    // Every run had settings and a log of its own.
    EXPECT_TRUE(fs::is_directory(f.root() + "/par/runs/00137/config"));
    // StudyFolder::run points XDG_CONFIG_HOME at this folder, so it would appear if a run fell
    // back on the caller's settings.
    EXPECT_FALSE(fs::exists(f.root() + "/cfg"));
}

TEST(SweepRunners, AStudyStoppedHalfWayRunsOnlyTheMissingRows) {
    if (std::system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU parallel is not installed";
    StudyFolder f;
    // The same command both starts and resumes the study: finding the folder s with the same plan
    // in it is what makes the second call a continuation.
    const std::string cmd = "'" + bin("dravex-sweep") + "' run tank_study.dvx --repeat 120 --study s --jobs 2";
    // Start it in its own process group and stop the whole group once some
    // rows have finished.
    const std::string start = "cd '" + f.root() + "' && setsid sh -c \"" + cmd +
                              " >/dev/null 2>&1\" & echo $! > '" + f.root() + "/pid'";
    // The study runs in the background, so a zero status says only that the shell launched it, not
    // that any run succeeded.
    ASSERT_EQ(std::system(start.c_str()), 0);
    // Counts the run folders that hold a status file; a folder without one belongs to a run that
    // has not finished.
    auto finished = [&] {
        int n = 0;
        if (fs::is_directory(f.root() + "/s/runs"))
            for (const auto& e : fs::directory_iterator(f.root() + "/s/runs"))
                if (fs::exists(e.path() / "status")) ++n;
        return n;
    };
    // Polls every 5 ms, up to 2000 times. Running out of tries is not reported here but by the
    // check for at least 20 finished rows below.
    for (int i = 0; i < 2000 && finished() < 20; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const pid_t pid = std::stoi(readText(f.root() + "/pid"));
    ::kill(-pid, SIGKILL);
    // Signal 0 delivers nothing and only asks whether the group still exists. Waiting for it to
    // go, for about 2 seconds at most, keeps leftover processes from writing into the study while
    // it is counted and resumed.
    for (int i = 0; i < 200 && ::kill(-pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int before = finished();
    // Both bounds are needed: with no finished rows there would be nothing to keep, and with all
    // 120 finished nothing to resume.
    ASSERT_GE(before, 20);
    ASSERT_LT(before, 120) << "the study ended before it could be stopped";

    auto again = f.run(cmd);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    int reruns = 0;
    // Run ids start at 1, unlike the row indexes of a plan.
    for (size_t i = 1; i <= 120; ++i) {
        const std::string dir = f.root() + "/s/runs/" + runId(i);
        ASSERT_TRUE(fs::exists(dir + "/status")) << dir;
        const std::string attempts = readText(dir + "/attempts");
        // Each attempt adds one line to the file, so the newlines give the number of times the row
        // was started.
        const long n = std::count(attempts.begin(), attempts.end(), '\n');
        EXPECT_LE(n, 2) << dir;
        // A row started once adds 0 and a row started twice adds 1. With --jobs 2 no more than two
        // rows can have been cut off, which gives the limit checked after the loop.
        reruns += n - 1;
    }
    // Only rows that were running when the study stopped ran twice.
    EXPECT_LE(reruns, 2);
}

TEST(SweepRunners, SlurmScriptRunsOneRowPerTask) {
    StudyFolder f;
    auto r = f.run("'" + bin("dravex-sweep") +
                   "' run tank_study.dvx --repeat 50 --runner slurm --no-submit --throttle 8 --time-limit 00:05:00 "
                   "--partition debug --study s");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string script = readText(f.root() + "/s/job.sh");
    // The array covers the 50 rows as tasks 1 to 50, and %8 is the throttle, the number of tasks
    // Slurm lets run at once.
    for (const char* line : {"#SBATCH --array=1-50%8\n", "#SBATCH --time=00:05:00\n", "#SBATCH --partition=debug\n",
                             "run-one '", "\"$SLURM_ARRAY_TASK_ID\"\n"})
        EXPECT_NE(script.find(line), std::string::npos) << line << "\n" << script;
    // What a task does, done by hand for task 7.
    auto task = f.run("SLURM_ARRAY_TASK_ID=7 sh '" + f.root() + "/s/job.sh'");
    EXPECT_EQ(task.exitCode, 0) << task.err;
    // Task 7 fills folder 00007: task ids and run ids both count from 1, so no offset is applied.
    EXPECT_TRUE(fs::exists(f.root() + "/s/runs/00007/tank_level.dat"));
    auto collect = f.run("'" + bin("dravex-sweep") + "' collect s");
    EXPECT_EQ(collect.exitCode, 1);  // 49 rows have not run
    EXPECT_NE(collect.err.find("50 runs: 1 exit 0, 49 not run"), std::string::npos) << collect.err;
    // A study folder of its own, t, keeps this plan of 2 rows from clashing with the 50 rows in s.
    // Here the submit command cannot be started, which has its own exit code.
    auto missing = f.run("'" + bin("dravex-sweep") + "' run tank_study.dvx --repeat 2 --runner slurm --sbatch "
                         "/nonexistent/sbatch --study t");
    EXPECT_EQ(missing.exitCode, 3);
}

TEST(SweepRunners, FailedRunsKeepTheirStderrAndTheirRow) {
    StudyFolder f;
    // The third data row is row 4 because the header counts. The step of -1 is not what stops the
    // study, as it is a finite number.
    std::ofstream(f.root() + "/plan.csv") << "Kp,--step\n2,0.1\n3,-1\nnope,0.1\n";
    auto bad = f.run("'" + bin("dravex-sweep") + "' run tank_study.dvx --table plan.csv --runner sequential");
    EXPECT_EQ(bad.exitCode, 2);  // "nope" is not a number: the study is refused
    EXPECT_NE(bad.err.find("plan.csv: row 4, Kp: \"nope\" is not a finite number"), std::string::npos) << bad.err;
    // Without --study the folder is named after the diagram. The refused plan must not have
    // claimed that folder, or this shorter plan would be turned away as another study.
    std::ofstream(f.root() + "/plan.csv") << "Kp,--step\n2,0.1\n3,-1\n";
    auto r = f.run("'" + bin("dravex-sweep") + "' run tank_study.dvx --table plan.csv --runner sequential");
    // The plan is accepted this time, and the step of -1 is refused by the run itself with exit 6.
    // One failed run is enough to make the whole sweep end with 1.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("2 runs: 1 exit 0, 1 exit 6"), std::string::npos) << r.err;
    EXPECT_NE(readText(f.root() + "/tank_study.study/runs/00002/stderr.txt").find("--step"), std::string::npos);
    auto rows = parseCsv(readText(f.root() + "/tank_study.study/summary.csv"));
    // The header and both runs: a failed run is not dropped from the summary.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2][3], "6");
    // Another plan in the same folder is refused, not mixed in.
    std::ofstream(f.root() + "/plan.csv") << "Kp\n9\n";
    auto mixed = f.run("'" + bin("dravex-sweep") + "' run tank_study.dvx --table plan.csv --runner sequential");
    EXPECT_EQ(mixed.exitCode, 2);
    EXPECT_NE(mixed.err.find("holds another study"), std::string::npos) << mixed.err;
}


// Compiled studies: --compiled reached no run. Now every run is a compiled
// run with the interpreted runs' results, and the compiler builds the
// diagram once, before the runs (the other runs load it from the cache).
TEST(SweepRunners, CompiledStudyCompilesOnceAndGivesTheInterpretedSummary) {
    if (std::system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU parallel is not installed";
    StudyFolder f;
    // The system compiler behind a wrapper that notes each compile.
    const std::string calls = f.root() + "/cc-calls.txt";
    std::ofstream(f.root() + "/cc") << "#!/bin/sh\necho \"$@\" >> '" << calls << "'\nexec cc \"$@\"\n";
    fs::permissions(f.root() + "/cc", fs::perms::owner_all);
    const std::string env = "DRAVEX_CC='" + f.root() + "/cc' XDG_CACHE_HOME='" + f.root() + "/cache' ";
    const std::string grid = "'" + bin("dravex-sweep") + "' run tank_study.dvx --grid Kp=1:5:12 --grid --end=5:5:1 ";
    auto compiled = f.run(env + grid + "--study compiled --jobs 4 --compiled");
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
    auto interpreted = f.run(grid + "--study interpreted --runner sequential");
    ASSERT_EQ(interpreted.exitCode, 0) << interpreted.err;
    EXPECT_EQ(withoutWallTime(readText(f.root() + "/compiled/summary.csv")),
              withoutWallTime(readText(f.root() + "/interpreted/summary.csv")));
    const std::string noted = readText(calls);
    int compiles = 0;
    for (auto at = noted.find("-shared"); at != std::string::npos; at = noted.find("-shared", at + 1)) ++compiles;
    EXPECT_EQ(compiles, 1) << noted;
    for (const char* run : {"00001", "00007", "00012"})
        EXPECT_EQ(readText(f.root() + "/compiled/runs/" + run + "/stderr.txt"), "") << run;
}

// Without a compiler a compiled study runs interpreted and says so once.
TEST(SweepRunners, CompiledStudyWithoutACompilerSaysSoOnce) {
    StudyFolder f;
    auto r = f.run("PATH=/nonexistent '" + bin("dravex-sweep") +
                   "' run tank_study.dvx --grid Kp=1:5:3 --grid --end=5:5:1 --runner sequential --compiled");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int said = 0;
    for (auto at = r.err.find("the run goes interpreted"); at != std::string::npos;
         at = r.err.find("the run goes interpreted", at + 1))
        ++said;
    EXPECT_EQ(said, 1) << r.err;
}

// Study folder names went into a shell unquoted: the local runner handed the
// folder to GNU parallel as command text (";" ran a command of its own, a
// blank ran nothing) and job.sh could be left with a quote. Every name
// below either runs its rows or, where Slurm cannot name it, is refused
// before anything is written; nothing it holds is ever run.

bool anythingInjected(const std::string& root) {
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.path().filename() == "INJECTED") return true;
    return false;
}

struct AwkwardName {
    std::string folder;
    bool slurmCanName;  // false: --runner slurm refuses it
};

const AwkwardName kAwkwardNames[] = {
    {"my study", true},
    {"st;touch INJECTED;x", true},
    {"sl'$(touch INJECTED)'x", true},
    {"q\"$(touch INJECTED)\"`touch INJECTED`", true},
    {"$HOME ${PATH} 100%", true},
    {"{} {1} {#} {=system('touch INJECTED')=}", true},
    {"line\nbreak;touch INJECTED", false},
    {"back\\slash", false},
};

TEST(SweepRunners, LocalRunnerTakesAnyStudyFolderNameAsOneWord) {
    if (std::system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU parallel is not installed";
    for (const AwkwardName& name : kAwkwardNames) {
        StudyFolder f;
        // Started from within another study's task, which hands its own
        // study to run-one the same way.
        auto r = f.run("DRAVEX_SWEEP_STUDY=/nonexistent DRAVEX_SWEEP_PROGRAM=/bin/false " +
                       shellWord(bin("dravex-sweep")) + " run tank_study.dvx --repeat 2 --jobs 2 --study " +
                       shellWord(name.folder));
        EXPECT_EQ(r.exitCode, 0) << name.folder << "\n" << r.err;
        EXPECT_NE(r.err.find("2 runs: 2 exit 0"), std::string::npos) << name.folder << "\n" << r.err;
        for (const char* run : {"/runs/00001", "/runs/00002"})
            EXPECT_FALSE(dataRows(f.root() + "/" + name.folder + run + "/tank_level.dat").empty())
                << name.folder << run;
        EXPECT_FALSE(anythingInjected(f.root())) << name.folder;
    }
}

TEST(SweepRunners, SlurmScriptTakesAnyStudyFolderNameAsOneWordOrRefusesIt) {
    for (const AwkwardName& name : kAwkwardNames) {
        StudyFolder f;
        auto r = f.run(shellWord(bin("dravex-sweep")) +
                       " run tank_study.dvx --repeat 2 --runner slurm --no-submit --study " + shellWord(name.folder));
        const std::string folder = f.root() + "/" + name.folder;
        if (!name.slurmCanName) {
            EXPECT_EQ(r.exitCode, 2) << name.folder;
            EXPECT_NE(r.err.find("a Slurm job script cannot name"), std::string::npos) << name.folder << "\n" << r.err;
            EXPECT_FALSE(fs::exists(folder)) << name.folder;
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << name.folder << "\n" << r.err;
        const std::string script = readText(folder + "/job.sh");
        // One directive a line: nothing of the name starts a line of its own.
        std::istringstream lines(script);
        std::string line;
        int directives = 0;
        while (std::getline(lines, line)) directives += line.rfind("#SBATCH ", 0) == 0;
        EXPECT_EQ(directives, 4) << script;
        auto task = f.run("SLURM_ARRAY_TASK_ID=2 bash " + shellWord(folder + "/job.sh"));
        EXPECT_EQ(task.exitCode, 0) << name.folder << "\n" << task.err;
        EXPECT_FALSE(dataRows(folder + "/runs/00002/tank_level.dat").empty()) << name.folder;
        EXPECT_FALSE(anythingInjected(f.root())) << name.folder;
    }
}

// Options that go into the job script's directives and file names that go
// into study.txt must not carry a line of their own.
TEST(SweepRunners, OptionsThatWouldBreakTheStudyFilesAreRefused) {
    StudyFolder f;
    fs::copy_file(f.diagram(), f.root() + "/tank\nstudy.dvx");
    struct Case {
        std::string args;
        std::string says;
    };
    const Case cases[] = {
        {"tank_study.dvx --runner slurm --no-submit --partition " + shellWord("debug\n#SBATCH --uid=0"),
         "--partition"},
        {"tank_study.dvx --runner slurm --no-submit --time-limit " + shellWord("1:00 --uid=0"), "--time-limit"},
        {shellWord("tank\nstudy.dvx") + " --runner sequential", "line break"},
        {"tank_study.dvx --runner sequential --dravex " + shellWord("/bin/dra\nvex"), "line break"},
    };
    for (const Case& c : cases) {
        auto r = f.run(shellWord(bin("dravex-sweep")) + " run " + c.args + " --repeat 2 --study s");
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_FALSE(fs::exists(f.root() + "/s")) << c.args;
    }
}

}  // namespace
}  // namespace dvx::sweep::testing
