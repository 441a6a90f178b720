// The example diagram examples/filter_measured.dvx run in batch mode: it
// imports a measured signal, filters it through a first-order lag (sum,
// gain 10, integrator: y' = 10 (u - y)) and exports input and output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace dvx::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::vector<double>> dataRows(const fs::path& file, std::string& header) {
    std::ifstream in(file);
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("#", 0) == 0) {
            header = line;
            continue;
        }
        std::istringstream fields(line);
        std::vector<double> row;
        for (double v; fields >> v;) row.push_back(v);
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

TEST(FilterMeasuredExample, BatchRunWritesTheFilteredSignal) {
    const fs::path binary = fs::path(DRAVEX_BINARY_DIR) / "bin" / "dravex";
    if (!fs::exists(binary)) GTEST_SKIP() << "dravex is not built: " << binary;
    char pattern[] = "/tmp/dravex-example-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const fs::path examples = fs::path(DRAVEX_SOURCE_DIR) / "examples";
    fs::copy_file(examples / "filter_measured.dvx", dir / "filter_measured.dvx");
    fs::copy_file(examples / "measured_signal.dat", dir / "measured_signal.dat");

    const std::string command = "cd '" + dir.string() + "' && '" + binary.string() +
                                "' -re filter_measured.dvx > run.log 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_EQ(WEXITSTATUS(status), 0) << std::ifstream(dir / "run.log").rdbuf();
    ASSERT_TRUE(fs::exists(dir / "filtered.dat")) << std::ifstream(dir / "run.log").rdbuf();

    std::string measuredHeader, header;
    const auto measured = dataRows(dir / "measured_signal.dat", measuredHeader);
    const auto rows = dataRows(dir / "filtered.dat", header);
    EXPECT_EQ(header.rfind("#I=0,2,0.01; ", 0), 0u) << header;
    ASSERT_EQ(measured.size(), 101u);
    ASSERT_EQ(rows.size(), 201u);   // every output interval of 0 .. 2 s

    double y = 0.0;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        ASSERT_EQ(rows[n].size(), 2u) << "row " << n;
        // Input: the measured rows (0.02 s apart) interpolated at n * 0.01 s.
        const std::size_t i = n / 2 < 100 ? n / 2 : 99;
        const double f = n * 0.5 - i;
        const double u = measured[i][0] + (measured[i + 1][0] - measured[i][0]) * f;
        EXPECT_NEAR(rows[n][0], u, 1e-9) << "row " << n;
        // Output: the Euler step of the lag, on the recorded input.
        EXPECT_NEAR(rows[n][1], y, 1e-9) << "row " << n;
        y += 0.01 * 10.0 * (rows[n][0] - y);
    }
    // The filter smooths the step: near 1 at the end, within the ripple.
    EXPECT_NEAR(rows.back()[1], 1.0, 0.1);

    std::error_code ec;
    fs::remove_all(dir, ec);
}

// A batch run whose import file held a "nan" or text row, or no row at all,
// ended with exit code 0 and wrong or zero inputs; an export file that could
// not be written must fail the run too. Each is a block error: exit code 4,
// with the reason on stderr.
TEST(DataFileBatchRun, BadDataFilesEndWithABlockError) {
    const fs::path binary = fs::path(DRAVEX_BINARY_DIR) / "bin" / "dravex";
    if (!fs::exists(binary)) GTEST_SKIP() << "dravex is not built: " << binary;
    struct Case { const char* input; const char* exportName; int exitCode; const char* said; };
    const Case cases[] = {
        {"#I=0,1,0.5\n1\nnan\n3\n", "out.dat", 4, "Unexpected data in file @/in.dat, line 3 (block import1)"},
        {"#I=0,1,0.5\n1\n2\nthe end\n", "out.dat", 4, "Unexpected data in file @/in.dat, line 4 (block import1)"},
        {"#I=0,1,0.5\n", "out.dat", 4, "No data rows in file @/in.dat (block import1)"},
        {"#I=0,1,0.5\n1\n2 ; a note\n3\n", "out.dat", 0, nullptr},
        {"#I=0,1,0.5\n1\n2\n3\n", "no/such/folder/out.dat", 4, "Export data not written to @/no/such/folder/out.dat"},
    };
    for (const Case& c : cases) {
        char pattern[] = "/tmp/dravex-batch-data-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        const fs::path dir = pattern;
        std::ofstream(dir / "in.dat") << c.input;
        std::ofstream(dir / "run.dvx") << "PS=0\nPE=1\nPP=0.5\nPI=170\n"
                                          "N.1=\"import\"*2x2#0,1\nn=\"in.dat\"\n"
                                          "N.2=\"export\"*20x2#1,0\nn=\""
                                       << c.exportName << "\"\ndc=0\nI.2.i1=1.o1\n";
        const std::string command = "cd '" + dir.string() + "' && '" + binary.string() +
                                    "' -re run.dvx > run.log 2>&1";
        const int status = std::system(command.c_str());
        std::stringstream log;
        log << std::ifstream(dir / "run.log").rdbuf();
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.input << log.str();
        if (c.said) {
            std::string said = c.said;
            said.replace(said.find('@'), 1, dir.string());
            EXPECT_NE(log.str().find(said), std::string::npos) << said << "\n" << log.str();
        } else {
            EXPECT_EQ(log.str(), "") << c.input;
            std::string header;
            const auto rows = dataRows(dir / "out.dat", header);
            ASSERT_EQ(rows.size(), 3u);
            for (std::size_t n = 0; n < 3; ++n) EXPECT_EQ(rows[n], std::vector<double>{n + 1.0});
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
}

}  // namespace
}  // namespace dvx::test
