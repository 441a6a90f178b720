// Running dravex and dravex-sweep as a user would, in a temporary folder.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace dvx::sweep::testing {

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct CommandResult {
    int exitCode = -1;
    std::string err;
};

// Runs `command` with sh; stderr is captured.
inline CommandResult runCommand(const std::string& command, const std::string& errFile) {
    int status = std::system((command + " 2>'" + errFile + "'").c_str());
    CommandResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = readText(errFile);
    return r;
}

// `text` as one word for sh, whatever it holds.
inline std::string shellWord(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string bin(const char* program) { return std::string(DRAVEX_BINARY_DIR) + "/bin/" + program; }

class StudyFolder {
public:
    StudyFolder() {
        char tmpl[] = "/tmp/dvxsweep-XXXXXX";
        root_ = ::mkdtemp(tmpl);
        std::filesystem::copy_file(std::string(DRAVEX_SOURCE_DIR) + "/examples/tank_study.dvx",
                                   root_ + "/tank_study.dvx");
    }
    ~StudyFolder() { std::filesystem::remove_all(root_); }
    const std::string& root() const { return root_; }
    std::string diagram() const { return root_ + "/tank_study.dvx"; }
    CommandResult run(const std::string& args) const {
        return runCommand("cd '" + root_ + "' && XDG_CONFIG_HOME='" + root_ + "/cfg' DRAVEX_LOG_DIR='" + root_ +
                              "/log' " + args,
                          root_ + "/err.txt");
    }

private:
    std::string root_;
};

// The data rows of an export file (its "#" header names the command line
// and the time of the run, so it is left out of comparisons).
inline std::string dataRows(const std::string& path) {
    std::istringstream in(readText(path));
    std::string line, rows;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') rows += line + "\n";
    return rows;
}

}  // namespace dvx::sweep::testing
