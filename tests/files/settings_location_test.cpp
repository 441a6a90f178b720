// Test programs run under ctest, which points XDG_CONFIG_HOME into the build
// tree: a test that opens or saves a diagram adds it to the recent-file list,
// and that list must not end up in the settings file of the user running the
// tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "files/settings.h"

namespace {

TEST(SettingsLocation, TestRunsKeepTheirSettingsInTheBuildTree) {
    const std::string path = dvx::settingsFilePath();
    EXPECT_EQ(path.rfind(DRAVEX_BINARY_DIR "/", 0), 0u) << path;
    if (const char* home = std::getenv("HOME")) {
        EXPECT_NE(path.rfind(std::string(home) + "/.config/", 0), 0u) << path;
    }
}

}  // namespace
