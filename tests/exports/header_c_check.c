/* The public header compiled as C (C11, pedantic, warnings are errors):
 * every function of the program's export table must be declared, and the
 * records shared with add-ons have the layout reported below, which the
 * C++ side compares with its own view. */
#include <stddef.h>

#include "dravex.h"

#include "header_c_check.h"

/* Naming an undeclared function here is a compile error. */
#define DECLARED(f) ((void)sizeof(&(f)))

int dvxCheckAllExportsDeclared(void) {
    /* The add-on interface itself. */
    DECLARED(DVXREQUEST); DECLARED(_SETUSERBLOCKMENU); DECLARED(_GETDOUBLESIGNAL);
    DECLARED(_GETVARIANTOFBASEFILE); DECLARED(_GETENVENTRY); DECLARED(_BEEP);
    DECLARED(SETWAITCURSOR);
    /* Linear systems and the simulation. */
    DECLARED(_SETANALYZEMODE); DECLARED(GETSIMTIME); DECLARED(GETSIMTIMESTEP);
    DECLARED(STOPSIMULATION); DECLARED(_DOXFERFUNCS);
    /* Execution order. */
    DECLARED(SETBLOCKERR); DECLARED(_ITERATENODELIST);
    DECLARED(_CREATEEXECUTIONORDERSUBGRAPH); DECLARED(_INEXECUTIONGRAPH);
    DECLARED(_INTERMEDIATESTAGE);
    /* Messages, log and files. */
    DECLARED(_MBOX); DECLARED(_WINMSG); DECLARED(_DEBMSG); DECLARED(_SIMLOG);
    DECLARED(_FILEOPEN); DECLARED(_FILECLOSE); DECLARED(_FARFILEPRINT);
    /* Memory and lists. */
    DECLARED(GALLOC); DECLARED(GFREE); DECLARED(GREALLOC); DECLARED(_ADDLISTMEMBER);
    DECLARED(_REMOVEFROMLIST); DECLARED(_REMOVELASTMEMBER); DECLARED(_PREALLOCLIST);
    DECLARED(_PREALLOCDLIST); DECLARED(_ITERATELIST2); DECLARED(_ITERATECANDIDATES);
    /* Blocks, connectors, the tree and signal resolution. */
    DECLARED(_OPERATENODETREE); DECLARED(_NODENAME); DECLARED(_GETWART);
    DECLARED(_GETINPUTWART); DECLARED(_GETOUTWART); DECLARED(_GETOUTPUTNODE);
    DECLARED(_GETWARTCONNECT); DECLARED(_GETVECCONNECT); DECLARED(_GETINDIRECTINPUTWART);
    DECLARED(_GETINDIRECTINPUTNODE); DECLARED(_GETOUTSIGADDRESS);
    DECLARED(_GETOUTSIGADDRFROMWART);
    /* Canvas, dialogs and plots. */
    DECLARED(_SHOWNODE); DECLARED(_INVALIDATEWIN); DECLARED(_GETDLGFLOAT);
    DECLARED(_SETDLGFLOAT); DECLARED(_GETDLGHEX); DECLARED(_SETDLGHEX);
    DECLARED(_GETDLGFIELDS); DECLARED(_SETDLGFIELDS); DECLARED(_BASENAME);
    DECLARED(_FLOATTOSTRING); DECLARED(_MAKEPLOTNODE); DECLARED(_SETXYPLOTBOUNDS);
    DECLARED(_ALLOCOVERPLOTBUFFERS); DECLARED(_RESCALEBOUNDS);
    /* Linearization. */
    DECLARED(_GETSTATEDERIVLIST); DECLARED(_CALCACMATRIX); DECLARED(_GETLINPERTURBATION);
    /* Matrices. */
    DECLARED(MATDECL); DECLARED(MATREF); DECLARED(_MATADD); DECLARED(_MATMUL);
    DECLARED(_MATMULX); DECLARED(_MATMULXX); DECLARED(_MATMULS); DECLARED(_GAUSSJORDAN);
    DECLARED(SINGULARVALUEDECOMP);
    return 71;
}

DvxCLayout dvxCLayout(void) {
    DvxCLayout l;
    l.descriptorSize = sizeof(DvxAddonBlockDescriptor);
    l.descriptorMenuText = offsetof(DvxAddonBlockDescriptor, menuText);
    l.descriptorFunctionName = offsetof(DvxAddonBlockDescriptor, functionName);
    l.descriptorInputCount = offsetof(DvxAddonBlockDescriptor, inputCount);
    l.descriptorOutputCount = offsetof(DvxAddonBlockDescriptor, outputCount);
    l.paramInfoSize = sizeof(DvxParamInfo);
    l.paramInfoInputCount = offsetof(DvxParamInfo, inputCount);
    l.paramInfoOutputCount = offsetof(DvxParamInfo, outputCount);
    l.dlgFieldSize = sizeof(DvxDlgField);
    l.boundsSize = sizeof(DvxBounds);
    l.sigElemSize = sizeof(DvxSigElem);
    l.sigElemValue = offsetof(DvxSigElem, v);
    l.matrixElements = offsetof(Matrix, elements);
    l.listSize = sizeof(List);
    l.listMaxSize = offsetof(List, maxSize);
    l.listCurSize = offsetof(List, curSize);
    l.listCurSizeWidth = sizeof(((List*)0)->curSize);
    l.listItems = offsetof(List, items);
    return l;
}

/* Calls made from C, the way an add-on makes them. */
void dvxCGetEnvEntry(char* out, const char* name) { _GETENVENTRY(out, name); }

int dvxCRegister(const char* library, const char* title, const char* block,
                 const char* function) {
    static DvxAddonBlockDescriptor descriptors[3];
    int16_t code = DVX_REQ_REGISTER_BLOCKS;
    descriptors[0].menuText = title;
    descriptors[0].functionName = library;
    descriptors[1].menuText = block;
    descriptors[1].functionName = function;
    descriptors[1].inputCount = 3;
    descriptors[1].outputCount = 2;
    descriptors[2].menuText = NULL;
    return (int)DVXREQUEST(&code, descriptors);
}

long dvxCListCountAfter(long n) {
    static char members[2];
    List list = {0, 0, NULL};
    long i;
    long count;
    for (i = 0; i < n; ++i) _ADDLISTMEMBER(&list, &members[i % 2]);
    count = list.curSize;
    for (i = 0; i < count; ++i)
        if (list.items[i] != &members[i % 2]) count = -1;
    if (list.items) GFREE(list.items);
    return count;
}
