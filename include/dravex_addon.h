/*
 * dravex_addon.h - what an add-on block library and Dravex hand each other:
 * the request entry DVXREQUEST, block registration, the records of the
 * library's own exports, and the small helper exports.
 *
 * A library whose blocks use the function base name F may export:
 *
 *   F       DvxBlockFn       every evaluation: compute the outputs. The
 *                            diagram is evaluated once per step at the
 *                            step's time and again at each intermediate
 *                            stage of the integration method (10 steps
 *                            and the end time: 11 calls under Euler, 22
 *                            under RK2, 44 under RK4, for a block on an
 *                            integrator's path); _INTERMEDIATESTAGE()
 *                            (dravex_engine.h) tells the stages apart
 *   F"PA"   DvxParamInfoFn   at setup: fill the DvxParamInfo record, return
 *                            the parameter block size in bytes
 *   F"PI"   DvxParamInitFn   after the parameter block is (re)allocated
 *   F"PC"   DvxParamLabelsFn when the user asks for the parameters: the
 *                            labels "a;b;..." for the built-in dialog, or
 *                            null after showing its own dialog
 *   F"SS"   DvxRunFn         at run start, with the parameter block and
 *                            a pointer to the run count
 *   F"SE"   DvxRunFn         at the end of a run, likewise; the int both
 *                            return is not used by the program (return 0)
 *   F"Event" DvxEventFn      with DVX_EVENT_PARAM_LAYOUT: the layout text of
 *                            the parameter block (or null)
 *
 * and "dvxInit" (no arguments), called once after the library is loaded at
 * start-up; it may register a group of blocks with _SETUSERBLOCKMENU.
 *
 * The parameter block belongs to the program (it is allocated and freed
 * with the block); the library only reads and writes it.
 */
#ifndef DRAVEX_ADDON_H
#define DRAVEX_ADDON_H

#include <stdint.h>

#include "dravex_model.h"
#include "dravex_ui_exports.h"

#include "dravex_export.h"

#ifdef __cplusplus
extern "C" {
#endif
DVX_EXPORTS_BEGIN

/* ---- Block registration ------------------------------------------------
 * An array of descriptors ending with one whose menuText is null. The first
 * is the group: menuText is the title of the library's sub-menu of the
 * Blocks menu, functionName the library's file name. Every following one
 * is a block: menuText its menu entry, functionName its function base name.
 * The program keeps pointers to the descriptors and their texts, so the
 * array must stay valid while the library is loaded (a static array).
 * Descriptors follow each other every sizeof(DvxAddonBlockDescriptor)
 * bytes (32 on a 64-bit system). */
typedef struct DvxAddonBlockDescriptor {
    const char* menuText;
    const char* functionName;
    int16_t inputCount;      /* input connectors of the block */
    int16_t outputCount;     /* output connectors of the block */
    uint8_t reserved[6];     /* not read by the program */
} DvxAddonBlockDescriptor;

/* Registers the blocks of `descriptors` (the library table takes 15
 * libraries; up to 64 add-on blocks in all, 712 characters of menu texts
 * per library). Refusals are reported with "User DLL count (%d) exceeded"
 * and "User block count exceeded"; the blocks taken before a refusal stay.
 * Returns the number of blocks registered, or -1 when the library was
 * refused. */
int _SETUSERBLOCKMENU(const DvxAddonBlockDescriptor* descriptors);

/* ---- The request entry -------------------------------------------------
 * DVXREQUEST(&code, data): `data` is an array of doubles supplied by the
 * library (for DVX_REQ_REGISTER_BLOCKS the descriptor array). The matrix
 * index base is 0 for the duration of the request. Returns 0 for codes 1
 * to 7 and DVX_REQ_UNKNOWN for any other code (or a null code pointer).
 *
 * Solver requests (sizes: m constraints, n unknowns, both from code 4):
 *   1  data receives the m constraint errors, signed
 *   2  data receives the n unknowns' output values
 *   3  data supplies the n unknowns' output values (one solver iteration)
 *   4  data receives 5 values: m, n, relaxation, maximum iterations,
 *      tolerance
 *   5  evaluates the diagram once; data is not used
 *   6  data receives the n unknowns' input values
 * The i-th unknown and the j-th constraint are those of the diagram's
 * lists (unknowns and constraints in the order of their ID parameter),
 * counted from 0 in `data`. */
#define DVX_REQ_CONSTRAINT_ERRORS   1
#define DVX_REQ_GET_UNKNOWN_OUTPUTS 2
#define DVX_REQ_SET_UNKNOWN_OUTPUTS 3
#define DVX_REQ_SOLVER_SETTINGS     4
#define DVX_REQ_EVALUATE            5
#define DVX_REQ_GET_UNKNOWN_INPUTS  6
#define DVX_REQ_REGISTER_BLOCKS     7
#define DVX_REQ_UNKNOWN             0xFFFF

int32_t DVXREQUEST(const int16_t* code, void* data);

/* ---- Records of the library's own exports ------------------------------ */

/* Filled by F"PA" (the program passes it zeroed). */
#define DVX_PARAM_COUNT_MASK 0x00FFu  /* parameters the built-in dialog shows */
#define DVX_PARAM_WANT_COUNTS 0x0100u /* before each call, parameter 0 := the
                                         input count, parameter 1 := the
                                         output count (as doubles) */
typedef struct DvxParamInfo {
    uint16_t flags;          /* count in the low 8 bits, DVX_PARAM_WANT_COUNTS */
    int16_t inputCount;      /* 0 and 0 leave the block's connectors alone */
    int16_t outputCount;
} DvxParamInfo;

/* Message of F"Event" asking for the parameter block's layout: a text of
 * type letters, each optionally followed by "[n]" (default 1): "F" n
 * doubles, "f" n floats, "I" n 32-bit integers, "i" n 16-bit integers, "c"
 * n characters, "s" a pointer to a text of 64 characters. The diagram file
 * stores the parameter block by it. */
#define DVX_EVENT_PARAM_LAYOUT 3024

typedef void (*DvxBlockFn)(void* params, const double* inputs, double* outputs);
typedef int (*DvxParamInfoFn)(DvxParamInfo* info);
typedef void (*DvxParamInitFn)(void* params);
typedef const char* (*DvxParamLabelsFn)(void* params);
typedef int (*DvxRunFn)(void* params, int32_t* runCount);
typedef const char* (*DvxEventFn)(DvxWindow* window, unsigned message,
                                  uint16_t wParam, int32_t lParam);
typedef void (*DvxInitFn)(void);

/* ---- Small helpers ------------------------------------------------------ */

/* Size of the text buffers the helpers below write into: they write at most
 * DVX_TEXT_BUFFER - 1 characters and a terminating NUL, cutting longer
 * texts. */
#define DVX_TEXT_BUFFER 256

/* Reads input `input` (from 1) of `block` into *value: 0 when the input is
 * unconnected, an integer source converted to double. Returns 1. When
 * `input` is outside the block's resolved inputs (a block outside the
 * execution graph has none), marks the block and its enclosing compounds in
 * error, shows "Block not in execution graph" (Abort/Retry/Ignore; Abort
 * abandons the run and does not return) and returns 0 with *value
 * unchanged. */
int _GETDOUBLESIGNAL(DvxNode* block, int input, double* value);

/* Writes into `out` (DVX_TEXT_BUFFER bytes) the current diagram's file name
 * (initially "Diagram1") with everything from the "." of its extension on
 * replaced by `suffix`; a name without extension gets `suffix` appended. A
 * "." in a folder name is not an extension. */
void _GETVARIANTOFBASEFILE(char* out, const char* suffix);

/* Copies the value of environment variable `name` into `out`
 * (DVX_TEXT_BUFFER bytes: at most 255 characters and a NUL), or an empty
 * text when it is not set. */
void _GETENVENTRY(char* out, const char* name);

/* The system's default beep. */
void _BEEP(void);

/* 1 shows the wait cursor, 0 the arrow. */
void SETWAITCURSOR(int wait);

DVX_EXPORTS_END
#ifdef __cplusplus
}
#endif

#endif /* DRAVEX_ADDON_H */
