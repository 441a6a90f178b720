// Fuzzes the installer's readers: the setup script (normalisation, fields,
// key and section-and-key lookups, path codes and the folders they are held
// to, the copy list's disk passes)
// and the expansion of compressed files.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "install/installer.h"
#include "install/path_bounds.h"
#include "install/path_codes.h"
#include "install/setup_script.h"
#include "install/szdd_expand.h"
#include "fuzz/fuzz_scratch.h"

using namespace dvx::install;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        // A compressed file.
        static const std::string in = dvx::fuzz::scratchPath("script-szdd", ".in");
        static const std::string out = dvx::fuzz::scratchPath("script-szdd", ".out");
        if (FILE* f = std::fopen(in.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
            expandSzdd(in, out);
            szddMissingChar(in);
        }
        return 0;
    }
    SetupScript script = SetupScript::fromText(text);
    PathContext ctx{&script, "/cfg", "/dest", "/src"};
    std::vector<CopyItem> items;
    for (const auto& section : script.sections()) {
        if (section.lines.size() != section.entries.size()) std::abort();
        for (const auto& entry : section.entries) {
            for (int i = 0; i < 4; ++i)
                if (auto f = entryField(entry, i)) {
                    // Resolving reads the file system (links); it writes nothing.
                    if (!liesWithin(resolvePath(ctx, *f), boundingFolder(ctx, *f))) resolvedPath(*f);
                    script.reference(*f);
                    scriptText(script, *f);
                    if (i == 1) items.push_back({*f, "", "", false, false, section.name, 0});
                }
            if (auto key = entryField(entry, 0)) script.value(section.name, *key);
        }
        sectionFlagsOf(section.name);
    }
    inDiskPassOrder(items);
    return 0;
}
