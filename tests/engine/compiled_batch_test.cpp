// Compiled runs through the program: `dravex -re --compiled` writes the
// same files, the same messages and the same exit code as the interpreted
// run of every bundled example and every diagram under tests/data, under
// every integration method; without a compiler it runs interpreted and
// says so once; a second run loads the cached object without compiling.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace dvx::test {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

fs::path freshDir(const std::string& name) {
    std::string pattern = (fs::temp_directory_path() / ("dravex_compiled_" + name + "_XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp " << pattern;
    return pattern;
}

// One cache folder for the whole program: the object of a diagram is
// shared by its runs under every method.
struct CacheFolder {
    fs::path path = freshDir("cache");
    ~CacheFolder() { fs::remove_all(path); }
};

const fs::path& cacheDir() {
    static const CacheFolder folder;
    return folder.path;
}

struct Outcome {
    int exitCode = -1;
    std::string errors;
    std::string printed;   // stdout
    std::map<std::string, std::string> files;   // everything in the run folder after the run
};

// A file as the comparison sees it: the first line of a data file names
// the command line and the time of the run, and is left out.
std::string comparable(const std::string& text) {
    if (text.rfind("#", 0) != 0) return text;
    const auto end = text.find('\n');
    return end == std::string::npos ? std::string() : text.substr(end + 1);
}

// Runs `dravex -re [extra] FILE` in a copy of the diagram's folder (runs
// may write beside the diagram: exports, weights), with settings, log and
// cache kept apart. `env` is put before the command.
Outcome runIn(const fs::path& diagram, const std::string& extra, const std::string& env = "") {
    const fs::path dir = freshDir("run");
    for (const auto& entry : fs::directory_iterator(diagram.parent_path()))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename());
    const fs::path errors = dir.parent_path() / (dir.filename().string() + ".stderr");
    const fs::path printed = dir.parent_path() / (dir.filename().string() + ".stdout");
    const std::string command = "cd '" + dir.string() + "' && HOME='" + dir.string() + "' XDG_CONFIG_HOME='" +
                                dir.string() + "' XDG_STATE_HOME='" + dir.string() + "' XDG_CACHE_HOME='" +
                                cacheDir().string() + "' " + env + " '" DRAVEX_BINARY_DIR "/bin/dravex' -re " +
                                extra + " '" + diagram.filename().string() + "' 2>'" + errors.string() +
                                "' </dev/null >'" + printed.string() + "'";
    const int status = std::system(command.c_str());
    Outcome r;
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    r.errors = readAll(errors);
    r.printed = readAll(printed);
    fs::remove(printed);
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            r.files[fs::relative(entry.path(), dir).string()] = comparable(readAll(entry.path()));
    fs::remove(errors);
    fs::remove_all(dir);
    return r;
}

std::vector<fs::path> diagramsOnDisk() {
    std::vector<fs::path> found;
    for (const char* root : {"examples", "tests/data"})
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(DRAVEX_SOURCE_DIR) / root))
            if (entry.is_regular_file() && entry.path().extension() == ".dvx") found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

std::string testName(const ::testing::TestParamInfo<fs::path>& info) {
    std::string name = fs::relative(info.param, DRAVEX_SOURCE_DIR).replace_extension().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class CompiledRunOfDiagram : public ::testing::TestWithParam<fs::path> {};

// -I0 keeps the diagram's own method; -I1..-I6 choose each of the others.
TEST_P(CompiledRunOfDiagram, WritesWhatTheInterpretedRunWritesUnderEveryMethod) {
    for (const char* method : {"-I0", "-I1", "-I2", "-I3", "-I4", "-I5", "-I6"}) {
        const Outcome interpreted = runIn(GetParam(), method);
        const Outcome compiled = runIn(GetParam(), std::string(method) + " --compiled");
        EXPECT_EQ(compiled.exitCode, interpreted.exitCode) << method;
        EXPECT_EQ(compiled.errors, interpreted.errors) << method;
        ASSERT_EQ(compiled.files.size(), interpreted.files.size()) << method;
        for (const auto& [name, text] : interpreted.files) {
            const auto other = compiled.files.find(name);
            ASSERT_NE(other, compiled.files.end()) << method << " " << name;
            EXPECT_TRUE(other->second == text) << method << " " << name << " differs";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDiagram, CompiledRunOfDiagram, ::testing::ValuesIn(diagramsOnDisk()), testName);

TEST(CompiledBatchRun, ExamplesAreFoundOnDisk) {
    // The table above is built from the folders; an empty table would pass.
    EXPECT_GE(diagramsOnDisk().size(), 10u);
}

// The optimizer makes one whole run per evaluation: compiled, each of them
// loads the one object, and the fit found is the interpreted fit to the bit.
TEST(CompiledBatchRun, AnOptimizationFindsTheInterpretedFit) {
    const fs::path lagFit = fs::path(DRAVEX_SOURCE_DIR) / "examples" / "lag_fit.dvx";
    const Outcome interpreted = runIn(lagFit, "--optimize");
    const Outcome compiled = runIn(lagFit, "--optimize --compiled");
    EXPECT_EQ(interpreted.exitCode, 0) << interpreted.errors;
    EXPECT_EQ(compiled.exitCode, 0) << compiled.errors;
    EXPECT_NE(interpreted.printed.find("cost="), std::string::npos) << interpreted.printed;
    EXPECT_EQ(compiled.printed, interpreted.printed);
    EXPECT_EQ(compiled.errors, interpreted.errors);
    EXPECT_TRUE(compiled.files == interpreted.files);
}

const fs::path kOscillator = fs::path(DRAVEX_SOURCE_DIR) / "examples" / "oscillator.dvx";

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(CompiledBatchRun, WithoutACompilerRunsInterpretedAndSaysSoOnce) {
    const Outcome interpreted = runIn(kOscillator, "");
    for (const char* env : {"PATH=/nonexistent", "DRAVEX_CC=/nonexistent/cc"}) {
        const Outcome fallback = runIn(kOscillator, "--compiled", env);
        EXPECT_EQ(fallback.exitCode, 0) << env;
        EXPECT_EQ(count(fallback.errors, "the run goes interpreted"), 1) << env << "\n" << fallback.errors;
        EXPECT_EQ(count(fallback.errors, "\n"), 1) << fallback.errors;
        EXPECT_TRUE(fallback.files == interpreted.files) << env;
    }
}

TEST(CompiledBatchRun, AFailedCompileRunsInterpretedAndSaysSo) {
    // A "compiler" that answers --version but fails every compile.
    const fs::path dir = freshDir("badcc");
    const fs::path cc = dir / "cc";
    std::ofstream(cc) << "#!/bin/sh\n[ \"$1\" = --version ] && { echo broken 1.0; exit 0; }\necho nope >&2\nexit 1\n";
    fs::permissions(cc, fs::perms::owner_all);
    const Outcome interpreted = runIn(kOscillator, "");
    const Outcome fallback = runIn(kOscillator, "--compiled", "DRAVEX_CC='" + cc.string() + "'");
    EXPECT_EQ(fallback.exitCode, 0);
    EXPECT_EQ(count(fallback.errors, "the C compiler failed"), 1) << fallback.errors;
    EXPECT_TRUE(fallback.files == interpreted.files);
    fs::remove_all(dir);
}

TEST(CompiledBatchRun, ASecondRunLoadsTheCachedObjectWithoutCompiling) {
    // The system compiler behind a wrapper that notes each call.
    const fs::path dir = freshDir("cachecc");
    const fs::path cc = dir / "cc";
    const fs::path calls = dir / "calls.txt";
    std::ofstream(cc) << "#!/bin/sh\necho \"$@\" >> '" << calls.string() << "'\nexec cc \"$@\"\n";
    fs::permissions(cc, fs::perms::owner_all);
    const std::string env = "DRAVEX_CC='" + cc.string() + "' XDG_CACHE_HOME='" + (dir / "cache").string() + "'";
    const Outcome first = runIn(kOscillator, "--compiled", env);
    const std::string afterFirst = readAll(calls);
    const Outcome second = runIn(kOscillator, "--compiled", env);
    const std::string afterSecond = readAll(calls);
    EXPECT_EQ(first.errors, "");
    EXPECT_EQ(second.errors, "");
    EXPECT_EQ(count(afterFirst, "-shared"), 1) << afterFirst;
    EXPECT_EQ(count(afterSecond, "-shared"), 1) << afterSecond;
    EXPECT_EQ(count(afterFirst, "-ffp-contract=off"), 1);
    EXPECT_TRUE(first.files == second.files);
    int objects = 0;
    for (const auto& entry : fs::directory_iterator(dir / "cache" / "dravex" / "compiled"))
        objects += entry.path().extension() == ".so";
    EXPECT_EQ(objects, 1);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace dvx::test
