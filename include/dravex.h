/*
 * dravex.h - the functions the Dravex program exports to add-on libraries.
 *
 * An add-on block library is a shared object that Dravex loads with dlopen,
 * by name, from the user's add-on folder ($XDG_DATA_HOME/dravex/addons,
 * else ~/.local/share/dravex/addons) or the program's library folder. It
 * includes this header and calls back into the program only through the
 * functions declared here; their symbols resolve against the running
 * program (the dravex executable exports them), so an add-on links with no
 * Dravex library of its own. docs/addons.md shows a whole library, how its
 * block is written in a diagram file, and where the settings file
 * (dravex.ini) and the log (sim.log) are.
 *
 * Memory: every record passed between an add-on and the program comes from
 * GALLOC and is zero-filled; the side that owns the record frees it with
 * GFREE.
 */
#ifndef DRAVEX_H
#define DRAVEX_H

#include <stddef.h>
#include <stdint.h>

#include "dravex_export.h"

#ifdef __cplusplus
extern "C" {
#endif
DVX_EXPORTS_BEGIN

/* Version of this interface. An add-on may export
 * `int dvxInterfaceVersion(void)` returning the value it was built with;
 * the program refuses a library built for another version.
 *   1  List counts of 16 bits (at most 32,767 members)
 *   2  List counts of 32 bits; _GETSTATEDERIVLIST returns a 32-bit count */
#define DVX_INTERFACE_VERSION 2

/* ---- Message box styles and answers (the window system's values) ------ */
#define DVX_MB_OK               0x0000u
#define DVX_MB_OKCANCEL         0x0001u
#define DVX_MB_ABORTRETRYIGNORE 0x0002u
#define DVX_MB_YESNOCANCEL      0x0003u
#define DVX_MB_YESNO            0x0004u
#define DVX_MB_RETRYCANCEL      0x0005u
#define DVX_MB_TYPEMASK         0x000Fu
#define DVX_MB_ICONHAND         0x0010u /* error */
#define DVX_MB_ICONQUESTION     0x0020u
#define DVX_MB_ICONEXCLAMATION  0x0030u
#define DVX_MB_ICONASTERISK     0x0040u /* information */
#define DVX_MB_ICONMASK         0x00F0u
#define DVX_MB_DEFBUTTON2       0x0100u
#define DVX_MB_DEFBUTTON3       0x0200u
#define DVX_MB_SYSTEMMODAL      0x1000u
#define DVX_MB_HELP             0x4000u /* fmt is a string-table number */

#define DVX_IDOK     1
#define DVX_IDCANCEL 2
#define DVX_IDABORT  3
#define DVX_IDRETRY  4
#define DVX_IDIGNORE 5
#define DVX_IDYES    6
#define DVX_IDNO     7

/* ---- Lists --------------------------------------------------------------
 * List: a growable array of pointers. Capacity 2, 4, ... 1024, then +1024.
 * Slots at and beyond curSize are always null. The members' array is one
 * pool block, so a list holds at most 536,870,909 members (4 GB of
 * pointers); memory runs out long before.
 * DList: a growable array of doubles (grows by 128). */
typedef struct List {
    int32_t maxSize;
    int32_t curSize;
    void** items;
} List;

typedef struct DList {
    int32_t maxSize;
    int32_t curSize;
    double* items;
} DList;

typedef void (*DvxIterFn2)(void* member, void* a, void* b);

/* ---- Memory pool ---------------------------------------------------------
 * GALLOC(size): `size` zero bytes (size 0 is a program error).
 * GFREE(p): returns a block to the pool (p must come from GALLOC/GREALLOC).
 * GREALLOC(p, size): grows a block; the grown part is zero. */
void* GALLOC(uint32_t size);
void GFREE(void* p);
void* GREALLOC(void* p, uint32_t size);

void* _ADDLISTMEMBER(List* list, void* member);
int _REMOVEFROMLIST(List* list, void* member);
void* _REMOVELASTMEMBER(List* list);
int _PREALLOCLIST(List* list, int memberSize, int n);
int32_t _PREALLOCDLIST(DList* dlist, const void* source);
void _ITERATELIST2(List* list, DvxIterFn2 fn, void* a, void* b);
void _ITERATECANDIDATES(DvxIterFn2 fn, void* a);

/* ---- Messages and log ----------------------------------------------------
 * The text is formatted (printf rules) only when it contains '%'; at most
 * 512 characters are shown. The caption is "Dravex". */
int _MBOX(unsigned style, const char* fmt, ...);
void _WINMSG(const char* fmt, ...);
/* Abort / Retry / Ignore. Abort abandons the current operation (an active
 * run is aborted) and does not return to the caller. */
int _DEBMSG(const char* fmt, ...);
/* Appends to the log file "sim.log". */
void _SIMLOG(const char* fmt, ...);

/* ---- Text files ----------------------------------------------------------
 * Slot 0 is the current file. Mode 0 reads, mode 769 creates/truncates for
 * writing. Returns an opaque slot pointer, or null. */
#define DVX_FILE_READ  0
#define DVX_FILE_WRITE 769
void* _FILEOPEN(const char* name, int mode);
void _FILECLOSE(void);
void _FARFILEPRINT(const char* text);

DVX_EXPORTS_END
#ifdef __cplusplus
}
#endif

/* Matrices, the model's lookup functions, the simulation, linearization,
 * the user interface helpers and the add-on interface itself. */
#include "dravex_matrix.h"
#include "dravex_model.h"
#include "dravex_tree.h"
#include "dravex_engine.h"
#include "dravex_linearization.h"
#include "dravex_ui_exports.h"
#include "dravex_addon.h"
#include "dravex_realtime.h"

/* ---- Linear system blocks ------------------------------------------------ */
#ifdef __cplusplus
extern "C" {
#endif
DVX_EXPORTS_BEGIN

/* Switches the analysis mode of the transfer-function and state-space
 * blocks on (1) or off (0): while it is on, each evaluation computes the
 * continuous derivative of the block's state instead of taking a step.
 */
void _SETANALYZEMODE(int on);
/* Exported for the linear-analysis library; its behaviour is not settled
 * and this build does not define it. */
void _DOXFERFUNCS(void);

DVX_EXPORTS_END
#ifdef __cplusplus
}
#endif

#endif /* DRAVEX_H */
