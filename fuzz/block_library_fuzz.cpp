// libFuzzer target: text from outside the program handed to the block
// library. The first line is taken as the data of a block dragged onto the
// canvas (another program may start such a drag): it must give 0 or the
// command of a block the Blocks menu places. The rest is a search typed
// into the library: every entry shown must hold every word of it, and the
// quick insert's ranked list must hold exactly the entries shown.
// Run: build/bin/fuzz_block_library -max_len=256
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/core_startup.h"
#include "model/catalogue/block_library.h"
#include "model/catalogue/catalogue.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "block library: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        dvx::installCore();
        return true;
    }();
    (void)ready;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nl = input.find('\n');
    const std::string_view dropped = input.substr(0, nl);
    const std::string_view query = nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1);

    const int command = dvx::blockCommandFromText(dropped);
    if (command != 0 && !dvx::isCreatableType(dvx::typeForCommand(command))) fail("a drop gave a command that places nothing");

    static const std::vector<dvx::BlockLibraryGroup> all = dvx::blockLibrary();
    std::size_t shown = 0;
    for (const dvx::BlockLibraryGroup& g : dvx::filterBlockLibrary(all, query)) {
        if (g.entries.empty()) fail("a group without entries is shown");
        for (const dvx::BlockLibraryEntry& e : g.entries) {
            if (!dvx::libraryEntryMatches(e, query)) fail("an entry shown does not match");
            ++shown;
        }
    }
    if (dvx::rankedLibraryMatches(all, query).size() != shown) fail("quick insert lists other entries");
    return 0;
}
