// Buffered text file slots with line counting.
//
// Three slots; slot 0 is the current file, which _FILEOPEN, _FILECLOSE,
// printToCurrentFile and _FARFILEPRINT work on. Slots 1 and 2 hold files a
// reader keeps open beside the current one.
//
// Reading loads the file in blocks of 512 bytes; carriage returns are taken
// out of each block as it is loaded, so lines end in a single newline
// whatever system wrote the file. One character may be put back, also across
// a block boundary (the previous block's last byte is kept in `carried`).
//
// Writing collects output in the slot's buffer; a write the system refuses
// (disk full) is recorded in `writeFailed`, never dropped unnoticed.
#include "model/util/textfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "model/util/messages.h"

namespace dvx {

namespace {

struct TextFileSlots {
    TextFile slot[kTextFileSlots];
};

TextFileSlots& slots() {
    static TextFileSlots s;
    return s;
}

// Open-mode bits of the original runtime (769 = write | create | truncate).
constexpr int kModeAccess = 0x0003;
constexpr int kModeAppend = 0x0008;
constexpr int kModeCreate = 0x0100;
constexpr int kModeTruncate = 0x0200;
constexpr int kModeExclusive = 0x0400;

int systemOpenFlags(int mode) {
    int flags = O_CLOEXEC;
    switch (mode & kModeAccess) {
    case 0: flags |= O_RDONLY; break;
    case 1: flags |= O_WRONLY; break;
    default: flags |= O_RDWR; break;
    }
    if (mode & kModeAppend) flags |= O_APPEND;
    if (mode & kModeCreate) flags |= O_CREAT;
    if (mode & kModeTruncate) flags |= O_TRUNC;
    if (mode & kModeExclusive) flags |= O_EXCL;
    return flags;
}

void markBufferEmpty(TextFile* f) {
    f->pos = 0;
    f->count = 0;
    f->block = -1;
    f->carried = -1;
    f->atEnd = false;
}

TextFile* openInSlot(TextFile* f, const char* name, int mode) {
    if (!name) return nullptr;
    int fd = ::open(name, systemOpenFlags(mode), 0644);
    if (fd < 0) return nullptr;
    *f = TextFile{};
    f->open = true;
    f->handle = fd;
    f->writing = (mode & kModeAccess) != 0;
    f->line = 1;
    markBufferEmpty(f);
    return f;
}

// Writes the pending output of a writing slot.
void writePending(TextFile* f) {
    const char* data = f->buffer;
    std::size_t left = static_cast<std::size_t>(f->count);
    f->count = 0;
    while (left > 0) {
        ssize_t done = ::write(f->handle, data, left);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            f->writeFailed = true;
            return;
        }
        data += done;
        left -= static_cast<std::size_t>(done);
    }
}

void writeBytes(TextFile* f, const char* data, std::size_t n) {
    if (!f || !f->open) return;
    if (!f->writing) {
        // Writing to a file opened for reading is refused like a full disk.
        if (n > 0) f->writeFailed = true;
        return;
    }
    while (n > 0) {
        std::size_t room = static_cast<std::size_t>(kTextFileBuffer - f->count);
        std::size_t take = n < room ? n : room;
        std::memcpy(f->buffer + f->count, data, take);
        f->count += static_cast<int>(take);
        data += take;
        n -= take;
        if (f->count == kTextFileBuffer) writePending(f);
    }
}

// Reads the next block into the buffer. False at end of file (or when the
// file cannot be read); the buffer is then left as it was.
bool loadNextBlock(TextFile* f) {
    int previousLast = f->count > 0 ? static_cast<unsigned char>(f->buffer[f->count - 1]) : -1;
    ssize_t n;
    do n = ::read(f->handle, f->buffer, kTextFileBuffer);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    f->bufferStart += f->loadedBytes;
    f->loadedBytes = static_cast<int>(n);
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (f->buffer[i] != '\r') f->buffer[kept++] = f->buffer[i];
    if (previousLast >= 0) f->carried = previousLast;
    f->count = kept;
    f->pos = 0;
    ++f->block;
    return true;
}

}  // namespace

TextFile* textFileSlot(int slot) {
    if (slot < 0 || slot >= kTextFileSlots) return nullptr;
    return &slots().slot[slot];
}

TextFile* openTextFile(const char* name, int mode) {
    TextFile* f = textFileSlot(0);
    closeTextFile(f);
    return openInSlot(f, name, mode);
}

TextFile* openTextFileInFreeSlot(const char* name, int mode) {
    for (int i = 1; i < kTextFileSlots; ++i) {
        TextFile* f = textFileSlot(i);
        if (!f->open) return openInSlot(f, name, mode);
    }
    return nullptr;
}

void closeTextFile(TextFile* f) {
    if (!f || !f->open) return;
    if (f->writing) writePending(f);
    if (f->handle >= 0 && ::close(f->handle) != 0 && f->writing) f->writeFailed = true;
    f->handle = -1;
    f->open = false;
    markBufferEmpty(f);
}

void closeAllTextFiles() {
    for (int i = 0; i < kTextFileSlots; ++i) closeTextFile(textFileSlot(i));
}

int readChar(TextFile* f) {
    if (!f || !f->open || f->writing) return -1;
    int c;
    if (f->pos < 0) {
        c = f->carried;
        f->pos = 0;
    } else {
        // A loaded block can hold no characters when it was all carriage
        // returns; keep loading until there is one.
        while (f->pos >= f->count) {
            if (!loadNextBlock(f)) {
                f->pos = f->count;
                f->atEnd = true;
                return -1;
            }
        }
        c = static_cast<unsigned char>(f->buffer[f->pos++]);
    }
    f->atEnd = false;
    if (c == '\n') ++f->line;
    return c;
}

void putBackChar(TextFile* f) {
    if (!f || !f->open || f->writing || f->atEnd) return;
    int c;
    if (f->pos > 0) {
        c = static_cast<unsigned char>(f->buffer[--f->pos]);
    } else if (f->pos == 0 && f->carried >= 0 && f->block > 0) {
        c = f->carried;
        f->pos = -1;
    } else {
        return;  // nothing has been read that could be put back
    }
    if (c == '\n') --f->line;
}

int peekChar(TextFile* f) {
    int c = readChar(f);
    if (c >= 0) putBackChar(f);
    return c;
}

long currentLine(const TextFile* f) { return f ? f->line : 0; }

void rewindTextFile(TextFile* f, bool seek) {
    if (!f || !f->open) return;
    if (f->writing) writePending(f);
    // The first block can stay when it is the one loaded; the file position
    // then stays after it, so that the next load reads the second block.
    bool reuse = seek && !f->writing && f->block == 0 && f->bufferStart == 0;
    if (seek) {
        off_t target = reuse ? static_cast<off_t>(f->loadedBytes) : 0;
        if (::lseek(f->handle, target, SEEK_SET) == static_cast<off_t>(-1)) {
            reuse = false;
            _DEBMSG("resetFileP: lseek failed");
        }
        f->line = 1;
    }
    if (reuse) {
        f->pos = 0;
        f->carried = -1;
        f->atEnd = false;
        return;
    }
    if (seek) f->bufferStart = 0;
    else f->bufferStart += f->loadedBytes;
    f->loadedBytes = 0;
    markBufferEmpty(f);
}

void printToCurrentFile(const char* fmt, ...) {
    char text[kMessageMax + 1];
    va_list args;
    va_start(args, fmt);
    formatMessage(text, sizeof text, fmt, args);
    va_end(args);
    writeBytes(textFileSlot(0), text, std::strlen(text));
}

void writeChar(TextFile* f, int c) {
    char byte = static_cast<char>(c);
    writeBytes(f, &byte, 1);
}

bool flushTextFile(TextFile* f) {
    if (!f || !f->open) return false;
    if (f->writing) {
        writePending(f);
        if (::fsync(f->handle) != 0 && errno != EINVAL && errno != EROFS) f->writeFailed = true;
    }
    return !f->writeFailed;
}

bool textFileWriteFailed(const TextFile* f) { return f && f->writeFailed; }

void resetTextFilesForTests() {
    for (int i = 0; i < kTextFileSlots; ++i) {
        TextFile* f = textFileSlot(i);
        if (f->open && f->handle >= 0) ::close(f->handle);
        *f = TextFile{};
    }
}

}  // namespace dvx

extern "C" {

void* _FILEOPEN(const char* name, int mode) { return dvx::openTextFile(name, mode); }

void _FILECLOSE(void) { dvx::closeTextFile(dvx::textFileSlot(0)); }

void _FARFILEPRINT(const char* text) {
    if (!text) return;
    std::size_t n = ::strnlen(text, dvx::kMessageMax);
    dvx::writeBytes(dvx::textFileSlot(0), text, n);
}

}  // extern "C"
