// The example distribution's disk folders hold the setup script and the
// files it copies from them (each possibly in its compressed form, the
// last letter of the name made "_") and nothing else: fuzzer output once
// landed there and would have shipped with every copy of the disks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace dvx::install::testing {
namespace {

namespace fs = std::filesystem;

// The names the script copies from disk `disk` ("<disk>:<name>," at the
// start of a line of any section).
std::set<std::string> namedOnDisk(const fs::path& script, int disk) {
    std::set<std::string> names;
    std::ifstream in(script);
    const std::string prefix = std::to_string(disk) + ":";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) != 0) continue;
        const std::string rest = line.substr(prefix.size());
        const auto comma = rest.find(',');
        if (comma != std::string::npos) names.insert(rest.substr(0, comma));
    }
    return names;
}

TEST(ExampleDistribution, TheDisksHoldOnlyTheScriptAndTheFilesItCopies) {
    const fs::path example = fs::path(DRAVEX_SOURCE_DIR) / "install" / "example";
    const fs::path script = example / "disk1" / "appsetup.inf";
    ASSERT_TRUE(fs::exists(script));
    const struct {
        const char* folder;
        int disk;
    } disks[] = {{"disk1", 1}, {"disk2", 2}};
    for (const auto& d : disks) {
        SCOPED_TRACE(d.folder);
        const std::set<std::string> named = namedOnDisk(script, d.disk);
        EXPECT_FALSE(named.empty());
        for (const auto& entry : fs::directory_iterator(example / d.folder)) {
            const std::string name = entry.path().filename().string();
            if (d.disk == 1 && name == "appsetup.inf") continue;
            bool found = named.count(name) > 0;
            for (const std::string& n : named)
                if (!n.empty() && name == n.substr(0, n.size() - 1) + "_") found = true;
            EXPECT_TRUE(found) << name << " is not copied by the setup script";
        }
        for (const std::string& n : named) {
            const std::string packed = n.substr(0, n.size() - 1) + "_";
            EXPECT_TRUE(fs::exists(example / d.folder / n) || fs::exists(example / d.folder / packed))
                << n << " is named by the script but missing";
        }
    }
}

}  // namespace
}  // namespace dvx::install::testing
