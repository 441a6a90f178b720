#include "sweep/runners.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace dvx::sweep {

namespace fs = std::filesystem;

namespace {

struct Spawn {
    std::vector<std::string> words;
    std::string folder;                // "": this process's working folder
    std::vector<std::string> addedEnv; // NAME=VALUE on top of this process's
};

// Runs `spawn` and waits; its stdout is returned when `capture` is set.
int runProgram(Spawn spawn, std::string* capture) {
    std::vector<char*> argv;
    for (auto& w : spawn.words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // The added variables replace any of the same name this process has.
    auto added = [&](const char* entry) {
        const char* eq = std::strchr(entry, '=');
        const std::size_t nameLength = eq ? static_cast<std::size_t>(eq - entry) + 1 : std::strlen(entry);
        for (const auto& a : spawn.addedEnv)
            if (a.compare(0, nameLength, entry, nameLength) == 0) return true;
        return false;
    };
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        if (!added(*e)) envp.push_back(*e);
    for (auto& e : spawn.addedEnv) envp.push_back(e.data());
    envp.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!spawn.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, spawn.folder.c_str());
    if (capture) {
        if (::pipe(pipeFds) != 0) return -1;
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    }
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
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
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string absolute(const std::string& p) { return fs::absolute(p).lexically_normal().string(); }

}  // namespace

int runWithParallel(const Study& study, const LocalOptions& options) {
    const int jobs = options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // parallel hands its command to a shell and expands its own patterns
    // ("{}", "{= code =}") in it, so no outside text goes into the command:
    // the program and the study folder reach it as shell variables, which
    // the shell expands as one word each whatever they hold, and the job log
    // and task list are named from inside the study folder.
    Spawn spawn;
    spawn.words = {"parallel", "--will-cite", "--jobs", std::to_string(jobs), "--joblog", "joblog", "--resume"};
    if (options.progressBar) spawn.words.push_back("--bar");
    for (const char* w : {"\"$DRAVEX_SWEEP_PROGRAM\" run-one \"$DRAVEX_SWEEP_STUDY\" {}", "::::", "tasks.txt"})
        spawn.words.push_back(w);
    spawn.folder = absolute(study.folder);
    spawn.addedEnv = {"DRAVEX_SWEEP_PROGRAM=" + options.self, "DRAVEX_SWEEP_STUDY=" + spawn.folder,
                      "PARALLEL_SHELL=/bin/sh"};
    return runProgram(spawn, nullptr);
}

void runSequentially(const Study& study) {
    // The result of runOne is dropped, so a failed run does not stop those after it.
    for (size_t i = 1; i <= study.plan.rows.size(); ++i) runOne(study, i);
}

std::string shellQuoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string slurmRefusal(const Study& study, const SlurmOptions& options) {
    const std::string folder = absolute(study.folder);
    // sbatch reads a directive to the end of its line, and a backslash in an
    // output file name turns off its "%A" and "%a" patterns.
    for (char c : folder)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return "the study folder " + folder +
                   " holds a backslash, a line break or another control character, which a Slurm job script "
                   "cannot name; name another folder with --study";
    auto plain = [](const std::string& value) {
        for (char c : value)
            if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr(":-_.,", c)) return false;
        return true;
    };
    if (!plain(options.partition))
        return "--partition " + options.partition + ": letters, digits and \":-_.,\" only";
    if (!plain(options.timeLimit))
        return "--time-limit " + options.timeLimit + ": letters, digits and \":-_.,\" only (e.g. 00:10:00)";
    return "";
}

std::string slurmScript(const Study& study, const SlurmOptions& options) {
    const std::string folder = absolute(study.folder);
    std::string array = "1-" + std::to_string(study.plan.rows.size());
    if (options.throttle > 0) array += "%" + std::to_string(options.throttle);
    // The output file name is one double-quoted word for sbatch, with "%"
    // doubled so that only "%A" and "%a" are its patterns.
    std::string output;
    for (char c : folder + "/slurm/") {
        if (c == '"') output += '\\';
        output += c;
        if (c == '%') output += '%';
    }
    std::string s = "#!/bin/sh\n";
    s += "#SBATCH --job-name=dravex-sweep\n";
    s += "#SBATCH --array=" + array + "\n";
    s += "#SBATCH --output=\"" + output + "%A_%a.out\"\n";
    s += "#SBATCH --ntasks=1\n";
    if (!options.timeLimit.empty()) s += "#SBATCH --time=" + options.timeLimit + "\n";
    if (!options.partition.empty()) s += "#SBATCH --partition=" + options.partition + "\n";
    s += "# One task runs one row of plan.csv; a finished row is not run again.\n";
    s += "exec " + shellQuoted(options.self) + " run-one " + shellQuoted(folder) + " \"$SLURM_ARRAY_TASK_ID\"\n";
    return s;
}

std::string submitToSlurm(const Study& study, const SlurmOptions& options) {
    const std::string refusal = slurmRefusal(study, options);
    if (!refusal.empty()) throw std::invalid_argument(refusal);
    fs::create_directories(study.folder + "/slurm");
    const std::string script = absolute(study.folder) + "/job.sh";
    writeFileAtomically(script, slurmScript(study, options));
    fs::permissions(script, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
    if (!options.submit) return "";
    std::string out;
    int rc = runProgram({{options.sbatch, "--parsable", script}, "", {}}, &out);
    if (rc != 0) throw std::runtime_error(rc < 0 ? options.sbatch + " could not be started (is Slurm installed?)"
                                                 : options.sbatch + " refused the job (exit code " +
                                                       std::to_string(rc) + ")");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out.substr(0, out.find(';'));
}

}  // namespace dvx::sweep
