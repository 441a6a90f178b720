// _BASENAME: the exported helper of the save-as dialog.
#include <cstring>

#include "dravex.h"

extern "C" const char* _BASENAME(const char* fileName) {
    static char buffer[64];
    buffer[0] = '\0';
    if (!fileName) return buffer;
    std::size_t n = 0;
    while (n < sizeof buffer - 1 && fileName[n] != '\0' && fileName[n] != '.') ++n;
    std::memcpy(buffer, fileName, n);
    buffer[n] = '\0';
    return buffer;
}
