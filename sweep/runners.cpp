/*
 * Starts the runs of a study in three ways, all of which lead to runOne with a row number counted
 * from 1. GNU parallel and the Slurm array start this program again with run-one for each task,
 * while the sequential way calls runOne directly. The study must already be on disk for the first
 * two, since the new processes load it from its folder. runProgram starts both parallel and
 * sbatch.
 */
#include "sweep/runners.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace dvx::sweep {

namespace fs = std::filesystem;

namespace {

// Runs `words` and waits; its stdout is returned when `capture` is set.
int runProgram(std::vector<std::string> words, std::string* capture) {
    // The pointers refer into `words`, the function's own copy, which must stay unchanged until
    // the spawn; the list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (capture) {
        if (::pipe(pipeFds) != 0) return -1;
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    }
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end before reading, or read would never see the end of the
    // output and the loop would hang.
    if (capture) ::close(pipeFds[1]);
    if (rc != 0) {
        if (capture) ::close(pipeFds[0]);
        return -1;
    }
    if (capture) {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0) capture->append(buf, static_cast<size_t>(n));
        ::close(pipeFds[0]);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program killed by signal 9 gives 137, as in a shell; negative results are kept for one
    // that was not started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string absolute(const std::string& p) { return fs::absolute(p).lexically_normal().string(); }

}  // namespace

int runWithParallel(const Study& study, const LocalOptions& options) {
    const std::string folder = absolute(study.folder);
    // hardware_concurrency may return 0 when the count is unknown, hence the minimum of one job.
    const int jobs = options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // --resume skips the tasks that the job log already lists, so the log has to stay in the study
    // folder between calls.
    std::vector<std::string> words = {"parallel", "--will-cite", "--jobs", std::to_string(jobs),
                                      "--joblog", folder + "/joblog", "--resume"};
    if (options.progressBar) words.push_back("--bar");
    for (const auto& w : {options.self, std::string("run-one"), folder, std::string("{}"), std::string("::::"),
                          folder + "/tasks.txt"})
        words.push_back(w);
    return runProgram(words, nullptr);
}

void runSequentially(const Study& study) {
    // The result of runOne is dropped, so a failed run does not stop those after it.
    for (size_t i = 1; i <= study.plan.rows.size(); ++i) runOne(study, i);
}

std::string slurmScript(const Study& study, const SlurmOptions& options) {
    const std::string folder = absolute(study.folder);
    // 200 rows with a throttle of 10 give "1-200%10": tasks 1 to 200, at most 10 at once.
    std::string array = "1-" + std::to_string(study.plan.rows.size());
    if (options.throttle > 0) array += "%" + std::to_string(options.throttle);
    std::string s = "#!/bin/sh\n";
    s += "#SBATCH --job-name=dravex-sweep\n";
    s += "#SBATCH --array=" + array + "\n";
    s += "#SBATCH --output=" + folder + "/slurm/%A_%a.out\n";
    s += "#SBATCH --ntasks=1\n";
    if (!options.timeLimit.empty()) s += "#SBATCH --time=" + options.timeLimit + "\n";
    if (!options.partition.empty()) s += "#SBATCH --partition=" + options.partition + "\n";
    s += "# One task runs one row of plan.csv; a finished row is not run again.\n";
    // The task variable is left for the shell to expand inside each task. With exec, the exit code
    // of run-one becomes that of the task.
    s += "exec '" + options.self + "' run-one '" + folder + "' \"$SLURM_ARRAY_TASK_ID\"\n";
    return s;
}

std::string submitToSlurm(const Study& study, const SlurmOptions& options) {
    // Slurm does not create the folder of its output files, so it must exist before the job
    // starts.
    fs::create_directories(study.folder + "/slurm");
    const std::string script = absolute(study.folder) + "/job.sh";
    writeFileAtomically(script, slurmScript(study, options));
    fs::permissions(script, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
    if (!options.submit) return "";
    std::string out;
    int rc = runProgram({options.sbatch, "--parsable", script}, &out);
    if (rc != 0) throw std::runtime_error(rc < 0 ? options.sbatch + " could not be started (is Slurm installed?)"
                                                 : options.sbatch + " refused the job (exit code " +
                                                       std::to_string(rc) + ")");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    // --parsable may add a cluster name: "1234;east" becomes "1234", and an answer without a
    // semicolon is kept whole.
    return out.substr(0, out.find(';'));
}

}  // namespace dvx::sweep
