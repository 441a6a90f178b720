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

}  // namespace
}  // namespace dvx::test
