// The record of the three exchange blocks (DDE, DDEreceive, DDEsend): the
// link's server and topic, its four items, the poked data text and the
// time-outs, with the list of every such block. The exchange itself (dde/)
// works on these records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/catalogue/block_behavior.h"

namespace dvx {

struct Node;

constexpr int kDdeTextCapacity = 64;  // each text slot, NUL included

// DdeLinkRecord::linkFlags
enum DdeLinkFlag : std::uint8_t {
    kDdeWaitingForPoke = 0x02,
    kDdeClientConnected = 0x08,  // an outside client connected to the topic
};

struct DdeLinkRecord {
    std::uint8_t linkFlags = 0;
    std::uint32_t conversation = 0;
    std::uint32_t serviceHandle = 0, topicHandle = 0;
    std::uint32_t sendItemHandle = 0, receiveItemHandle = 0, paramInItemHandle = 0, paramOutItemHandle = 0;
    char serverTopic[kDdeTextCapacity] = {};
    char sendItem[kDdeTextCapacity] = "simDataIn";
    char receiveItem[kDdeTextCapacity] = "simDataOut";
    char paramInItem[kDdeTextCapacity] = "simParamIn";
    char paramOutItem[kDdeTextCapacity] = "simParamOut";
    char pictureName[kDdeTextCapacity] = {};
    void* picture = nullptr;
    std::int16_t itemLayout = 0;  // 1: served values separated by "\r\n"
    std::string* dataText = nullptr;  // text last poked to paramOutItem
    double dataTimeout = 2.0;
    double paramTimeout = 10.0;
};

DdeLinkRecord* ddeRecord(const Node* block);
bool isDdeKind(int kind);

// Every exchange block, in creation order.
const std::vector<Node*>& ddeBlocks();

// Copies `text` into a slot, cut to its capacity.
void setDdeText(char (&slot)[kDdeTextCapacity], const std::string& text);

// Called when an exchange block is deleted, before its record is freed
// (the exchange layer disconnects and frees its handles).
using DdeReleaseHook = void (*)(Node* block);
void setDdeReleaseHook(DdeReleaseHook hook);

// Counts of a spreadsheet range "R<r1>C<c1>:R<r2>C<c2>": the rows when they
// differ, then the columns when they differ. False for text of another form.
struct RangeCounts {
    int rows = 1, columns = 1;
    bool rowsDiffer = false, columnsDiffer = false;
    bool singleColumn = false;  // both corners in one column

    // The count the range sets: its columns when they differ, else its rows
    // when they differ, else `current`.
    int count(int current) const { return columnsDiffer ? columns : rowsDiffer ? rows : current; }
};
bool parseItemRange(const std::string& item, RangeCounts& out);

// Sets the block's connector counts from its item ranges, starting from
// `inputs` and `outputs` (1 where 0 is given): a DDEsend block looks at its
// send item (no outputs), a DDEreceive block at its receive item (no
// inputs), a DDE block at the receive item, then the send item. A send item
// whose columns are equal sets itemLayout 1, otherwise 0.
void itemLayoutFromRange(Node* block, int inputs, int outputs);

// The create, release and copy hooks of the record, for the three types'
// behaviour records (dde/dde_link.cpp).
const ExtensionHooks& ddeRecordHooks();

}  // namespace dvx
