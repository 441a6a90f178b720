// A replacement written piece by piece: the target changes only at commit,
// to exactly what was written; a failure at any stage, or dropping the
// replacement, leaves the target as it was and no temporary file behind
// (except a refused rename, whose temporary file holds the new content).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/util/safe_file_replace.h"

namespace dvx::test {
namespace {

namespace fs = std::filesystem;

// Each test works in a directory of its own, so files() shows exactly what a replacement has left
// there.
class FileReplacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/dravex-replacement-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        target_ = (dir_ / "target.dat").string();
    }
    void TearDown() override {
        // The hook outlives the test object. A test stopped by a failed ASSERT while it is set
        // would otherwise pass its fault on to the next test.
        replaceFaultHook() = nullptr;
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void writeTarget(const std::string& text) const { std::ofstream(target_, std::ios::binary) << text; }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Directory order is unspecified, so compare the whole list only where a single name is
    // expected, and the size otherwise.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        return names;
    }
    fs::path dir_;
    std::string target_;
};

// The pieces include an empty one and one of 100000 bytes, and the target is read again after
// each, so data reaching it early would show.
TEST_F(FileReplacementTest, PiecesBecomeTheFileOnlyAtCommit) {
    writeTarget("old");
    ::chmod(target_.c_str(), 0640);
    FileReplacement file(target_);
    ASSERT_TRUE(file.begin().ok);
    const std::string pieces[] = {"first\n", "", std::string(100000, 'x'), "\nlast\n"};
    std::string all;
    for (const std::string& p : pieces) {
        ASSERT_TRUE(file.write(p.data(), p.size()).ok);
        all += p;
        EXPECT_EQ(read(target_), "old");
    }
    EXPECT_EQ(file.size(), all.size());
    ASSERT_TRUE(file.commit().ok);
    EXPECT_EQ(read(target_), all);
    EXPECT_EQ(files(), std::vector<std::string>{"target.dat"});
    // The mask 07777 drops the file type bits from st_mode and leaves the permissions.
    struct stat st {};
    ASSERT_EQ(::stat(target_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the old file's permissions";
}

// The hook returns false to make a stage fail and true to let it pass. Each round starts with a
// new object and a rewritten target, and stops at the first call that fails.
TEST_F(FileReplacementTest, AFailureAtAnyStageLeavesTheTarget) {
    const ReplaceStage stages[] = {ReplaceStage::createTemporary, ReplaceStage::write, ReplaceStage::flush,
                                   ReplaceStage::rename};
    for (ReplaceStage failing : stages) {
        writeTarget("old");
        replaceFaultHook() = [failing](ReplaceStage s) { return s != failing; };
        FileReplacement file(target_);
        bool ok = file.begin().ok;
        if (ok) ok = file.write("new", 3).ok;
        ReplaceResult committed;
        if (ok) {
            committed = file.commit();
            ok = committed.ok;
        }
        replaceFaultHook() = nullptr;
        EXPECT_FALSE(ok) << static_cast<int>(failing);
        EXPECT_EQ(read(target_), "old") << static_cast<int>(failing);
        // The file kept after a refused rename has to be removed by hand here, or the directory
        // check below would count it.
        if (failing == ReplaceStage::rename) {
            ASSERT_FALSE(committed.temporaryPath.empty());
            EXPECT_EQ(read(committed.temporaryPath), "new");
            fs::remove(committed.temporaryPath);
        }
        // A failed write keeps the temporary file for a retry, and the destructor runs only after
        // the directory check, so the replacement is given up explicitly.
        if (failing == ReplaceStage::write) file.abandon();
        EXPECT_EQ(files(), std::vector<std::string>{"target.dat"}) << static_cast<int>(failing);
    }
}

// After the refused write the size is still 4, the length of "one\n". The retry therefore appends
// at that point and the file ends with 8 bytes, with no part of the second piece doubled.
TEST_F(FileReplacementTest, AFailedWriteIsCutBackSoARetryWritesItOnce) {
    FileReplacement file(target_);
    ASSERT_TRUE(file.begin().ok);
    ASSERT_TRUE(file.write("one\n", 4).ok);
    replaceFaultHook() = [](ReplaceStage s) { return s != ReplaceStage::write; };
    const ReplaceResult failed = file.write("two\n", 4);
    replaceFaultHook() = nullptr;
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error, ENOSPC);
    EXPECT_EQ(file.size(), 4u);
    ASSERT_TRUE(file.write("two\n", 4).ok);
    ASSERT_TRUE(file.commit().ok);
    EXPECT_EQ(read(target_), "one\ntwo\n");
}

TEST_F(FileReplacementTest, DroppedWithoutCommitRemovesTheTemporaryFile) {
    writeTarget("old");
    {
        FileReplacement file(target_);
        ASSERT_TRUE(file.begin().ok);
        ASSERT_TRUE(file.write("new", 3).ok);
        // The two files are the target and the temporary file, which lies in the same directory.
        EXPECT_EQ(files().size(), 2u);
    }
    EXPECT_EQ(read(target_), "old");
    EXPECT_EQ(files(), std::vector<std::string>{"target.dat"});
}

}  // namespace
}  // namespace dvx::test
