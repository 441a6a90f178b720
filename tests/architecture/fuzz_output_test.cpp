// Fuzzing writes nothing into the source tree: scripts/fuzz.sh gives the
// fuzzer a work folder outside it as the corpus it grows, the folder for
// its findings and its current folder, reads the seed folders only, and
// refuses a work folder inside the tree. (Fuzzer output once landed among
// the installer's example disks.) A stand-in fuzzer writes where libFuzzer
// does.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace dvx::test {
namespace {

namespace fs = std::filesystem;

// Every path under `root`, relative to it.
std::set<std::string> filesUnder(const fs::path& root) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) out.insert(fs::relative(e.path(), root).string());
    return out;
}

class FuzzOutput : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("dravex-fuzzout-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        tree_ = root_ / "tree";
        fs::create_directories(tree_ / "scripts");
        fs::create_directories(tree_ / "seeds");
        fs::copy_file(fs::path(DRAVEX_SOURCE_DIR) / "scripts" / "fuzz.sh", tree_ / "scripts" / "fuzz.sh");
        std::ofstream(tree_ / "seeds" / "seed1") << "seed";
        // Like libFuzzer: new inputs into the first folder after the
        // options, a crash at the artifact prefix, a log in the current
        // folder.
        fake_ = root_ / "fake_fuzzer";
        std::ofstream(fake_) << "#!/bin/sh\n"
                                "prefix=./\n"
                                "for a in \"$@\"; do case \"$a\" in\n"
                                "  -artifact_prefix=*) prefix=\"${a#-artifact_prefix=}\" ;;\n"
                                "  -*) ;;\n"
                                "  *) [ -z \"$first\" ] && first=\"$a\" ;;\n"
                                "esac; done\n"
                                "echo unit > \"$first/0123456789abcdef0123456789abcdef01234567\"\n"
                                "echo crash > \"${prefix}crash-1\"\n"
                                "echo log > fuzz-0.log\n";
        fs::permissions(fake_, fs::perms::owner_all);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    int run(const fs::path& work) const {
        const std::string line = "cd '" + tree_.string() + "' && DRAVEX_FUZZ_BIN='" + fake_.string() +
                                 "' DRAVEX_FUZZ_WORK='" + work.string() +
                                 "' bash scripts/fuzz.sh fuzz_x seeds -- -max_len=64 2>/dev/null";
        const int status = std::system(line.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path root_, tree_, fake_;
};

TEST_F(FuzzOutput, TheFuzzersOutputLandsInTheWorkFolderOnly) {
    const std::set<std::string> before = filesUnder(tree_);
    ASSERT_EQ(run(root_ / "work"), 0);
    EXPECT_EQ(filesUnder(tree_), before) << "the source tree changed";
    const fs::path work = root_ / "work" / "fuzz_x";
    EXPECT_TRUE(fs::exists(work / "corpus" / "0123456789abcdef0123456789abcdef01234567"));
    EXPECT_TRUE(fs::exists(work / "artifacts" / "crash-1"));
    EXPECT_TRUE(fs::exists(work / "fuzz-0.log"));
}

TEST_F(FuzzOutput, AWorkFolderInsideTheSourceTreeIsRefused) {
    const std::set<std::string> before = filesUnder(tree_);
    for (const fs::path& work : {tree_ / "out", tree_ / "seeds", tree_})
        EXPECT_EQ(run(work), 64) << work;
    EXPECT_EQ(filesUnder(tree_), before);
}

}  // namespace
}  // namespace dvx::test
