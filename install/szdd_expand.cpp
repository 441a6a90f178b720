#include "install/szdd_expand.h"

#include <mspack.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>

namespace dvx::install {

namespace {

struct Decompressor {
    msszdd_decompressor* d = mspack_create_szdd_decompressor(nullptr);
    ~Decompressor() {
        if (d) mspack_destroy_szdd_decompressor(d);
    }
};

int lzErrorOf(int mspackError) {
    switch (mspackError) {
        case MSPACK_ERR_OPEN: return -1;
        case MSPACK_ERR_READ:
        case MSPACK_ERR_SEEK:
        case MSPACK_ERR_DECRUNCH: return -3;
        case MSPACK_ERR_WRITE: return -4;
        case MSPACK_ERR_NOMEMORY: return -5;
        case MSPACK_ERR_SIGNATURE:
        case MSPACK_ERR_DATAFORMAT: return -8;
        default: return -7;
    }
}

}  // namespace

char szddMissingChar(const std::string& source) {
    Decompressor dec;
    if (!dec.d) return '\0';
    msszddd_header* h = dec.d->open(dec.d, source.c_str());
    if (!h) return '\0';
    char c = h->missing_char;
    dec.d->close(dec.d, h);
    return c;
}

int expandSzdd(const std::string& source, const std::string& target) {
    Decompressor dec;
    if (!dec.d) return -5;
    msszddd_header* h = dec.d->open(dec.d, source.c_str());
    if (!h) return lzErrorOf(dec.d->last_error(dec.d));
    off_t expected = h->length;
    dec.d->close(dec.d, h);
    int rc = dec.d->decompress(dec.d, source.c_str(), target.c_str());
    if (rc != MSPACK_ERR_OK) {
        if (rc == MSPACK_ERR_OPEN) {
            // Tell a missing source from a destination that cannot be made.
            std::ifstream probe(source, std::ios::binary);
            return probe ? -2 : -1;
        }
        return lzErrorOf(rc);
    }
    // The decoder pads a stream that ends early; a file shorter than its
    // header says is a read error, not a smaller file.
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return -2;
    if (st.st_size != expected) return -3;
    return 0;
}

}  // namespace dvx::install
