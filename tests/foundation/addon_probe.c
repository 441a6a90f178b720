/* A minimal add-on: it links with no Dravex library and reaches the program
 * only through the functions of dravex.h, which resolve against the core
 * library already loaded in the process that dlopens it. */
#include <string.h>

#include "dravex.h"

enum {
    PROBE_OK = 0,
    PROBE_NO_MEMORY = 1,
    PROBE_NOT_ZERO_FILLED = 2,
    PROBE_WRITE_LOST = 3
};

__attribute__((visibility("default"))) int dvxProbeRun(void) {
    unsigned char* block = (unsigned char*)GALLOC(24);
    if (!block) return PROBE_NO_MEMORY;
    for (int i = 0; i < 24; ++i)
        if (block[i] != 0) {
            GFREE(block);
            return PROBE_NOT_ZERO_FILLED;
        }
    memset(block, 0x5A, 24);
    int status = block[0] == 0x5A && block[23] == 0x5A ? PROBE_OK : PROBE_WRITE_LOST;
    _WINMSG("probe %d", 7);
    GFREE(block);
    return status;
}
