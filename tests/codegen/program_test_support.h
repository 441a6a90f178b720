// What the tests of generated programs share: files, commands run in a
// scratch folder with its settings and logs kept inside it, the numeric
// rows of data files, and the diagram edits the tests make (the method, a
// probe export for a diagram that only plots).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace codegen_test {

namespace fs = std::filesystem;

inline std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeAll(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Runs `command` in `dir` with settings and logs kept inside it.
inline int runIn(const fs::path& dir, const std::string& command) {
    const std::string line = "cd '" + dir.string() + "' && HOME='" + dir.string() + "' XDG_CONFIG_HOME='" +
                             dir.string() + "' XDG_STATE_HOME='" + dir.string() + "' " + command +
                             " >>'" + (dir / "log.txt").string() + "' 2>&1 </dev/null";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool haveCompiler() { return std::system("command -v cc >/dev/null 2>&1") == 0; }

// The numeric rows of a data file (header lines skipped).
inline std::vector<std::vector<double>> rowsOf(const std::string& text) {
    std::vector<std::vector<double>> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::vector<double> row;
        std::string field;
        while (fields >> field) row.push_back(std::strtod(field.c_str(), nullptr));
        out.push_back(row);
    }
    return out;
}
inline std::vector<std::vector<double>> rows(const fs::path& p) { return rowsOf(readAll(p)); }

inline std::string withMethod(std::string text, int method) {
    return std::regex_replace(text, std::regex("\nPI=[0-9]+"), "\nPI=" + std::to_string(method));
}

// A plot-only diagram gets an export block "probe.dat" fed like the plot.
inline std::string withProbe(const std::string& text) {
    if (text.find("\"export\"") != std::string::npos) return text;
    int last = 0, plot = 0;
    const std::regex block("\nN\\.([0-9]+)=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), block); it != std::sregex_iterator(); ++it) {
        last = std::stoi((*it)[1]);
        if ((*it)[2] == "plot") plot = last;
    }
    std::vector<std::string> feeds;
    const std::regex feed("\nI\\." + std::to_string(plot) + "\\.i([0-9]+)=([0-9]+\\.o[0-9]+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), feed); it != std::sregex_iterator(); ++it)
        feeds.push_back((*it)[2]);
    const int probe = last + 1;
    const std::string record = "N." + std::to_string(probe) + "=\"export\"*90x2#" + std::to_string(feeds.size()) +
                               ",0\r\nn=\"probe.dat\"\r\ndc=0\r\ndp=17\r\n";
    std::string out = text;
    std::size_t at = out.find("\nI.");
    const std::size_t g = out.find("\nG.");
    if (g != std::string::npos && g < at) at = g;
    out.insert(at + 1, record);
    for (std::size_t i = 0; i < feeds.size(); ++i)
        out += "I." + std::to_string(probe) + ".i" + std::to_string(i + 1) + "=" + feeds[i] + "\r\n";
    return out;
}

// The export file a diagram names (the first "export" block's text).
inline std::string exportName(const std::string& text) {
    std::smatch m;
    if (std::regex_search(text, m, std::regex("\"export\"[^\n]*\r?\nn=\"([^\"]+)\""))) return m[1];
    return "";
}

// Worst relative difference (absolute below 1) of two tables of equal shape.
inline double worstDifference(const std::vector<std::vector<double>>& want, const std::vector<std::vector<double>>& got) {
    double worst = 0;
    for (std::size_t r = 0; r < want.size(); ++r) {
        EXPECT_EQ(got[r].size(), want[r].size()) << "row " << r;
        for (std::size_t c = 0; c < want[r].size() && c < got[r].size(); ++c)
            if (got[r][c] != want[r][c])
                worst = std::max(worst, std::fabs(got[r][c] - want[r][c]) / std::max(1.0, std::fabs(want[r][c])));
    }
    return worst;
}

// Writes every sample of model `model` (init, then each step) as a row of
// embedded.dat.
inline std::string embeddedDriver(const std::string& model) {
    std::string d = "#include <stdio.h>\n#include \"" + model + ".h\"\n"
                    "static void row(FILE *f, const M_model *m) {\n    int i;\n"
                    "    for (i = 0; i < M_output_count(); ++i) fprintf(f, \"\\t%.17g\", M_output(m, i));\n"
                    "    fprintf(f, \"\\n\");\n}\n"
                    "int main(void) {\n    M_model m;\n    int r;\n    FILE *f = fopen(\"embedded.dat\", \"w\");\n"
                    "    if (!f || M_init(&m) != 0) return 9;\n    row(f, &m);\n"
                    "    while ((r = M_step(&m)) == 0) row(f, &m);\n    if (r == 1) row(f, &m);\n"
                    "    M_terminate(&m);\n    fclose(f);\n    return r < 0 ? 3 : 0;\n}\n";
    return std::regex_replace(d, std::regex("M_"), model + "_");
}

}  // namespace codegen_test
