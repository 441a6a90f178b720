/* A test add-on that fills and reads a dialog through the exported field
 * helpers, with a field table written out byte by byte the way an add-on
 * built by another compiler would lay it out: 7-byte entries, little-endian
 * 16-bit numbers, no padding. */
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "dravex.h"

#define EXPORT __attribute__((visibility("default")))

#pragma pack(push, 1)
typedef struct AddonRecord {
    double gain;
    int16_t count;
    int16_t method;
    uint8_t enabled;
    char name[9];
    double offset;
} AddonRecord;
#pragma pack(pop)

#define LE16(v) (uint8_t)((v) & 0xFF), (uint8_t)(((v) >> 8) & 0xFF)
#define ENTRY(kind, control, offset, length) (uint8_t)(kind), LE16(control), LE16(offset), LE16(length)

/* Controls: 10 gain, 12 count, 20..22 the method group, 30 the check box,
 * 40 the name, 11 a second number placed after the text entry. */
static const uint8_t kFillTable[] = {
    ENTRY(1, 10, offsetof(AddonRecord, gain), 0),
    ENTRY(3, 12, offsetof(AddonRecord, count), 0),
    ENTRY(3, 20, offsetof(AddonRecord, method), 0),
    ENTRY(3, 21, offsetof(AddonRecord, method), 0),
    ENTRY(3, 22, offsetof(AddonRecord, method), 0),
    ENTRY(5, 30, offsetof(AddonRecord, enabled), 0),
    ENTRY(11, 40, offsetof(AddonRecord, name), sizeof(((AddonRecord*)0)->name)),
    ENTRY(1, 11, offsetof(AddonRecord, offset), 0),
    ENTRY(0, 0, 0, 0),
};

/* The same record without the text entry: the filling runs to the end. */
static const uint8_t kNumbersTable[] = {
    ENTRY(1, 11, offsetof(AddonRecord, offset), 0),
    ENTRY(1, 10, offsetof(AddonRecord, gain), 0),
    ENTRY(0, 0, 0, 0),
};

EXPORT void dvxTestFillNumbers(DvxWindow* dialog, AddonRecord* record) {
    _SETDLGFIELDS(dialog, (const DvxDlgField*)kNumbersTable, record);
}

EXPORT int dvxTestTableEntrySize(void) { return (int)sizeof(DvxDlgField); }

EXPORT void dvxTestFill(DvxWindow* dialog, AddonRecord* record) {
    _SETDLGFIELDS(dialog, (const DvxDlgField*)kFillTable, record);
}

EXPORT void dvxTestRead(DvxWindow* dialog, AddonRecord* record) {
    _GETDLGFIELDS(dialog, (const DvxDlgField*)kFillTable, record);
}

EXPORT double dvxTestGetFloat(DvxWindow* dialog, int id) { return _GETDLGFLOAT(dialog, id); }
EXPORT void dvxTestSetFloat(DvxWindow* dialog, int id, double v) { _SETDLGFLOAT(dialog, id, v); }
EXPORT int32_t dvxTestGetHex(DvxWindow* dialog, int id) { return _GETDLGHEX(dialog, id); }
EXPORT void dvxTestSetHex(DvxWindow* dialog, int id, int v) { _SETDLGHEX(dialog, id, v); }
