/*
 * Reads a bitmap file in one pass and returns its information header, colour table and pixels back
 * to back in a single block. The file header stays on the stack and supplies just the file size
 * and the pixel offset. Once the stream exists its smart pointer closes it on every return, while
 * the block has to be freed by hand on each failure after its allocation.
 */
#include "files/dib_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "dravex.h"

namespace dvx {
namespace {

// Assembles the value byte by byte, so the host's byte order does not matter: 36 10 00 00 (hex)
// gives 4150. The top byte is widened to unsigned first because shifting it as an int could reach
// the sign bit.
std::uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

void* loadDib(const char* path) {
    constexpr std::uint32_t kFileHeader = 14, kInfoHeader = 40;
    // A regular file only: a FIFO or a device that a diagram names would
    // hold the reader (opening a FIFO waits for a writer, reading a terminal
    // waits for a line).
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    // The check is made on the open descriptor, so it concerns the very file that will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "rb"));
    // Until fdopen succeeds the stream does not own the descriptor, so it is closed here directly.
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    unsigned char header[kFileHeader];
    if (std::fread(header, 1, kFileHeader, file.get()) != kFileHeader) return nullptr;
    std::uint32_t fileSize = le32(header + 2);
    std::uint32_t bitsOffset = le32(header + 10);
    // Nonzero from 65536 bytes up; 65535 still passes.
    if (fileSize >> 16) {
        _WINMSG("Sorry, bitmaps > 64K are not supported.");
        return nullptr;
    }
    // Keeps the unsigned subtractions below from wrapping around.
    if (fileSize <= kFileHeader + kInfoHeader || bitsOffset > fileSize) return nullptr;
    const std::uint32_t blockSize = fileSize - kFileHeader;
    auto* block = static_cast<unsigned char*>(GALLOC(blockSize));
    if (!block) return nullptr;
    if (std::fread(block, 1, kInfoHeader, file.get()) != kInfoHeader) {
        GFREE(block);
        return nullptr;
    }
    std::uint16_t bitsPerPixel = le16(block + 14);
    // Depths of 1, 4 and 8 bits have a table of four-byte entries, 1024 bytes at 8 bits; other
    // depths are taken to have none.
    std::uint32_t colours = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8
                                ? (1u << bitsPerPixel) : 0;
    std::uint32_t tableBytes = colours * 4;
    std::uint32_t pixelBytes = fileSize - bitsOffset;
    // The parts must fit the block the file's size field asked for.
    if (kInfoHeader + tableBytes + pixelBytes > blockSize) {
        GFREE(block);
        return nullptr;
    }
    // The pixels may start after a gap in the file, hence the seek, but they are stored directly
    // behind the table.
    if (std::fread(block + kInfoHeader, 1, tableBytes, file.get()) != tableBytes ||
        std::fseek(file.get(), static_cast<long>(bitsOffset), SEEK_SET) != 0 ||
        std::fread(block + kInfoHeader + tableBytes, 1, pixelBytes, file.get()) != pixelBytes) {
        GFREE(block);
        return nullptr;
    }
    return block;
}

}  // namespace dvx
