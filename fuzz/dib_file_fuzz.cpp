// libFuzzer target: any bytes read as the picture file of a compound or a
// DDE block (a .bmp the block names) must end without a crash, a hang or
// a leak; a picture read is one pool block of the size the file's header
// asked for (under 64 KB), holding the information header first.
// Run: scripts/fuzz.sh fuzz_dib_file fuzz/corpus/fuzz_dib_file -- -max_len=70000
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core_startup.h"
#include "dravex.h"
#include "files/dib_file.h"
#include "fuzz/quiet_host.h"
#include "model/util/host.h"
#include "model/util/pool.h"
#include "fuzz/fuzz_scratch.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "picture file: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static dvx::fuzz::QuietHost host;
    static const bool ready = [] {
        dvx::setHost(&host);
        dvx::installCore();
        return true;
    }();
    (void)ready;
    static const std::string path = dvx::fuzz::scratchPath("dib", ".bmp");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    void* picture = dvx::loadDib(path.c_str());
    if (!picture) return 0;
    if (size < 14 + 40) fail("a picture from a file shorter than its headers");
    std::uint32_t fileSize = 0;
    std::memcpy(&fileSize, data + 2, 4);
    if (fileSize >= 65536) fail("a picture of 64 KB or more");
    if (dvx::poolBlockSize(picture) < fileSize - 14) fail("a block smaller than the file's size asks");
    if (std::memcmp(picture, data + 14, 40) != 0) fail("the information header differs from the file's");
    GFREE(picture);
    return 0;
}
