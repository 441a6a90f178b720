// The model's exported C functions (include/dravex_model.h): thin casts
// onto the C++ lookups.
#include <cstddef>

#include "dravex_model.h"
#include "model/names.h"
#include "model/node.h"
#include "model/vectors.h"
#include "model/wart_lookup.h"

// The exported and internal structs are separate types joined by casts, so a change to one alone
// must stop the build here rather than misread memory at run time.
static_assert(sizeof(DvxSigElem) == sizeof(dvx::SigElem), "signal element layout");
static_assert(offsetof(DvxSigElem, v) == offsetof(dvx::SigElem, v), "signal element layout");
// The connect type is passed on as a plain number without translation, so both enumerations need
// equal values.
static_assert(DVX_CON_INPUT == dvx::CON_INPUT && DVX_CON_OUTPUT == dvx::CON_OUTPUT, "connect types");

namespace {

// These casts change only the type: null stays null, and callers receive the model's own object,
// not a copy.
dvx::Node* node(DvxNode* block) { return reinterpret_cast<dvx::Node*>(block); }
dvx::Wart* wart(DvxWart* w) { return reinterpret_cast<dvx::Wart*>(w); }
DvxNode* exported(dvx::Node* block) { return reinterpret_cast<DvxNode*>(block); }
DvxWart* exported(dvx::Wart* w) { return reinterpret_cast<DvxWart*>(w); }
DvxSigElem* exported(dvx::SigElem* e) { return reinterpret_cast<DvxSigElem*>(e); }

}  // namespace

extern "C" {

// Arguments are not checked at this layer; whatever getWart does with a bad port or type is what
// the caller sees.
DvxWart* _GETWART(DvxNode* block, int port, int connectType) {
    return exported(dvx::getWart(node(block), port, connectType));
}

DvxWart* _GETINPUTWART(DvxNode* block, int port) {
    return exported(dvx::getWart(node(block), port, dvx::CON_INPUT));
}

DvxWart* _GETOUTWART(DvxWart* w) { return exported(dvx::outWart(wart(w))); }

DvxNode* _GETOUTPUTNODE(DvxNode* block, int port, int k) {
    return exported(dvx::outputNode(node(block), port, k));
}

// The text lives in one of nodeName's two buffers and is overwritten by the second later nodeName
// call, including calls made inside the model. Copy it to keep it.
const char* _NODENAME(DvxNode* block) { return dvx::nodeName(node(block)); }

DvxWart* _GETWARTCONNECT(DvxWart* w) { return exported(dvx::wartConnect(wart(w))); }

DvxWart* _GETVECCONNECT(DvxWart* w, int k) { return exported(dvx::getVecConnect(wart(w), k)); }

DvxWart* _GETINDIRECTINPUTWART(DvxNode* block, int port) {
    return exported(dvx::getIndirectInputWart(node(block), port));
}

DvxNode* _GETINDIRECTINPUTNODE(DvxNode* block, int port) {
    return exported(dvx::getIndirectInputNode(node(block), port));
}

DvxSigElem* _GETOUTSIGADDRESS(DvxNode* block, int port) {
    return exported(dvx::getOutSigAddress(node(block), port));
}

DvxSigElem* _GETOUTSIGADDRFROMWART(DvxWart* w) {
    return exported(dvx::outSigAddrFromWart(wart(w)));
}

}  // extern "C"
