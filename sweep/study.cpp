#include "sweep/study.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace dvx::sweep {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text goes to a temporary file beside the target, which is then renamed over it, so a reader
// finds the old text or the new one, not half of it. Staying in the same folder keeps the rename
// within one file system; the process id keeps two processes off the same temporary file.
void writeFileAtomically(const std::string& path, const std::string& text) {
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing brings out a write error, such as a full disk, before the check and so before
        // the old file is replaced.
        out.flush();
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    fs::rename(tmp, path);
}

namespace {

std::string studyText(const Study& s) {
    return "diagram=" + s.diagram + "\ndravex=" + s.dravex + "\n" + (s.compiled ? "compiled=1\n" : "");
}

}  // namespace

void writeStudy(const Study& study) {
    fs::create_directories(study.folder);
    const std::string studyFile = study.folder + "/study.txt";
    const std::string planFile = study.folder + "/plan.csv";
    const std::string plan = planCsv(study.plan);
    if (fs::exists(planFile)) {
        const Study old = readStudy(study.folder);
        // The dravex path is not compared: a study can be resumed with another program, whose path
        // then replaces the old one in study.txt.
        if (readFile(planFile) != plan || old.diagram != study.diagram)
            throw std::runtime_error(study.folder +
                                     " holds another study (other diagram or runs); name a new folder with --study");
    }
    // study.txt goes first because the check above reads it as soon as plan.csv exists, and would
    // throw if it were not there.
    writeFileAtomically(studyFile, studyText(study));
    writeFileAtomically(planFile, plan);
    std::string tasks;
    for (size_t i = 1; i <= study.plan.rows.size(); ++i) tasks += std::to_string(i) + "\n";
    writeFileAtomically(study.folder + "/tasks.txt", tasks);
}

Study readStudy(const std::string& folder) {
    Study s;
    s.folder = folder;
    std::istringstream in(readFile(folder + "/study.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("diagram=", 0) == 0) s.diagram = line.substr(8);
        else if (line.rfind("dravex=", 0) == 0) s.dravex = line.substr(7);
        else if (line == "compiled=1") s.compiled = true;
    }
    if (s.diagram.empty() || s.dravex.empty()) throw std::runtime_error(folder + "/study.txt names no diagram");
    s.plan = planFromPlanCsv(readFile(folder + "/plan.csv"));
    return s;
}

std::string runFolder(const Study& study, std::size_t index) { return study.folder + "/runs/" + runId(index); }

std::optional<RunStatus> readRunStatus(const std::string& folder) {
    std::ifstream in(folder + "/status");
    if (!in) return std::nullopt;
    RunStatus st;
    std::string line;
    bool haveExit = false;
    while (std::getline(in, line)) {
        if (line.rfind("exit=", 0) == 0) {
            st.exitCode = std::atoi(line.c_str() + 5);
            haveExit = true;
        } else if (line.rfind("wall=", 0) == 0) {
            st.wallSeconds = std::atof(line.c_str() + 5);
        }
    }
    if (!haveExit) return std::nullopt;
    return st;
}

int runOne(const Study& study, std::size_t index) {
    if (index < 1 || index > study.plan.rows.size())
        throw std::runtime_error("run " + std::to_string(index) + " is not in the plan (1.." +
                                 std::to_string(study.plan.rows.size()) + ")");
    const std::string dir = fs::absolute(runFolder(study, index)).string();
    if (auto done = readRunStatus(dir)) return 0;
    fs::create_directories(dir + "/config");
    fs::create_directories(dir + "/log");
    {
        std::ofstream attempts(dir + "/attempts", std::ios::app);
        attempts << "attempt\n";
    }

    std::vector<std::string> words = {study.dravex, "-re", study.diagram};
    for (auto& a : overrideArguments(study.plan, index - 1)) words.push_back(a);
    if (study.compiled) words.push_back("--compiled");
    words.push_back("--output-dir");
    words.push_back(dir);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    // Each run has settings and a log of its own: parallel runs never share
    // the user's settings file or log.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("XDG_CONFIG_HOME=", 0) == 0 || v.rfind("XDG_STATE_HOME=", 0) == 0 ||
            v.rfind("DRAVEX_LOG_DIR=", 0) == 0 || v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0)
            continue;
        env.push_back(v);
    }
    env.push_back("XDG_CONFIG_HOME=" + dir + "/config");
    env.push_back("XDG_STATE_HOME=" + dir + "/log");
    env.push_back("DRAVEX_LOG_DIR=" + dir + "/log");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (dir + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int exitCode = 127;
    if (rc == 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
        std::ofstream(dir + "/stderr.txt", std::ios::app)
            << "dravex-sweep: cannot start " << study.dravex << ": " << std::strerror(rc) << "\n";
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char buf[64];
    std::snprintf(buf, sizeof buf, "exit=%d\nwall=%.6f\n", exitCode, wall);
    writeFileAtomically(dir + "/status", buf);
    return exitCode;
}

}  // namespace dvx::sweep
