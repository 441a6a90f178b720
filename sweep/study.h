// A study's folder:
//   study.txt    the diagram and the dravex program the runs use, and
//                "compiled=1" when the runs are compiled runs
//   plan.csv     one row per run: its id and its overrides
//   tasks.txt    the run ids, one a line (the local runner's input)
//   joblog       GNU parallel's job log (what makes a study resumable)
//   job.sh       the Slurm job-array script
//   runs/00042/  one run: the files it wrote, stdout.txt, stderr.txt, its
//                own config/ and log/ folders, and status (exit code and
//                wall time, written last: a run without it has not finished)
//   summary.csv  what collect gathers
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sweep/study_plan.h"

namespace dvx::sweep {

struct Study {
    std::string folder;
    std::string diagram;  // absolute
    std::string dravex;   // the program the runs start
    bool compiled = false;  // the runs are compiled runs (dravex --compiled)
    StudyPlan plan;
};

struct RunStatus {
    int exitCode = 0;
    double wallSeconds = 0.0;
};

// Writes study.txt, plan.csv and tasks.txt (runs/ is made as runs start).
// A folder that already holds a study must hold the same plan and diagram:
// otherwise a std::runtime_error says why (a study is resumed, never mixed).
void writeStudy(const Study& study);

// Reads a study folder; std::runtime_error when it is none.
Study readStudy(const std::string& folder);

std::string runFolder(const Study& study, std::size_t oneBasedIndex);
std::optional<RunStatus> readRunStatus(const std::string& runFolder);

// Runs row `index` (1-based) unless it has finished already. Returns the
// run's exit code (0 for a run found finished).
int runOne(const Study& study, std::size_t index);

std::string readFile(const std::string& path);
void writeFileAtomically(const std::string& path, const std::string& text);

}  // namespace dvx::sweep
