/*
 * dravex_ui_exports.h - the dialog, canvas and plot functions Dravex
 * exports to add-on libraries.
 *
 * Windows and dialogs are opaque DvxWindow pointers: an add-on receives them
 * from the program (a dialog procedure's window, a block's window) and only
 * passes them back. Blocks are DvxNode pointers (dravex_model.h).
 *
 * Availability: the program's user interface defines these functions (the
 * dialog field helpers are in the dravex program itself); an add-on that
 * calls one of them does not resolve against the core library alone.
 *
 * Dialog fields: a handle that does not name a dialog that is open, or a
 * control number the dialog does not have, is ignored (reads give 0).
 */
#ifndef DRAVEX_UI_EXPORTS_H
#define DRAVEX_UI_EXPORTS_H

#include <stdint.h>

#include "dravex_model.h"

#include "dravex_export.h"

#ifdef __cplusplus
extern "C" {
#endif
DVX_EXPORTS_BEGIN

typedef struct DvxWindow DvxWindow;   /* a window or a dialog */

/* ---- Canvas ----------------------------------------------------------- */

/* Creates the block's views (window and connector tabs) when it has none,
 * then shows and repaints it. */
void _SHOWNODE(DvxNode* block);
/* Repaints the whole window at once; a null window does nothing. */
void _INVALIDATEWIN(DvxWindow* window);

/* ---- Dialog fields ---------------------------------------------------- */

/* Writes `value` formatted "%.14g" into control `id` of the dialog. */
void _SETDLGFLOAT(DvxWindow* dialog, int id, double value);
/* Reads at most 64 characters of control `id`, letters taken in lower case:
 * "e" gives 2.718281828, "pi" gives 3.141592653589793, anything else the
 * text's leading decimal number (0 when there is none). */
double _GETDLGFLOAT(DvxWindow* dialog, int id);
/* Writes the low byte of `value` as "%02X" into control `id`. */
void _SETDLGHEX(DvxWindow* dialog, int id, int value);
/* Reads at most 32 characters of control `id` as a hexadecimal number. */
int32_t _GETDLGHEX(DvxWindow* dialog, int id);

/* Field table of _SETDLGFIELDS / _GETDLGFIELDS: 7-byte entries (no
 * padding), ended by an entry of kind DVX_FIELD_END. */
#define DVX_FIELD_END    0
#define DVX_FIELD_DOUBLE 1   /* a double, through _SETDLGFLOAT/_GETDLGFLOAT */
#define DVX_FIELD_INT16  3   /* a 16-bit integer; consecutive entries with the
                                same offset are a radio group storing the
                                chosen button's control number */
#define DVX_FIELD_CHECK  5   /* a byte holding a check box, 0 or 1 */
#define DVX_FIELD_TEXT   11  /* a text in a buffer of maxLength bytes in the
                                record (at most maxLength - 1 characters and
                                the terminating zero); read by _GETDLGFIELDS
                                only */

#pragma pack(push, 1)
typedef struct DvxDlgField {
    uint8_t kind;
    int16_t control;    /* control number in the dialog */
    int16_t offset;     /* byte offset of the field in the record */
    int16_t maxLength;  /* texts only */
} DvxDlgField;
#pragma pack(pop)

/* Fills the dialog from `record` by the table, then selects the whole text
 * of the first entry's control and gives it the focus. Handles kinds 1, 3
 * and 5 and stops at the first entry of any other kind (texts included),
 * leaving the remaining fields and the focus alone. */
void _SETDLGFIELDS(DvxWindow* dialog, const DvxDlgField* table, void* record);
/* Reads the dialog back into `record` by the table. */
void _GETDLGFIELDS(DvxWindow* dialog, const DvxDlgField* table, void* record);

/* ---- Dialogs of an add-on's own --------------------------------------
 * An add-on that shows its own dialog (a parameter entry that returns 0)
 * builds it with these and fills and reads it with the field helpers:
 *   d = _DLGCREATE("Custom Change Params");
 *   _DLGADDCONTROL(d, DVX_CTL_GROUP, 0, "Inference Method");
 *   _DLGADDCONTROL(d, DVX_CTL_RADIO, 101, "&Max/Min"); ...
 *   _SETDLGFIELDS(d, table, record);
 *   if (_DLGRUN(d) == DVX_IDOK) _GETDLGFIELDS(d, table, record);
 *   _DLGDESTROY(d);
 * Controls are laid out top to bottom in the order added; a group box
 * holds the controls added after it until the next group. Consecutive
 * radio buttons form one group (one of them is chosen). */
#define DVX_CTL_LABEL 0   /* a line of text */
#define DVX_CTL_EDIT  1   /* an edit field; `text` is its label */
#define DVX_CTL_CHECK 2   /* a check box */
#define DVX_CTL_RADIO 3   /* a radio button */
#define DVX_CTL_GROUP 4   /* a titled group box */

/* A new, empty dialog (not shown). */
DvxWindow* _DLGCREATE(const char* title);
/* Adds a control under control number `id` (0: none); `text` may contain
 * "&" before the letter of its keyboard shortcut. */
void _DLGADDCONTROL(DvxWindow* dialog, int type, int id, const char* text);
/* Shows the dialog modally with OK and Cancel: DVX_IDOK or DVX_IDCANCEL.
 * The fields keep their values until _DLGDESTROY. */
int _DLGRUN(DvxWindow* dialog);
/* Frees the dialog; its handle is void afterwards. */
void _DLGDESTROY(DvxWindow* dialog);

/* The part of `fileName` before its first ".", at most 63 characters. The
 * text lives in a buffer of the program, valid until the next call. */
const char* _BASENAME(const char* fileName);
/* `value` formatted "%4.6g" without leading blanks and without a "0" before
 * the decimal point (-0.5 gives "-.5", 0 stays "0"). The text lives in a
 * buffer of the program, valid until the next call. */
const char* _FLOATTOSTRING(double value);

/* ---- Plots ------------------------------------------------------------ */

/* One plot axis: the plot area is a logical square of 20480 units;
 * scale = 20480 / (upper - lower) for a linear axis, 20480 / decades for a
 * logarithmic one, 1e15 for a span of 0. */
typedef struct DvxBounds {
    double lower;
    double upper;
    double scale;
} DvxBounds;

/* Orders lower <= upper; for a logarithmic axis (`logarithmic` nonzero)
 * rounds the bounds out to whole decades; sets the scale. */
void _RESCALEBOUNDS(DvxBounds* bounds, int logarithmic);
/* Creates a plot block at (x, y) with no connectors and returns it; the
 * block belongs to the diagram. */
DvxNode* _MAKEPLOTNODE(int x, int y);
/* Computes the plot's X and Y bounds from its traces; `xTrace` is the index
 * of the X trace, -1 for time mode. With `store` nonzero the bounds are
 * written into the plot. */
void _SETXYPLOTBOUNDS(DvxNode* plot, int xTrace, int store);
/* Sets the plot count to `defaultCount` when it is 0 and (re)allocates the
 * plot's over-plot tables to that many entries (the tables belong to the
 * plot). */
void _ALLOCOVERPLOTBUFFERS(DvxNode* plot, int defaultCount);

DVX_EXPORTS_END
#ifdef __cplusplus
}
#endif

#endif /* DRAVEX_UI_EXPORTS_H */
