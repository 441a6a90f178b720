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

/* An add-on's own dialog: two radio groups whose choices are stored as the
 * chosen buttons' control numbers, as the example library does. Returns
 * the dialog's result. */
#pragma pack(push, 1)
typedef struct CustomParams {
    int16_t inference;
    int16_t defuzzification;
} CustomParams;
#pragma pack(pop)

static const uint8_t kCustomTable[] = {
    ENTRY(3, 101, offsetof(CustomParams, inference), 0),
    ENTRY(3, 102, offsetof(CustomParams, inference), 0),
    ENTRY(3, 103, offsetof(CustomParams, inference), 0),
    ENTRY(3, 201, offsetof(CustomParams, defuzzification), 0),
    ENTRY(3, 202, offsetof(CustomParams, defuzzification), 0),
    ENTRY(3, 203, offsetof(CustomParams, defuzzification), 0),
    ENTRY(0, 0, 0, 0),
};

EXPORT int dvxTestCustomDialog(CustomParams* params) {
    DvxWindow* d = _DLGCREATE("Custom Change Params");
    _DLGADDCONTROL(d, DVX_CTL_GROUP, 0, "Inference Method");
    _DLGADDCONTROL(d, DVX_CTL_RADIO, 101, "&Max/Min");
    _DLGADDCONTROL(d, DVX_CTL_RADIO, 102, "&Sum/Product");
    _DLGADDCONTROL(d, DVX_CTL_RADIO, 103, "&Bounded Sum/Product");
    _DLGADDCONTROL(d, DVX_CTL_GROUP, 0, "Defuzzification Method");
    _DLGADDCONTROL(d, DVX_CTL_RADIO, 201, "&Yager's Level-Set");
    _DLGADDCONTROL(d, DVX_CTL_RADIO, 202, "&Center of Gravity");
    _DLGADDCONTROL(d, DVX_CTL_RADIO, 203, "Maximum &Height");
    _SETDLGFIELDS(d, (const DvxDlgField*)kCustomTable, params);
    int result = _DLGRUN(d);
    if (result == DVX_IDOK) _GETDLGFIELDS(d, (const DvxDlgField*)kCustomTable, params);
    _DLGDESTROY(d);
    return result;
}
