// Layers include downward only. Every #include "..." of the program's
// source folders is checked against the one order of layers (lowest first;
// docs/architecture.md draws it):
//
//   include/ (public C headers) < model/util < numerics < model < engine
//   < blocks < files < codegen < addons/host < dde < app < addons < rtdriver
//   < ui < app/main.cpp, python/ < the benchmarks (bench/, ui/shell/bench/)
//
// The program's entry (app/main.cpp) stands above the window: it chooses
// the road (batch or window) and starts one of them. The Python module
// (python/) is another entry on the batch road, beside it. Benchmarks stand above
// everything; the window's run benchmark shares the diagrams of bench/.
//
// A file may include its own layer and any layer below. A source file in a
// folder the table does not know fails too, so that a new folder is placed
// on purpose.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

struct Layer {
    const char* folder;  // path prefix inside the source tree
    int rank;
};

// Longest prefix first: model/util/ is below the rest of model/, and the
// program's entry above the window.
const Layer kLayers[] = {
    {"app/main.cpp", 14}, {"python/", 14}, {"ui/shell/bench/", 15}, {"bench/", 15}, {"include/", 0},      {"neurokit/", 0},   {"model/util/", 1}, {"numerics/", 2}, {"model/", 3},     {"engine/", 4},
    {"blocks/", 5},       {"files/", 6},      {"codegen/", 7},  {"addons/host/", 8}, {"dde/", 9},
    {"app/", 10},         {"addons/", 11},    {"rtdriver/", 12}, {"ui/", 13},
};

const char* const kSourceFolders[] = {"model", "numerics", "engine", "blocks", "files", "codegen", "app",
                                      "dde",   "addons",   "rtdriver", "ui",   "include", "neurokit", "python"};

// Rank of a path inside the source tree; -1 when no layer holds it.
int layerOf(const std::string& path) {
    for (const Layer& l : kLayers)
        if (path.rfind(l.folder, 0) == 0) return l.rank;
    return -1;
}

// The layer an include names: a bare name is a public header of include/.
int includedLayer(const std::string& name) {
    if (name.find('/') == std::string::npos) return 0;
    return layerOf(name);
}

// The includes of `text` (a file at `path`) that break the order, as
// "path -> included" lines.
std::vector<std::string> upwardIncludes(const std::string& path, const std::string& text) {
    static const std::regex include(R"(^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\")", std::regex::multiline);
    std::vector<std::string> found;
    const int own = layerOf(path);
    if (own < 0) {
        found.push_back(path + " -> (a folder without a layer)");
        return found;
    }
    for (auto it = std::sregex_iterator(text.begin(), text.end(), include); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        const int target = includedLayer(name);
        if (target < 0 || target > own) found.push_back(path + " -> " + name);
    }
    return found;
}

struct OrderCase {
    const char* path;
    const char* text;
    bool breaks;
};

const OrderCase kOrderCases[] = {
    {"engine/run_control.cpp", "#include \"model/node.h\"\n", false},
    {"blocks/unit_delay.cpp", "#include \"engine/run_state.h\"\n", false},
    {"model/edit.cpp", "#include \"model/util/host.h\"\n#include \"dravex.h\"\n", false},
    {"app/shell_main.cpp", "  #  include \"files/diagram_reader.h\" // note\n", false},
    {"model/edit.cpp", "#include \"app/command_table.h\"\n", true},
    {"model/util/host.cpp", "#include \"model/node.h\"\n", true},
    {"engine/order.cpp", "#include <vector>\n#include \"blocks/sample_hold.h\"\n", true},
    {"files/reader.cpp", "#include \"somewhere/else.h\"\n", true},
    {"scratch/new.cpp", "#include \"dravex.h\"\n", true},
    {"python/dravex_facade.cpp", "#include \"app/shell_main.h\"\n", false},
    {"app/batch_run.cpp", "#include \"python/dravex_facade.h\"\n", true},
};

TEST(IncludeOrder, CheckerFindsEveryUpwardInclude) {
    for (const OrderCase& c : kOrderCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(!upwardIncludes(c.path, c.text).empty(), c.breaks) << c.text;
    }
}

TEST(IncludeOrder, EverySourceFileIncludesDownwardOnly) {
    namespace fs = std::filesystem;
    const fs::path root = DRAVEX_SOURCE_DIR;
    std::vector<std::string> broken;
    int files = 0;
    for (const char* folder : kSourceFolders) {
        if (!fs::exists(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c")) continue;
            // Tests beside a module (ui/*/tests) may reach anything.
            const std::string path = fs::relative(entry.path(), root).generic_string();
            if (path.find("/tests/") != std::string::npos) continue;
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (std::string& b : upwardIncludes(path, text)) broken.push_back(std::move(b));
            ++files;
        }
    }
    EXPECT_GT(files, 200) << "the source tree was not found under " << root;
    std::string list;
    for (const std::string& b : broken) list += "\n  " + b;
    EXPECT_TRUE(broken.empty()) << "includes against the layer order:" << list;
}

}  // namespace
