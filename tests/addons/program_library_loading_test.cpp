// The whole programs, watched from outside: printing a diagram to a file
// and generating its C code load none of the libraries its blocks name,
// not even an installed one (a library's constructor leaves a mark); a
// batch run loads an installed library by name and refuses one named by a
// path beside the diagram.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace dvx::test {
namespace {

namespace fs = std::filesystem;

class ProgramLibraryLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("dravex-progload-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        const fs::path lib = fs::path(DRAVEX_ADDON_TEST_LIBS) / "addonmarker.so";
        fs::create_directories(root_ / "data" / "dravex" / "addons");
        fs::create_directories(root_ / "config");
        fs::create_directories(root_ / "diagram" / "d");
        fs::copy_file(lib, root_ / "data" / "dravex" / "addons" / "addonmarker.so");
        fs::copy_file(lib, root_ / "diagram" / "d" / "evil.so");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // A diagram of a constant feeding a userFunction block naming `text`.
    fs::path diagram(const std::string& text) const {
        const fs::path file = root_ / "diagram" / "model.dvx";
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            << "; Dravex Block Diagram Format (DBDF)\r\n; test\r\nPV=1.500\r\nPS=0\r\nPE=1\r\nPP=0.5\r\n"
               "N.1=\"const\"(1)*1x1\r\n"
               "N.2=\"userFunction\"*10x1\r\nn=\"" + text + "\"\r\n"
               "N.3=\"userFunction\"*20x1#1,0\r\nn=\"addonmarker.MARK\"\r\n"
               "I.2.i1=1.o1\r\nI.3.i1=2.o1\r\n";
        return file;
    }
    // Runs `arguments` of the program `program` in the diagram's folder;
    // the exit status.
    int run(const std::string& program, const std::string& arguments) const {
        const std::string line = "cd '" + (root_ / "diagram").string() + "' && QT_QPA_PLATFORM=offscreen XDG_DATA_HOME='" +
                                 (root_ / "data").string() + "' XDG_CONFIG_HOME='" + (root_ / "config").string() +
                                 "' DRAVEX_ADDON_MARKER='" + marker().string() + "' '" DRAVEX_BINARY_DIR "/bin/" +
                                 program + "' " + arguments + " </dev/null >'" + (root_ / "out.txt").string() +
                                 "' 2>&1";
        const int status = std::system(line.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path marker() const { return root_ / "marker"; }
    std::string output() const {
        std::ifstream in(root_ / "out.txt");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path root_;
};

TEST_F(ProgramLibraryLoadingTest, PrintingAndCodeGenerationLoadNoLibrary) {
    diagram("addonmarker.MARK");
    const struct {
        const char* program;
        const char* arguments;
    } table[] = {
        {"dravex-codegen", "model.dvx model.c"},
#if DRAVEX_HAVE_PRINT_PDF
        {"dravex", "--print-pdf model.pdf model.dvx"},
#endif
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(run(c.program, c.arguments), 0) << output();
        EXPECT_FALSE(fs::exists(marker())) << "a library was loaded";
    }
    // The same diagram run: the installed library loads (the mark works).
    EXPECT_EQ(run("dravex", "-re model.dvx"), 0) << output();
    EXPECT_TRUE(fs::exists(marker()));
}

TEST_F(ProgramLibraryLoadingTest, ABatchRunRefusesALibraryNamedByAPath) {
    diagram("d/evil.MARK");
    EXPECT_NE(run("dravex", "-re model.dvx"), 0);
    EXPECT_NE(output().find("Can't load User DLL 'd/evil.so': No such path"), std::string::npos) << output();
    // The installed library the other block names did load; the file
    // beside the diagram did not (it would have left a second mark).
    std::ifstream in(marker());
    std::string line;
    int marks = 0;
    while (std::getline(in, line)) ++marks;
    EXPECT_LE(marks, 1);
}

}  // namespace
}  // namespace dvx::test
