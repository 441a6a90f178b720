// Device-independent bitmap files (pictures of compound and DDE blocks).
#pragma once

namespace dvx {

// Reads a Windows .bmp file into one GALLOC block: information header,
// colour table and pixels (a packed device-independent bitmap). Null when
// the file cannot be opened or read or is no regular file (silently), or
// when it is 64 KB or larger ("Sorry, bitmaps > 64K are not supported.").
void* loadDib(const char* path);

}  // namespace dvx
