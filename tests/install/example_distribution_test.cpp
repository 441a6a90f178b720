// The example distribution of install/example, installed by the real
// dravex-install in batch mode: the programs and libraries of this build,
// the expanded readme, the unpacked examples, the menu entries and the
// settings entries; the installed program then runs an installed example.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "install_test_support.h"

namespace dvx::install::testing {
namespace {

namespace fs = std::filesystem;

TEST(ExampleDistribution, InstallsTheBuiltProgramThatThenRunsAnExample) {
    if (std::system("command -v unzip >/dev/null 2>&1") != 0) GTEST_SKIP() << "unzip is not installed";
    TempTree t;
    // The script finds the programs at ../../../build/{bin,lib} from disk1.
    fs::create_directories(t.root() + "/install/example");
    fs::copy(std::string(DRAVEX_SOURCE_DIR) + "/install/example", t.root() + "/install/example",
             fs::copy_options::recursive);
    fs::create_directories(t.root() + "/build");
    fs::create_directory_symlink(std::string(DRAVEX_BINARY_DIR) + "/bin", t.root() + "/build/bin");
    fs::create_directory_symlink(std::string(DRAVEX_BINARY_DIR) + "/lib", t.root() + "/build/lib");
    const std::string disk1 = t.root() + "/install/example/disk1";
    const std::string dest = t.root() + "/installed";
    TempTree::write(dest + "/example.ini", "[mine]\n");  // never replaced
    const std::string log = t.root() + "/install.log";
    std::string cmd = "cd '" + disk1 + "' && XDG_CONFIG_HOME='" + t.config() + "' XDG_DATA_HOME='" + t.data() +
                      "' '" + DRAVEX_BINARY_DIR + "/bin/dravex-install' --batch '" + disk1 + "' '" + dest +
                      "' 2>'" + log + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << TempTree::read(log);
    EXPECT_NE(TempTree::read(log).find("Dravex installation complete."), std::string::npos);

    EXPECT_TRUE(fs::exists(dest + "/bin/dravex"));
    EXPECT_TRUE(fs::exists(dest + "/lib/libdravexcore.so"));
    EXPECT_NE(TempTree::read(dest + "/readme.txt").find("Dravex example distribution"), std::string::npos);
    EXPECT_EQ(TempTree::read(dest + "/notes.txt"), TempTree::read(t.root() + "/install/example/disk2/notes.txt"));
    EXPECT_EQ(TempTree::read(dest + "/example.ini"), "[mine]\n");
    EXPECT_NE(TempTree::read(t.data() + "/applications/dravex-dravex-dravex-oscillator-example.desktop")
                  .find("Exec=" + dest + "/bin/dravex " + dest + "/examples/oscillator.dvx"),
              std::string::npos);
    EXPECT_NE(TempTree::read(t.config() + "/dravex-install.ini").find("installed=0x"), std::string::npos);

    std::string run = "cd '" + dest + "/examples' && '" + dest + "/bin/dravex' -re oscillator.dvx 2>/dev/null";
    EXPECT_EQ(std::system(run.c_str()), 0);
}

}  // namespace
}  // namespace dvx::install::testing
