// libFuzzer target: any bytes expanded as an SZDD compressed file (the
// installer's "name.ex_" files, through libmspack) must end without a
// crash or a hang, with one of the documented result codes; an expansion
// that succeeds wrote exactly the length its header claims, and no
// expansion writes more than its data can code.
// Run: scripts/fuzz.sh fuzz_szdd_expand fuzz/corpus/fuzz_szdd_expand -- -max_len=65536
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "install/szdd_expand.h"
#include "fuzz/fuzz_scratch.h"

namespace {

void fail(const char* what, int rc) {
    std::fprintf(stderr, "szdd expansion: %s (result %d)\n", what, rc);
    std::abort();
}

// The expanded length an SZDD header claims, or -1 without the header.
long long claimedLength(const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t magic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xf0, 0x27, 0x33};
    if (size < 14) return -1;
    for (int i = 0; i < 8; ++i)
        if (data[i] != magic[i]) return -1;
    return static_cast<long long>(data[10]) | (static_cast<long long>(data[11]) << 8) |
           (static_cast<long long>(data[12]) << 16) | (static_cast<long long>(data[13]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string in = dvx::fuzz::scratchPath("szdd", ".ex_");
    static const std::string out = dvx::fuzz::scratchPath("szdd", ".ext");
    std::FILE* f = std::fopen(in.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    std::remove(out.c_str());
    const int rc = dvx::install::expandSzdd(in, out);
    const char missing = dvx::install::szddMissingChar(in);
    const long long claimed = claimedLength(data, size);
    if (rc != 0 && rc != -1 && rc != -2 && rc != -3 && rc != -4 && rc != -5 && rc != -8) fail("undocumented result", rc);
    if (rc == -1 || rc == -2) fail("the source or the target could not be opened", rc);
    if (claimed < 0 && rc == 0) fail("a file without the header expanded", rc);
    if (claimed < 0 && missing != '\0') fail("a missing character without the header", rc);
    struct stat st {};
    if (::stat(out.c_str(), &st) == 0) {
        if (rc == 0 && st.st_size != claimed) fail("the expanded size is not the claimed length", rc);
        // A failed expansion may leave what the decoder wrote (the copier
        // discards it), but never more than the data can code: a back
        // reference of two bytes gives at most 18.
        if (st.st_size > 9 * static_cast<long long>(size)) fail("more written than the data can code", rc);
    } else if (rc == 0) {
        fail("success without an expanded file", rc);
    }
    std::remove(out.c_str());
    return 0;
}
