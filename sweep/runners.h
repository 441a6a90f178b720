// The engines that run a study's rows: GNU parallel on this machine, a
// Slurm job array on a cluster, or one after the other in this process.
#pragma once

#include <string>

#include "sweep/study.h"

namespace dvx::sweep {

struct LocalOptions {
    int jobs = 0;            // 0: all cores
    bool progressBar = false;
    std::string self;        // this program, for the run-one tasks
};

// Runs the missing rows through `parallel` with a resumable job log.
// Returns parallel's exit code, or -1 when it could not be started.
int runWithParallel(const Study& study, const LocalOptions& options);

// Runs the missing rows one after the other.
void runSequentially(const Study& study);

struct SlurmOptions {
    std::string partition;
    std::string timeLimit;   // sbatch --time (e.g. "00:10:00")
    int throttle = 0;        // at most this many tasks at once; 0: no limit
    std::string sbatch = "sbatch";
    bool submit = true;
    std::string self;
};

// Why the job script could not name the study or carry the options as they
// stand; "" when it can.
std::string slurmRefusal(const Study& study, const SlurmOptions& options);

// The job-array script.
std::string slurmScript(const Study& study, const SlurmOptions& options);

// Writes job.sh and, unless told not to, submits it. Returns the job id
// ("" when not submitted); std::runtime_error when sbatch fails,
// std::invalid_argument (with nothing written) on a refusal.
std::string submitToSlurm(const Study& study, const SlurmOptions& options);

}  // namespace dvx::sweep
