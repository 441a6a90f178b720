// Fuzzes what other programs hand the value exchange: poked and replied
// text read into a block's outputs (and kept as its data text), the
// clipboard's link data, and item ranges setting connector counts. The
// first byte picks the reader and the block's output count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/core_startup.h"
#include "blocks/dde_record.h"
#include "dde/dde_link.h"
#include "dde/exchange.h"
#include "fuzz/quiet_host.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/util/host.h"

namespace {

bool setUp() {
    static dvx::fuzz::QuietHost host;
    dvx::setHost(&host);
    dvx::installCore();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = setUp();
    (void)ready;
    if (size == 0) return 0;
    const int pick = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    dvx::resetModelForTests();
    switch (pick % 3) {
    case 0: {
        // A poke through the server's callback: numbers into the outputs,
        // or the whole text as the block's data text.
        const int outputs = 1 + (pick / 3) % 8;
        dvx::Node* b = dvx::createBlock(dvx::findBlockType("DDEreceive"), 10, 10, 0, outputs);
        dvx::DdeLinkRecord* r = dvx::ddeRecord(b);
        dvx::setDdeText(r->serverTopic, "Dravex|t");
        dvx::createItemHandles(b);
        dvx::dde::Transaction t;
        t.type = dvx::dde::kXtypPoke;
        t.format = (pick & 0x80) ? dvx::dde::kFormatText : 1 + pick % 3;
        t.topic = r->topicHandle;
        t.item = (pick & 0x40) ? r->paramOutItemHandle : r->receiveItemHandle;
        t.data = text;
        if (!dvx::ddeCallback(t).accepted) std::abort();
        if (b->outputs.curSize != outputs) std::abort();
        if (t.item == r->paramOutItemHandle && (!r->dataText || *r->dataText != text)) std::abort();
        dvx::parseDdeValues(b, text, dvx::dde::kFormatText);  // a reply, uncut
        break;
    }
    case 1: {
        // Link data: what parses writes back the same.
        const auto link = dvx::parseLinkClipboardData(text);
        if (!link) break;
        if (link->service.empty()) std::abort();
        for (const std::string* s : {&link->service, &link->topic, &link->item})
            if (s->find('\0') != std::string::npos) std::abort();
        if (link->service == "dravex") {
            const auto again = dvx::parseLinkClipboardData(dvx::linkClipboardData(link->topic, link->item));
            if (!again || again->topic != link->topic || again->item != link->item) std::abort();
        }
        dvx::Node* b = dvx::createBlock(dvx::findBlockType("DDEreceive"), 10, 10, 0, 1);
        dvx::applyPastedLink(b, text);
        if (b->inputs.curSize != 0 || b->outputs.curSize < 1 || b->outputs.curSize > 255) std::abort();
        break;
    }
    default: {
        // Item ranges setting the connectors of each kind.
        for (const char* type : {"DDE", "DDEsend", "DDEreceive"}) {
            dvx::Node* b = dvx::createBlockOfType(dvx::findBlockType(type), 10, 10);
            dvx::DdeLinkRecord* r = dvx::ddeRecord(b);
            dvx::setDdeText(r->sendItem, text);
            dvx::setDdeText(r->receiveItem, text);
            dvx::itemLayoutFromRange(b, pick % 5, pick % 7);
            if (b->inputs.curSize > 255 || b->outputs.curSize > 255) std::abort();
            if (r->itemLayout != 0 && r->itemLayout != 1) std::abort();
        }
        break;
    }
    }
    return 0;
}
