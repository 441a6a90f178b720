// Buffered text file slots with line counting (slot 0 is the current file).
// The diagram reader and writer, the code generator and the data file
// readers use them.
#pragma once

#include <cstdint>

#include "dravex.h"

namespace dvx {

constexpr int kTextFileSlots = 3;
constexpr int kTextFileBuffer = 512;

// Reading: the buffer holds the last block of up to 512 bytes read from the
// file, with carriage returns taken out (files written on other systems end
// their lines with CR LF). Writing: the buffer collects output until it is
// full, flushed or the file is closed.
struct TextFile {
    bool open = false;
    int count = 0;       // bytes in the buffer (reading: loaded; writing: pending)
    int pos = 0;         // next byte to read; -1: the put-back byte `carried`
    int block = -1;      // buffer loads since the last rewind; -1: none loaded
    int handle = -1;     // OS file descriptor; -1 when closed
    long line = 1;       // current line number (widened: files may exceed 32767 lines)
    bool writing = false;
    bool atEnd = false;        // the last read returned -1
    bool writeFailed = false;  // a write was refused since the file was opened
    int carried = -1;          // last byte of the block before this one, or -1
    int loadedBytes = 0;       // bytes the last load took from the file
    long bufferStart = 0;      // file offset the loaded block was read from
    char buffer[kTextFileBuffer] = {};
};

// Slot 0, 1 or 2; null for any other number.
TextFile* textFileSlot(int slot);

// Opens in slot 0 (like _FILEOPEN; a file still open there is closed
// first) or in the first free of slots 1 and 2 (null when both are in use).
// Mode 0 reads, mode 769 creates or truncates for writing. Null when the
// file cannot be opened.
TextFile* openTextFile(const char* name, int mode);
TextFile* openTextFileInFreeSlot(const char* name, int mode);
// Writes pending output and closes; does nothing for a closed slot.
void closeTextFile(TextFile* f);
// Closes every slot (the recovery point's file cleanup).
void closeAllTextFiles();

int readChar(TextFile* f);         // -1 at end of file; a newline counts a line
void putBackChar(TextFile* f);     // the last character read is read again
int peekChar(TextFile* f);         // -1 at end of file
long currentLine(const TextFile* f);
// Back to the start of the buffer; with `seek`, back to the start of the file
// (a failing seek shows "resetFileP: lseek failed" as a debug message). The
// first block stays loaded when it is the one in the buffer.
void rewindTextFile(TextFile* f, bool seek);

void printToCurrentFile(const char* fmt, ...);   // slot 0, at most 512 chars
void writeChar(TextFile* f, int c);
// Writes all buffered output; false when the system refused (disk full).
bool flushTextFile(TextFile* f);
// True when a write to this slot has failed since it was opened.
bool textFileWriteFailed(const TextFile* f);

void resetTextFilesForTests();

}  // namespace dvx
