// Replays every input the fuzzer found worth keeping
// (tests/data/fuzz-regressions/*) and the examples through the reader in
// both modes: each must end with result 0 or 1 and what was read must
// save and reopen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "file_test_support.h"

namespace dvx {
namespace {

class FuzzRegressions : public test::FileTest {};

TEST_F(FuzzRegressions, EveryKeptInputEndsCleanly) {
    int replayed = 0;
    for (const char* dir : {"/tests/data/fuzz-regressions", "/examples"}) {
        const std::filesystem::path folder = std::string(DRAVEX_SOURCE_DIR) + dir;
        if (!std::filesystem::exists(folder)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream f(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            clearDiagram();
            const int open = load(bytes, false);
            EXPECT_TRUE(open == 0 || open == 1) << entry.path();
            const int add = load(bytes, true);
            EXPECT_TRUE(add == 0 || add == 1) << entry.path();
            const std::string text = saved();
            clearDiagram();
            EXPECT_EQ(load(text, false), 1) << entry.path();
            ++replayed;
        }
    }
    EXPECT_GE(replayed, 3);
}

}  // namespace
}  // namespace dvx
