// Layers include downward only. Every #include "..." of the program's
// source folders is checked against the one order of layers (lowest first;
// docs/architecture.md draws it):
//
//   include/ (public C headers) < model/util < numerics < model < engine
//   < blocks < files < codegen < addons/host < dde < app < addons < rtdriver
//   < ui < main/, python/ < the benchmarks (bench/, ui/shell/bench/)
//
// The program's entry (main/) stands above the window: it chooses the road
// (batch or window) and starts one of them. The Python module (python/) is
// another entry on the batch road, beside it. Benchmarks stand above
// everything; the window's run benchmark shares the diagrams of bench/.
//
// A file may include its own layer and any layer below. A source file in a
// folder the table does not know fails too, so that a new folder is placed
// on purpose.
//
// Layers are folders, never single files: a file is judged by the folder
// it sits in. On top of the order, the folders' include graph (one edge
// from each folder to every other folder one of its files includes) must
// have no cycle, so that no folder both includes and is included by
// another, however the ranks are set (an entry file once sat in app/ and
// included the window, which includes app/).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

struct Layer {
    const char* folder;  // path prefix inside the source tree
    int rank;
};

// Longest prefix first: model/util/ is below the rest of model/.
const Layer kLayers[] = {
    {"main/", 14},    {"python/", 14},      {"ui/shell/bench/", 15}, {"bench/", 15}, {"include/", 0},
    {"neurokit/", 0}, {"model/util/", 1},   {"numerics/", 2},        {"model/", 3},  {"engine/", 4},
    {"blocks/", 5},   {"files/", 6},        {"codegen/", 7},         {"addons/host/", 8}, {"dde/", 9},
    {"app/", 10},     {"addons/", 11},      {"rtdriver/", 12},       {"ui/", 13},
};

const char* const kSourceFolders[] = {"model", "numerics", "engine", "blocks",  "files",    "codegen", "app",   "dde",
                                      "addons", "rtdriver", "ui",    "include", "neurokit", "python",  "main"};

// The layer holding a file: the longest layer folder its own folder lies
// in; null when none does. A bare name is a public header of include/.
const Layer* layerHolding(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "include/" : path.substr(0, slash + 1);
    for (const Layer& l : kLayers)
        if (folder.rfind(l.folder, 0) == 0) return &l;
    return nullptr;
}

// Rank of a path inside the source tree; -1 when no layer holds it.
int layerOf(const std::string& path) {
    const Layer* l = layerHolding(path);
    return l ? l->rank : -1;
}

// The #include "..." names of a file's text.
std::vector<std::string> includesOf(const std::string& text) {
    static const std::regex include(R"(^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\")", std::regex::multiline);
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), include); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

// The includes of `text` (a file at `path`) that break the order, as
// "path -> included" lines.
std::vector<std::string> upwardIncludes(const std::string& path, const std::string& text) {
    std::vector<std::string> found;
    const int own = layerOf(path);
    if (own < 0) {
        found.push_back(path + " -> (a folder without a layer)");
        return found;
    }
    for (const std::string& name : includesOf(text)) {
        const int target = layerOf(name);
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
    {"main/main.cpp", "#include \"ui/shell/window_main.h\"\n#include \"app/command_line.h\"\n", false},
    {"app/main.cpp", "#include \"ui/shell/window_main.h\"\n", true},
};

TEST(IncludeOrder, CheckerFindsEveryUpwardInclude) {
    for (const OrderCase& c : kOrderCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(!upwardIncludes(c.path, c.text).empty(), c.breaks) << c.text;
    }
}

// The folder graph: for each layer folder, the other layer folders its
// files include, each with one include that makes the edge.
using FolderGraph = std::map<std::string, std::map<std::string, std::string>>;

void addIncludes(FolderGraph& graph, const std::string& path, const std::string& text) {
    const Layer* own = layerHolding(path);
    if (!own) return;
    for (const std::string& name : includesOf(text)) {
        const Layer* target = layerHolding(name);
        if (target && target != own) graph[own->folder].emplace(target->folder, path + " -> " + name);
    }
}

// One cycle of `graph` as the includes that close it, in order; empty when
// the graph has none.
std::vector<std::string> folderCycle(const FolderGraph& graph) {
    std::map<std::string, int> state;  // 0 unseen, 1 on the current path, 2 done
    struct Step {
        std::string from;     // the folder left
        std::string include;  // the include that leaves it
    };
    std::vector<Step> path;
    std::vector<std::string> cycle;
    auto visit = [&](auto&& self, const std::string& folder) -> bool {
        state[folder] = 1;
        const auto edges = graph.find(folder);
        if (edges != graph.end()) {
            for (const auto& [next, include] : edges->second) {
                path.push_back({folder, include});
                if (state[next] == 1) {
                    auto start = path.begin();
                    while (start->from != next) ++start;
                    for (; start != path.end(); ++start) cycle.push_back(start->include);
                    return true;
                }
                if (state[next] == 0 && self(self, next)) return true;
                path.pop_back();
            }
        }
        state[folder] = 2;
        return false;
    };
    for (const auto& entry : graph)
        if (state[entry.first] == 0 && visit(visit, entry.first)) return cycle;
    return {};
}

struct SourceFile {
    std::string path;  // inside the source tree
    std::string text;
};

// Every source file of the program's folders, tests beside a module
// (ui/*/tests, which may reach anything) left out.
std::vector<SourceFile> programSources() {
    namespace fs = std::filesystem;
    const fs::path root = DRAVEX_SOURCE_DIR;
    std::vector<SourceFile> files;
    for (const char* folder : kSourceFolders) {
        if (!fs::exists(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c")) continue;
            const std::string path = fs::relative(entry.path(), root).generic_string();
            if (path.find("/tests/") != std::string::npos) continue;
            std::ifstream in(entry.path());
            files.push_back({path, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())});
        }
    }
    return files;
}

struct CycleCase {
    std::vector<SourceFile> files;
    std::size_t cycleLength;  // includes in the cycle found; 0 for none
};

TEST(IncludeOrder, FolderCycleCheckerFindsEveryCycle) {
    const CycleCase cases[] = {
        // An entry file in app/ that includes the window, which includes app/.
        {{{"app/main.cpp", "#include \"ui/shell/window_main.h\"\n"},
          {"ui/shell/window_main.cpp", "#include \"app/core_startup.h\"\n"}},
         2},
        // Three folders around.
        {{{"engine/a.cpp", "#include \"files/b.h\"\n"},
          {"files/b.cpp", "#include \"codegen/c.h\"\n"},
          {"codegen/c.cpp", "#include \"engine/a.h\"\n"}},
         3},
        // Layers of equal rank are not exempt.
        {{{"main/main.cpp", "#include \"python/dravex_facade.h\"\n"},
          {"python/dravex_facade.cpp", "#include \"main/entry.h\"\n"}},
         2},
        // Downward only; includes inside one folder and its subfolders are no edge.
        {{{"main/main.cpp", "#include \"ui/shell/window_main.h\"\n#include \"app/command_line.h\"\n"},
          {"ui/shell/window_main.cpp", "#include \"ui/canvas/canvas.h\"\n#include \"app/core_startup.h\"\n"},
          {"ui/canvas/canvas.cpp", "#include \"ui/shell/main_window.h\"\n#include \"dravex.h\"\n"},
          {"model/blocks.cpp", "#include \"model/catalogue/block_type.h\"\n"},
          {"model/catalogue/block_params.h", "#include \"model/node.h\"\n"}},
         0},
    };
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(c.files.front().path + " " + c.files.front().text);
        FolderGraph graph;
        for (const SourceFile& f : c.files) addIncludes(graph, f.path, f.text);
        EXPECT_EQ(folderCycle(graph).size(), c.cycleLength);
    }
}

TEST(IncludeOrder, SourceFoldersIncludeEachOtherWithoutCycle) {
    FolderGraph graph;
    for (const SourceFile& f : programSources()) addIncludes(graph, f.path, f.text);
    EXPECT_GT(graph.size(), 10u) << "the source tree was not found under " << DRAVEX_SOURCE_DIR;
    std::string list;
    for (const std::string& include : folderCycle(graph)) list += "\n  " + include;
    EXPECT_TRUE(list.empty()) << "folders that include each other:" << list;
}

TEST(IncludeOrder, EverySourceFileIncludesDownwardOnly) {
    const std::vector<SourceFile> files = programSources();
    std::vector<std::string> broken;
    for (const SourceFile& f : files)
        for (std::string& b : upwardIncludes(f.path, f.text)) broken.push_back(std::move(b));
    EXPECT_GT(files.size(), 200u) << "the source tree was not found under " << DRAVEX_SOURCE_DIR;
    std::string list;
    for (const std::string& b : broken) list += "\n  " + b;
    EXPECT_TRUE(broken.empty()) << "includes against the layer order:" << list;
}

}  // namespace
