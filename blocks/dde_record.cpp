/*
 * Ties a DdeLinkRecord to an exchange block through block->ext and keeps a static list of the
 * blocks created. The create and release hooks change pointer and list together, while other code
 * reaches the record through ddeRecord, which checks the kind before it casts. Connector counts
 * come from item text: itemLayoutFromRange has parseItemRange read the two corners, then setCounts
 * adds or removes connectors to match.
 */
#include "blocks/dde_record.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include "model/catalogue/block_type.h"
#include "model/blocks.h"
#include "model/extensions.h"
#include "model/node.h"
#include "model/shell_state.h"
#include "model/util/pool.h"

namespace dvx {

namespace {

struct DdeRecordsState {
    std::vector<Node*> blocks;
    DdeReleaseHook release = nullptr;
};

// The function-local static is built on first use, so a hook or block may be registered during
// static initialisation.
DdeRecordsState& state() {
    static DdeRecordsState s;
    return s;
}

void createRecord(Node* block) {
    // Raw pool memory plus placement new runs the member defaults; releaseRecord must therefore
    // pair it with an explicit destructor call and GFREE, not delete.
    void* memory = GALLOC(sizeof(DdeLinkRecord));
    auto* r = new (memory) DdeLinkRecord();
    if (block->kind == kKindDdeSend) setDdeText(r->serverTopic, "Dravex|" + currentFileName());
    block->ext = r;
    state().blocks.push_back(block);
}

void releaseRecord(Node* block) {
    DdeLinkRecord* r = ddeRecord(block);
    auto& list = state().blocks;
    // The block leaves the list even when it has no record, so ddeBlocks() keeps no pointer to it.
    list.erase(std::remove(list.begin(), list.end(), block), list.end());
    if (!r) return;
    // The hook runs while block->ext is still set, so it can read the record's handles through
    // ddeRecord.
    if (state().release) state().release(block);
    delete r->dataText;
    r->~DdeLinkRecord();
    GFREE(r);
    block->ext = nullptr;
}

// Copies settings only. Flags, conversation, handles and the picture pointer keep the copy's own
// values, since they belong to the original's live link.
void copyRecord(Node* copy, const Node* original) {
    DdeLinkRecord* to = ddeRecord(copy);
    const DdeLinkRecord* from = ddeRecord(original);
    if (!to || !from) return;
    std::memcpy(to->serverTopic, from->serverTopic, sizeof to->serverTopic);
    std::memcpy(to->sendItem, from->sendItem, sizeof to->sendItem);
    std::memcpy(to->receiveItem, from->receiveItem, sizeof to->receiveItem);
    std::memcpy(to->paramInItem, from->paramInItem, sizeof to->paramInItem);
    std::memcpy(to->paramOutItem, from->paramOutItem, sizeof to->paramOutItem);
    std::memcpy(to->pictureName, from->pictureName, sizeof to->pictureName);
    to->itemLayout = from->itemLayout;
    to->dataTimeout = from->dataTimeout;
    to->paramTimeout = from->paramTimeout;
    // Each record deletes its own dataText, so the string is duplicated; sharing the pointer would
    // free it twice.
    if (from->dataText) to->dataText = new std::string(*from->dataText);
}

// Reads one "R<row>C<column>" corner in either letter case and leaves pos just behind it, where
// parseItemRange expects the ':' or the end.
bool readCorner(const std::string& s, size_t& pos, long& row, long& column) {
    auto digits = [&](long& value) {
        const size_t start = pos;
        while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) ++pos;
        // At most nine digits pass, which fits even a 32-bit long; a tenth makes the item no
        // range.
        if (pos == start || pos - start > 9) return false;
        value = std::atol(s.substr(start, pos - start).c_str());
        return true;
    };
    if (pos >= s.size() || std::toupper(static_cast<unsigned char>(s[pos])) != 'R') return false;
    ++pos;
    if (!digits(row)) return false;
    if (pos >= s.size() || std::toupper(static_cast<unsigned char>(s[pos])) != 'C') return false;
    ++pos;
    return digits(column);
}

// The range sets the counts directly: the connector commands' limits (a
// DDEreceive block never loses an output through them) do not apply.
void setCounts(Node* block, int inputs, int outputs) {
    // addConnector returning false ends the loop, so a refused connector leaves fewer than asked
    // for instead of looping forever.
    while (block->inputs.curSize < inputs && addConnector(block, true)) {
    }
    while (block->inputs.curSize > inputs) removeLastConnector(block, true);
    while (block->outputs.curSize < outputs && addConnector(block, false)) {
    }
    while (block->outputs.curSize > outputs) removeLastConnector(block, false);
}

}  // namespace

DdeLinkRecord* ddeRecord(const Node* block) {
    if (!block || !isDdeKind(block->kind)) return nullptr;
    return static_cast<DdeLinkRecord*>(block->ext);
}

bool isDdeKind(int kind) { return kind == kKindDde || kind == kKindDdeReceive || kind == kKindDdeSend; }

const std::vector<Node*>& ddeBlocks() { return state().blocks; }

void setDdeText(char (&slot)[kDdeTextCapacity], const std::string& text) {
    // Keeps at most 63 bytes, leaving room for the NUL.
    const size_t n = std::min(text.size(), sizeof slot - 1);
    std::memcpy(slot, text.data(), n);
    slot[n] = '\0';
}

void setDdeReleaseHook(DdeReleaseHook hook) { state().release = hook; }

bool parseItemRange(const std::string& item, RangeCounts& out) {
    size_t pos = 0;
    long r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (!readCorner(item, pos, r1, c1)) return false;
    if (pos >= item.size() || item[pos] != ':') return false;
    ++pos;
    // Text left over after the second corner rejects the item.
    if (!readCorner(item, pos, r2, c2) || pos != item.size()) return false;
    out = RangeCounts{};
    out.rowsDiffer = r1 != r2;
    out.columnsDiffer = c1 != c2;
    // labs lets the corners come in either order, and both ends count: "R5C2:R1C2" gives 5 rows, 1
    // column and singleColumn true. Counts stop at 255.
    out.rows = static_cast<int>(std::min<long>(std::labs(r2 - r1) + 1, 255));
    out.columns = static_cast<int>(std::min<long>(std::labs(c2 - c1) + 1, 255));
    out.singleColumn = c1 == c2;
    return true;
}

void itemLayoutFromRange(Node* block, int inputs, int outputs) {
    DdeLinkRecord* r = ddeRecord(block);
    if (!r) return;
    inputs = inputs > 0 ? inputs : 1;
    outputs = outputs > 0 ? outputs : 1;
    RangeCounts range;
    r->itemLayout = 0;
    // With "R1C1:R4C3" as the receive item, count() returns 3, the columns, and the 4 rows are
    // ignored. An item that is no range, such as the default "simDataOut", leaves the count passed
    // in.
    if (block->kind != kKindDdeSend && parseItemRange(r->receiveItem, range)) outputs = range.count(outputs);
    if (block->kind != kKindDdeReceive && parseItemRange(r->sendItem, range)) {
        inputs = range.count(inputs);
        r->itemLayout = range.singleColumn ? 1 : 0;
    }
    // Set last, because the minimum of 1 above would otherwise give the missing side a connector.
    if (block->kind == kKindDdeSend) outputs = 0;
    if (block->kind == kKindDdeReceive) inputs = 0;
    setCounts(block, inputs, outputs);
}

const ExtensionHooks& ddeRecordHooks() {
    static constexpr ExtensionHooks kHooks{.create = createRecord, .release = releaseRecord, .copy = copyRecord};
    return kHooks;
}

}  // namespace dvx
