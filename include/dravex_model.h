/*
 * dravex_model.h - the model lookup functions Dravex exports to add-ons.
 *
 * Blocks and connectors are opaque to add-ons: they are handed out and
 * passed back as DvxNode and DvxWart pointers and never freed by the add-on.
 * A signal element is readable: a type byte (3 = 16-bit integer in `v.i`,
 * anything else = double in `v.d`).
 */
#ifndef DRAVEX_MODEL_H
#define DRAVEX_MODEL_H

#include <stdint.h>

#include "dravex_export.h"

#ifdef __cplusplus
extern "C" {
#endif
DVX_EXPORTS_BEGIN

typedef struct DvxNode DvxNode;   /* a block */
typedef struct DvxWart DvxWart;   /* a connector tab */

/* One output value (same layout as the program's signal element). */
typedef struct DvxSigElem {
    uint8_t type;                 /* 3 = integer, else double */
    union {
        double d;
        int16_t i;
        void* reserved;
    } v;
} DvxSigElem;

/* connectType of _GETWART. */
#define DVX_CON_INPUT  1
#define DVX_CON_OUTPUT 0

/* Input (DVX_CON_INPUT) or output (DVX_CON_OUTPUT) connector `port`
 * (1-based); null when `port` exceeds the count. Port 0 with DVX_CON_INPUT
 * is the control connector (null when absent); any other port below 1 is a
 * program error. */
DvxWart* _GETWART(DvxNode* block, int port, int connectType);
/* = _GETWART(block, port, DVX_CON_INPUT). */
DvxWart* _GETINPUTWART(DvxNode* block, int port);
/* Follows the first target while the connector is a compound's
 * pass-through connector; returns the first connector that is not. */
DvxWart* _GETOUTWART(DvxWart* w);
/* Block owning the connector reached by _GETOUTWART from target k (0-based)
 * of output `port`; null when there is none. */
DvxNode* _GETOUTPUTNODE(DvxNode* block, int port, int k);
/* Catalogue name of the block's type (with its parameters in parentheses
 * while parameter display is on). Points into one of two static buffers
 * used in turn: valid until the call after next. */
const char* _NODENAME(DvxNode* block);
/* Follows source links through pass-through connectors: the real output
 * behind compound boundaries; null for null. */
DvxWart* _GETWARTCONNECT(DvxWart* w);
/* The real output connector carrying element k (1-based) of the signal at
 * `w` (an input or an output), through compounds, wire positioners,
 * variables and vector bundles; null on error. */
DvxWart* _GETVECCONNECT(DvxWart* w, int k);
/* The real output connector feeding input `port` (0 = control connector);
 * null when none. */
DvxWart* _GETINDIRECTINPUTWART(DvxNode* block, int port);
/* Owner of that connector, or null. */
DvxNode* _GETINDIRECTINPUTNODE(DvxNode* block, int port);
/* The signal element read by input `port` of `block`; null when none. */
DvxSigElem* _GETOUTSIGADDRESS(DvxNode* block, int port);
/* The signal element of output connector `w`. */
DvxSigElem* _GETOUTSIGADDRFROMWART(DvxWart* w);

DVX_EXPORTS_END
#ifdef __cplusplus
}
#endif

#endif /* DRAVEX_MODEL_H */
