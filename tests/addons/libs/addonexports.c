/* Takes the address of every program export an add-on may call that the
 * core defines: the library loads (with every symbol bound at once) only
 * when all of them resolve against the program. The dialog, canvas and plot
 * helpers and the linear-analysis mode switch belong to parts of the
 * program outside the core and are left out. */
#include <stddef.h>

#include "dravex.h"

#define EXPORT __attribute__((visibility("default")))

typedef void (*AnyFn)(void);
#define FN(f) ((AnyFn)(f))

static const AnyFn exportsUsed[] = {
    FN(DVXREQUEST), FN(_SETUSERBLOCKMENU), FN(_GETDOUBLESIGNAL), FN(_GETVARIANTOFBASEFILE),
    FN(_GETENVENTRY), FN(_BEEP), FN(SETWAITCURSOR),
    FN(GETSIMTIME), FN(GETSIMTIMESTEP), FN(_INTERMEDIATESTAGE), FN(STOPSIMULATION),
    FN(SETBLOCKERR), FN(_ITERATENODELIST), FN(_CREATEEXECUTIONORDERSUBGRAPH), FN(_INEXECUTIONGRAPH),
    FN(_MBOX), FN(_WINMSG), FN(_DEBMSG), FN(_SIMLOG), FN(_FILEOPEN), FN(_FILECLOSE), FN(_FARFILEPRINT),
    FN(GALLOC), FN(GFREE), FN(GREALLOC), FN(_ADDLISTMEMBER), FN(_REMOVEFROMLIST), FN(_REMOVELASTMEMBER),
    FN(_PREALLOCLIST), FN(_PREALLOCDLIST), FN(_ITERATELIST2), FN(_ITERATECANDIDATES),
    FN(_OPERATENODETREE),
    FN(_NODENAME), FN(_GETWART), FN(_GETINPUTWART), FN(_GETOUTWART), FN(_GETOUTPUTNODE),
    FN(_GETWARTCONNECT), FN(_GETVECCONNECT), FN(_GETINDIRECTINPUTWART), FN(_GETINDIRECTINPUTNODE),
    FN(_GETOUTSIGADDRESS), FN(_GETOUTSIGADDRFROMWART),
    FN(_GETSTATEDERIVLIST), FN(_CALCACMATRIX), FN(_GETLINPERTURBATION),
    FN(MATDECL), FN(MATREF), FN(_MATADD), FN(_MATMUL), FN(_MATMULX), FN(_MATMULXX), FN(_MATMULS),
    FN(_GAUSSJORDAN), FN(SINGULARVALUEDECOMP),
};

/* How many of the exports resolved (all of them once the library loaded). */
EXPORT int addonexportsResolved(void) {
    int n = 0;
    size_t i;
    for (i = 0; i < sizeof exportsUsed / sizeof exportsUsed[0]; ++i)
        if (exportsUsed[i]) ++n;
    return n;
}

EXPORT int addonexportsListed(void) { return (int)(sizeof exportsUsed / sizeof exportsUsed[0]); }
