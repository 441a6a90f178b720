// Buffered text file slots with line counting (slot 0 is the current file).
// The diagram reader and writer, the code generator and the data file
// readers use them.
#pragma once

#include <cstdint>

#include "dravex.h"

namespace dvx {

constexpr int kTextFileSlots = 3;
constexpr int kTextFileBuffer = 512;

struct TextFile {
    bool open = false;
    int count = 0;       // bytes in the buffer
    int pos = 0;         // next byte to read
    int block = -1;      // buffer loads since the last rewind; -1: none loaded
    int handle = -1;     // OS file descriptor; -1 when closed
    long line = 1;       // current line number (widened: files may exceed 32767 lines)
    bool writing = false;
    char buffer[kTextFileBuffer] = {};
};

TextFile* textFileSlot(int slot);

// Opens in slot 0 (like _FILEOPEN) or in the first free of slots 1 and 2.
TextFile* openTextFile(const char* name, int mode);
TextFile* openTextFileInFreeSlot(const char* name, int mode);
void closeTextFile(TextFile* f);
void closeAllTextFiles();

int readChar(TextFile* f);         // -1 at end of file
void putBackChar(TextFile* f);
int peekChar(TextFile* f);         // -1 at end of file
long currentLine(const TextFile* f);
void rewindTextFile(TextFile* f, bool seek);

void printToCurrentFile(const char* fmt, ...);   // slot 0, at most 512 chars
void writeChar(TextFile* f, int c);
// Writes all buffered output; false when the system refused (disk full).
bool flushTextFile(TextFile* f);
// True when a write to this slot has failed since it was opened.
bool textFileWriteFailed(const TextFile* f);

void resetTextFilesForTests();

}  // namespace dvx
