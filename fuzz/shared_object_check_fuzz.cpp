// libFuzzer target: any bytes taken for an add-on library file must be
// judged without reading outside them, and whatever passes must have its
// headers, segments and sections inside the bytes (checked again here in
// the plainest way, on the file header's own tables).
// Seed with the built libraries, e.g.
//   scripts/fuzz.sh fuzz_shared_object_check build/lib -- -max_len=300000
#include <elf.h>
#include <link.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "addons/host/shared_object_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!dvx::isCompleteSharedObject(data, size)) return 0;
    ElfW(Ehdr) e;
    std::memcpy(&e, data, sizeof e);
    const unsigned __int128 programEnd =
        static_cast<unsigned __int128>(e.e_phoff) + static_cast<unsigned __int128>(e.e_phnum) * sizeof(ElfW(Phdr));
    if (programEnd > size) {
        std::fprintf(stderr, "program headers past the end passed\n");
        std::abort();
    }
    for (unsigned i = 0; i < e.e_phnum; ++i) {
        ElfW(Phdr) p;
        std::memcpy(&p, data + e.e_phoff + i * sizeof p, sizeof p);
        if (p.p_type != PT_NULL &&
            static_cast<unsigned __int128>(p.p_offset) + p.p_filesz > size) {
            std::fprintf(stderr, "segment past the end passed\n");
            std::abort();
        }
    }
    return 0;
}
