// The diagram reader: dispatch on each record's first character, the block,
// text and connection records, the second pass of old files and the
// post-load steps. Header records: header_records.cpp; block-type records:
// block_type_records.cpp.
#include "files/diagram_reader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "dravex.h"
#include "engine/sim_settings.h"
#include "files/block_type_records.h"
#include "files/diagram_file_hooks.h"
#include "files/diagram_font.h"
#include "files/header_records.h"
#include "files/load_state.h"
#include "files/unknown_records.h"
#include "files/view_scroll.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/connect.h"
#include "model/extensions.h"
#include "model/model_state.h"
#include "model/names.h"
#include "model/shell_state.h"
#include "model/util/file_check.h"
#include "model/util/host.h"
#include "model/util/list.h"
#include "model/util/view.h"
#include "model/variables.h"

namespace dvx {

void reportDamage(LoadState& s, long line, const char* fmt, ...) {
    char text[400];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    s.damaged = true;
    _WINMSG("Line %ld: %s", line, text);
}

namespace {

LoadReport& report() {
    static LoadReport r;
    return r;
}

constexpr int kTypeNameCapacity = 64;
constexpr int kBlockTextCapacity = 64;
constexpr int kMaxValues = 12;
constexpr int kTextValueCapacity = 8;
constexpr double kTimeDelayDefaultBuffer = 128.0;

struct Value {
    double number = 0.0;
    bool isText = false;
    std::string text;
};

// A coordinate computed from two within the limit, held to the limit.
int clampCoordinate(long long v) {
    return static_cast<int>(std::clamp<long long>(v, -kCoordinateLimit, kCoordinateLimit));
}

// Value list "(" v {"," v} ")": reals, or texts of at most 8 characters.
// The list ends at ")" (consumed) or, in a damaged file, at the line end.
void readValueList(FileLexer& lex, std::vector<Value>& values, std::size_t& rawStart,
                   std::size_t& rawEnd) {
    rawStart = lex.position();
    lex.get();   // "("
    for (;;) {
        while (lex.peek() == ' ' || lex.peek() == '\t' || lex.peek() == ',' ||
               lex.peek() == '|' || lex.peek() == '\r')
            lex.get();
        int c = lex.peek();
        if (c == ')') {
            lex.get();
            break;
        }
        if (c == kEndOfFile || c == '\n') break;
        Value v;
        if (c == '"') {
            v.isText = true;
            lex.readText(v.text, kTextValueCapacity);
        } else {
            v.number = lex.readReal();
        }
        if (values.size() < kMaxValues) values.push_back(std::move(v));
    }
    rawEnd = std::min(lex.position(), lex.size());
}

// The value list as read, for writing back unchanged; a list cut by the
// line end gets its ")" so that the record written stays readable.
std::string rawValueList(const FileLexer& lex, std::size_t rawStart, std::size_t rawEnd) {
    if (rawEnd <= rawStart) return "";
    std::string raw(lex.slice(rawStart, rawEnd));
    if (raw.back() != ')') raw.push_back(')');
    return raw;
}

// The block a record names by its file id (null when no block record of
// this load gave that id).
Node* blockWithId(const LoadState& s, int fileId) {
    if (fileId >= 0 && static_cast<std::size_t>(fileId) < s.blocksByDenseId.size())
        if (Node* block = s.blocksByDenseId[static_cast<std::size_t>(fileId)]) return block;
    auto it = s.blocksByFileId.find(fileId);
    return it == s.blocksByFileId.end() ? nullptr : it->second;
}

void rememberFileId(LoadState& s, long line, int fileId, Node* block) {
    // The table grows to twice the blocks read (and 1024 ids) at most, so a
    // hand-written id of a billion takes no gigabytes.
    const std::size_t limit = 2 * (s.blocksByFileId.size() + s.denseIdCount) + 1024;
    if (fileId >= 1 && static_cast<std::size_t>(fileId) < limit && !blockWithId(s, fileId)) {
        if (static_cast<std::size_t>(fileId) >= s.blocksByDenseId.size())
            s.blocksByDenseId.resize(std::max(static_cast<std::size_t>(fileId) + 1, 2 * s.blocksByDenseId.size()));
        s.blocksByDenseId[static_cast<std::size_t>(fileId)] = block;
        ++s.denseIdCount;
        return;
    }
    if (blockWithId(s, fileId) || !s.blocksByFileId.emplace(fileId, block).second)
        _DEBMSG("Line %ld: block id %d is used twice; records naming it refer to the first",
                line, fileId);
}

// Tab counts a block of `type` can have; a file's counts beyond them would
// give the block connectors its routine does not serve (an output written
// over the signal record of a block that has one), so they are refused
// and the block keeps the type's own counts.
void checkTabCounts(long line, const BlockType* type, const std::string& typeName,
                    int fileId, int& nIn, int& nOut) {
    const ConnectorRange in = inputCountRange(type);
    const ConnectorRange out = outputCountRange(type);
    if (nIn >= in.fewest && nIn <= in.most && nOut >= out.fewest && nOut <= out.most) return;
    _DEBMSG("Line %ld: block %d (%s) cannot have %d inputs and %d outputs; it keeps %d and %d",
            line, fileId, typeName.c_str(), nIn, nOut, type->inputCount,
            type->outputCount);
    nIn = type->inputCount;
    nOut = type->outputCount;
}

void rotateForLoad(Node* block) {
    block->flags |= kNodeRotated;
    auto flip = [](List& tabs) {
        for (int i = 0; i < tabs.curSize; ++i)
            static_cast<Wart*>(tabs.items[i])->flags |= kWartFlipped;
    };
    flip(block->inputs);
    flip(block->outputs);
    if (block->control) block->control->flags |= kWartFlipped;
}

void applyValues(Node* block, const std::vector<Value>& values) {
    const BlockType* type = block->blockType;
    const int count = type ? type->paramCount : 0;
    if (count == 0 || !block->params) return;
    double* set = block->params + count;
    for (int i = 0; i < count; ++i) {
        if (i < static_cast<int>(values.size())) {
            if (values[i].isText) {
                // The 8-byte slot holds the characters, NUL-terminated when
                // shorter.
                char slot[sizeof(double)] = {};
                std::memcpy(slot, values[i].text.data(),
                            std::min(values[i].text.size(), sizeof slot));
                std::memcpy(&set[i], slot, sizeof slot);
            } else {
                set[i] = values[i].number;
            }
        } else {
            set[i] = block->kind == kKindTimeDelay ? kTimeDelayDefaultBuffer : 0.0;
        }
    }
    // The working values start as the values read, as after a dialog's OK:
    // blocks that are never run-started (a const's output is taken from its
    // working value when the diagram is ordered) must not keep the type's
    // defaults.
    std::memcpy(block->params, set, sizeof(double) * static_cast<std::size_t>(count));
    // A button's on/off state is its highlighted flag; the file keeps it in
    // the set value.
    if (block->kind == kKindButton) {
        if (set[0] != 0.0) block->flags |= kNodeHighlighted;
        else block->flags &= ~kNodeHighlighted;
    }
}

// The values of a DLL block as its parameter block holds them: 8-byte
// slots, a text packed into its slot's bytes.
std::vector<double> packedValues(const std::vector<Value>& values) {
    std::vector<double> packed;
    for (const Value& v : values) {
        double slot = v.number;
        if (v.isText) {
            char bytes[sizeof(double)] = {};
            std::memcpy(bytes, v.text.data(), std::min(v.text.size(), sizeof bytes));
            std::memcpy(&slot, bytes, sizeof slot);
        }
        packed.push_back(slot);
    }
    return packed;
}

// A DLL block's text record names its library: bind it, give it the block
// record's values and point the DL records at its parameter block. A
// library that does not bind keeps the values and DL records as read.
void bindDllBlock(LoadState& s) {
    Node* block = s.current;
    const DiagramFileHooks& hooks = diagramFileHooks();
    if (!hooks.bindDllBlock || !hooks.bindDllBlock(block, s.dllValues)) return;
    if (findBlockFileExtras(block)) blockFileExtras(block).dllValues.clear();
    if (hooks.dllParamArea) {
        const DllParamArea area = hooks.dllParamArea(block);
        if (area.area) {
            s.paramStart = s.paramCursor = area.area;
            s.paramEnd = area.area + area.size;
            s.paramLayout = area.layout ? area.layout : "";
            s.paramSnapshot.assign(area.area, area.area + area.size);
        }
    }
}

// What a block record says, field by field, before the block exists.
struct BlockRecord {
    long line = 0;
    int fileId = 0;
    std::string typeName;
    std::vector<Value> values;
    std::size_t rawStart = 0, rawEnd = 0;   // the value list's text
    bool pixels = false;                    // "@": the position in pixels
    int x = 0, y = 0;
    bool hasSize = false;
    int w = 0, h = 0;
    const BlockType* type = nullptr;
    bool unmatched = false;                 // an unknown type name: a named compound
    int nIn = 0, nOut = 0;
    std::string flags;
};

// The id, type name and values: "." id "=" "type" [(values)] (new form) or
// "=" type [(values)] "." id (old form). False when reading must stop.
bool readBlockHead(FileLexer& lex, int form, BlockRecord& r) {
    if (form == '.') {
        r.fileId = lex.readInt32();
        lex.readText(r.typeName, kTypeNameCapacity);
        if (lex.peek() == '(') readValueList(lex, r.values, r.rawStart, r.rawEnd);
        r.pixels = lex.get() == '@';
        return true;
    }
    for (;;) {
        int c = lex.peek();
        if (c == '.' || c == '(' || c == kEndOfFile) break;
        lex.get();
        if (r.typeName.size() < kTypeNameCapacity) r.typeName.push_back(static_cast<char>(c));
    }
    if (lex.peek() == '(') {
        readValueList(lex, r.values, r.rawStart, r.rawEnd);
        if (lex.peek() != '.') {
            lex.reportBadInput(lex.get());
            return false;
        }
    }
    lex.get();                      // "."
    r.fileId = lex.readInt32();     // ended by the position's "*"
    return true;
}

// The position, in grid cells or ("@") pixels of the saving screen.
void readBlockPosition(LoadState& s, BlockRecord& r) {
    r.x = readCoordinate(s, r.pixels ? CoordinateUnit::pixelX : CoordinateUnit::gridX, "block position");
    r.y = readCoordinate(s, r.pixels ? CoordinateUnit::pixelY : CoordinateUnit::gridY, "block position");
}

// The size after "@" (pixels) or "*" (grid cells; a misshapen one is
// brought to the screen's size with a note).
void readBlockSize(LoadState& s, BlockRecord& r) {
    FileLexer& lex = s.lex;
    if (lex.ended() == '@') {
        r.hasSize = true;
        r.w = readCoordinate(s, CoordinateUnit::pixelX, "block size");
        r.h = readCoordinate(s, CoordinateUnit::pixelY, "block size");
    } else if (lex.ended() == '*') {
        r.hasSize = true;
        r.w = readCoordinate(s, CoordinateUnit::gridX, "block size");
        r.h = readCoordinate(s, CoordinateUnit::gridY, "block size");
        const ScreenSize screen = host().screenSize();
        bool resized = false;
        if (r.w < 2) r.w = 10 * diagramFont().charWidth, resized = true;
        else if (r.w > screen.width) r.w = screen.width - 10, resized = true;
        if (r.h < 2) r.h = 10 * diagramFont().charHeight, resized = true;
        else if (r.h > screen.height) r.h = screen.height - 10, resized = true;
        if (resized) host().statusNote("Misshapen block resized to fit diagram");
    }
}

// The catalogue entry of the type name; an unknown name gives a compound.
void findRecordType(const LoadState& s, BlockRecord& r) {
    if (r.typeName == "Compound") {
        r.type = &compoundBlockType();
        return;
    }
    r.type = findBlockType(r.typeName.c_str());
    if (!r.type && s.version >= 1.0) r.type = findAddonBlockType(r.typeName.c_str());
    if (!r.type) {
        r.type = &compoundBlockType();
        r.unmatched = true;
    }
}

// The tab counts after "#", checked against the type; else the type's own.
void readTabCounts(FileLexer& lex, BlockRecord& r) {
    r.nIn = r.type->inputCount;
    r.nOut = r.type->outputCount;
    if (lex.ended() != '#') return;
    r.nIn = std::clamp<int>(lex.readInt16(), 0, 255);
    r.nOut = std::clamp<int>(lex.readInt16(), 0, 255);
    checkTabCounts(r.line, r.type, r.typeName, r.fileId, r.nIn, r.nOut);
}

// The flag letters between "<" and ">".
void readBlockFlags(FileLexer& lex, BlockRecord& r) {
    if (lex.ended() != '<') return;
    for (;;) {
        int c = lex.get();
        if (c == '>' || c == kEndOfFile) break;
        if (c == '\n') {
            lex.unget();
            break;
        }
        if (c == '\r') continue;
        if (std::strchr("McCLKRU", c))
            r.flags.push_back(static_cast<char>(c));
        else
            lex.reportBad("block flag");
    }
}

// Read with 'M' among its first two letters: its compound's G record places it.
bool placedByCompound(const BlockRecord& r) {
    return (!r.flags.empty() && r.flags[0] == 'M') || (r.flags.size() > 1 && r.flags[1] == 'M');
}

// The block itself, remembered by its file id; null when the table is full.
Node* createRecordBlock(LoadState& s, const BlockRecord& r) {
    const bool inCompound = placedByCompound(r);
    Node* block = nullptr;
    {
        ModeSwitchesOff off(inCompound ? kSwitchLevelMembership : 0u);
        block = createBlock(r.type, r.x, r.y, r.nIn, r.nOut);
    }
    if (!block) return nullptr;
    rememberFileId(s, r.line, r.fileId, block);
    if (inCompound) s.awaitingCompound.push_back(block);
    return block;
}

// The flag letters applied; true when 'U' (an add-on block) was among them.
bool applyBlockFlags(FileLexer& lex, Node* block, const std::string& flags) {
    bool addon = false;
    for (char f : flags) {
        switch (f) {
        case 'M': block->flags |= kNodeMember; break;
        case 'c': addControlConnector(block); break;
        case 'C': {
            // Only a compound has compound tabs; on any other block the
            // letter would make a block the writer saves as a compound
            // without its tab counts.
            if (block->kind != kKindCompound) {
                lex.reportBad("block flag");
                break;
            }
            block->flags |= kNodeCompound;
            auto mark = [](List& tabs) {
                for (int i = 0; i < tabs.curSize; ++i)
                    static_cast<Wart*>(tabs.items[i])->flags |= kWartPassThrough;
            };
            mark(block->inputs);
            mark(block->outputs);
            break;
        }
        case 'L':
            block->flags |= kNodeLetterL;
            if (diagramFileHooks().addLibraryEntry) diagramFileHooks().addLibraryEntry(block);
            break;
        case 'K': block->flags2 |= kNodeLetterK; break;
        case 'R': rotateForLoad(block); break;
        case 'U':
            block->flags2 |= kNodeUserBlock;
            addon = true;
            break;
        }
    }
    return addon;
}

// A compound: the placeholder of a missing add-on type (its record kept
// for writing back), or a named compound for an unknown type name.
void settleCompound(LoadState& s, Node* block, const BlockRecord& r, bool addon) {
    if (block->kind != kKindCompound) return;
    if (addon) {
        _DEBMSG("Custom block %s not available", r.typeName.c_str());
        makeUnavailablePlaceholder(block);
        BlockFileExtras& extras = blockFileExtras(block);
        extras.unavailableType = r.typeName;
        extras.unavailableValues = rawValueList(s.lex, r.rawStart, r.rawEnd);
        return;
    }
    if (r.unmatched) setBlockName(block, r.typeName.c_str());
    if (!(block->flags & kNodeMember)) s.lastTopCompound = block;
}

// The size and values read; the DL records that may follow start afresh
// (a DLL block keeps its values for the text record that binds it).
void applyRecordValues(LoadState& s, Node* block, const BlockRecord& r) {
    if (r.hasSize) {
        block->rect.right = boundedCoordinate(s, static_cast<long long>(block->rect.left) + r.w, "block edge", r.line);
        block->rect.bottom = boundedCoordinate(s, static_cast<long long>(block->rect.top) + r.h, "block edge", r.line);
    }
    applyValues(block, r.values);
    s.paramStart = s.paramCursor = s.paramEnd = nullptr;
    s.paramLayout.clear();
    s.paramSnapshot.clear();
    s.dllValues.clear();
    if (block->kind == kKindUserFunction && block->blockType->paramCount == 0) {
        if (r.rawEnd > r.rawStart) blockFileExtras(block).dllValues = rawValueList(s.lex, r.rawStart, r.rawEnd);
        s.dllValues = packedValues(r.values);
    }
}

// "N." id "=" ... (new form) or "N=" type ... "." id (old form): the
// fields in the order they stand, then the block made from them.
bool readBlockRecord(LoadState& s) {
    FileLexer& lex = s.lex;
    BlockRecord r;
    r.line = lex.line();
    const int form = lex.get();
    if (form != '.' && form != '=') {
        lex.reportBadInput(form);
        return false;
    }
    if (!readBlockHead(lex, form, r)) return false;
    readBlockPosition(s, r);
    readBlockSize(s, r);
    findRecordType(s, r);
    readTabCounts(lex, r);
    readBlockFlags(lex, r);
    Node* block = createRecordBlock(s, r);
    if (!block) return false;   // the table is full: nothing more can be read
    settleCompound(s, block, r, applyBlockFlags(lex, block, r.flags));
    applyRecordValues(s, block, r);
    s.current = block;
    return true;
}

// "n=" / "Rn=" / "C=" (wire labels): the block's text.
void readTextRecord(LoadState& s) {
    FileLexer& lex = s.lex;
    if (lex.get() != '=' || !s.current) {
        lex.skipLine();
        return;
    }
    std::string text;
    if (!lex.readText(text, kBlockTextCapacity)) return;
    setBlockName(s.current, text.c_str());
    if (!hasStoredSize(s.current->kind)) sizeBlock(s.current);
    if (s.current->kind == kKindUserFunction) bindDllBlock(s);
}

bool wouldMakeCycle(const Node* compound, const Node* member) {
    if (member == compound) return true;
    for (const Node* p = compound->parent; p; p = p->parent)
        if (p == member) return true;
    return false;
}

// "G." id "=" members (or "G=" for the current block in the second pass).
void readMemberRecord(LoadState& s) {
    FileLexer& lex = s.lex;
    Node* compound = s.current;
    int c = lex.get();
    if (c == '.') {
        compound = blockWithId(s, lex.readInt32());
    } else if (!(c == '=' && s.secondPass)) {
        lex.skipLine();
        return;
    }
    List* members = compoundMembers(compound);
    if (!members) {
        lex.skipLine();
        return;
    }
    for (;;) {
        while (lex.peek() == ' ' || lex.peek() == '\t' || lex.peek() == ',' ||
               lex.peek() == '|' || lex.peek() == '\r')
            lex.get();
        if (lex.peek() == '\n') {
            lex.get();
            break;
        }
        if (lex.peek() == kEndOfFile) {
            _DEBMSG("Unexpected End of File");
            return;
        }
        if (lex.peek() < '0' || lex.peek() > '9') {
            if (lex.peek() != '-') {
                lex.skipLine();
                break;
            }
        }
        int id = lex.readInt32();
        Node* member = blockWithId(s, id);
        if (!member || wouldMakeCycle(compound, member)) {
            _DEBMSG("Bad member id %d for compound %s.%d", id,
                    compound->name ? compound->name : "", compound->id);
        } else {
            // A block is in one member list only.
            if (List* old = compoundMembers(member->parent)) _REMOVEFROMLIST(old, member);
            if (List* level = currentMemberList()) _REMOVEFROMLIST(level, member);
            _REMOVEFROMLIST(members, member);
            member->parent = compound;
            member->flags |= kNodeMember;
            _ADDLISTMEMBER(members, member);
            s.placedByCompound.insert(member);
        }
        if (lex.ended() == '\n') break;
        if (lex.ended() == kEndOfFile) {
            _DEBMSG("Unexpected End of File");
            return;
        }
    }
    ScrollState st = storedScroll(compound);
    if (st.vMin < 0) {
        const int shift = -st.vMin;
        for (int i = 0; i < members->curSize; ++i) {
            Node* m = static_cast<Node*>(members->items[i]);
            m->rect.top = clampCoordinate(static_cast<long long>(m->rect.top) + shift);
            m->rect.bottom = clampCoordinate(static_cast<long long>(m->rect.bottom) + shift);
        }
        st.vPos = 0;
        st.vMin = 0;
        setStoredScroll(compound, st);
    }
}

Wart* tabOf(Node* block, bool input, int port) {
    List& tabs = input ? block->inputs : block->outputs;
    if (port < 1 || port > tabs.curSize) return nullptr;
    return static_cast<Wart*>(tabs.items[port - 1]);
}

std::string typeWithValues(const Node* block) {
    std::string s = block->blockType && block->blockType->name ? block->blockType->name : "";
    const int count = block->blockType ? block->blockType->paramCount : 0;
    if (count > 0 && block->params) {
        s += "(";
        for (int i = 0; i < count && i < kMaxValues; ++i) {
            if (i) s += ",";
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.14g", block->params[count + i]);
            s += buf;
        }
        s += ")";
    }
    return s;
}

// "f" id "." tab "." ("i"|"o") flags; old files: no id, the current block.
void readTabFlagRecord(LoadState& s) {
    FileLexer& lex = s.lex;
    Node* block = s.current;
    if (s.onePass) {
        block = blockWithId(s, lex.readInt32());
    } else if (lex.peek() == '.') {
        lex.get();
    }
    int port = lex.readInt16();
    int dir = lex.get();
    if (!block) {
        lex.skipLine();
        return;
    }
    Wart* tab = tabOf(block, dir != 'o', port);
    if (!tab) {
        _DEBMSG("Inconsistent tab count for %s.", nodeName(block));
        lex.skipLine();
        return;
    }
    for (;;) {
        int c = lex.get();
        if (c == '\n' || c == kEndOfFile) break;
        if (c == '=' || c == '\r') continue;
        if (c == '-') tab->label = '-';
        else if (c == 'v') tab->flags |= kWartVector;
        else lex.reportBad("wart flag");
    }
}

struct TabRef {
    Node* block = nullptr;
    int id = 0;
    bool input = true;
    int port = 0;
};

TabRef readTabRef(LoadState& s) {
    FileLexer& lex = s.lex;
    TabRef ref;
    lex.skipSeparators();
    if ((lex.peek() >= '0' && lex.peek() <= '9') || lex.peek() == '-') {
        const long line = lex.line();
        const int fileId = lex.readInt32();
        ref.block = blockWithId(s, fileId);
        ref.id = ref.block ? ref.block->id : 0;
        if (!ref.block)
            reportDamage(s, line, "connection names block %d, which the file does not have", fileId);
    } else {
        ref.block = s.current;
        ref.id = s.current ? s.current->id : 0;
    }
    if (lex.peek() == 'i' || lex.peek() == 'o') ref.input = lex.get() == 'i';
    ref.port = lex.readInt16();
    return ref;
}

Wart* resolveTab(const TabRef& ref) {
    if (!ref.block) return nullptr;
    if (ref.port == 0) return ref.input ? addControlConnector(ref.block) : nullptr;
    Wart* tab = tabOf(ref.block, ref.input, ref.port);
    if (!tab && ref.block->kind != kKindUnavailable) {
        _DEBMSG("%s.%d(%s) is missing %sput tab %d",
                ref.block->name && ref.block->name[0] ? ref.block->name
                                                      : (ref.block->blockType->name ? ref.block->blockType->name : ""),
                ref.block->id, typeWithValues(ref.block).c_str(), ref.input ? "in" : "out",
                ref.port);
    }
    return tab;
}

// "I." tab "=" tab: the first tab's source becomes the second.
bool readConnectionRecord(LoadState& s) {
    FileLexer& lex = s.lex;
    int c = lex.get();
    if (c != '.') {
        lex.reportBadInput(c);
        return false;
    }
    TabRef first = readTabRef(s);
    TabRef second = readTabRef(s);
    if (lex.ended() != '\n' && lex.ended() != kEndOfFile) lex.skipLine();
    Wart* to = resolveTab(first);
    Wart* from = resolveTab(second);
    if (!to || !from || to->source) return true;
    const bool toPass = (to->flags & kWartPassThrough) != 0;
    const bool fromPass = (from->flags & kWartPassThrough) != 0;
    // A wire ends at an input, or at a compound's output from inside; it
    // starts at an output, or at a compound's input from inside.
    const bool toOk = (to->flags & kWartIsInput) || toPass;
    const bool fromOk = !(from->flags & kWartIsInput) || fromPass;
    if (!toOk || !fromOk || to == from) return true;
    if (!toPass && !fromPass)
        connectWarts(to, from);
    else
        linkWire(from, to);
    return true;
}

// Second pass of old files: connections and member lists that stood
// before the blocks they name.
bool secondPass(LoadState& s) {
    FileLexer& lex = s.lex;
    s.secondPass = true;
    s.current = nullptr;
    lex.rewind();
    for (;;) {
        int c = lex.get();
        switch (c) {
        case kEndOfFile: return true;
        case '\n':
        case '\r': break;
        case 'C':
            if (lex.peek() == '=') lex.get();
            lex.skipText();
            break;
        case 'F': case 'M': case 'P': case 'R': case 'd': case 'f': case 'n': case 'p': case ';':
            lex.skipLine();
            break;
        case 'N': {
            int form = lex.get();
            if (form == '.') {
                s.current = blockWithId(s, lex.readInt32());
            } else if (form == '=') {
                while (lex.peek() != '.' && lex.peek() != kEndOfFile && lex.peek() != '\n') {
                    if (lex.peek() == '(') {
                        while (lex.peek() != ')' && lex.peek() != kEndOfFile) lex.get();
                    }
                    lex.get();
                }
                lex.get();
                s.current = blockWithId(s, lex.readInt32());
            }
            if (lex.ended() != '\n') lex.skipLine();
            if (s.current && !hasStoredSize(s.current->kind)) sizeBlock(s.current);
            break;
        }
        case 'G': readMemberRecord(s); break;
        case 'I':
            if (!readConnectionRecord(s)) return false;
            break;
        default:
            lex.reportBadInput(c);
            return false;
        }
    }
}

bool firstPass(LoadState& s) {
    FileLexer& lex = s.lex;
    for (;;) {
        int c = lex.get();
        switch (c) {
        case kEndOfFile: return true;
        case '\n': break;
        case ';': lex.skipLine(); break;
        case 'P':
            if (!readHeaderRecord(s)) return false;
            break;
        case 'N':
            if (!readBlockRecord(s)) return false;
            break;
        case 'n': readTextRecord(s); break;
        case 'G':
            if (s.onePass) readMemberRecord(s);
            else lex.skipLine();
            break;
        case 'I':
            if (s.onePass) {
                if (!readConnectionRecord(s)) return false;
            } else {
                lex.skipLine();
            }
            break;
        case 'f': readTabFlagRecord(s); break;
        case 'F': {
            int e = lex.get();
            if (e != '=') {
                lex.reportBadInput(e);
                return false;
            }
            if (lex.peek() == '<')
                while (lex.peek() != '>' && lex.peek() != kEndOfFile) lex.get();
            lex.skipLine();
            break;
        }
        case 'R':
            if (lex.peek() == 'n') {
                lex.get();
                if (lex.peek() == '=') {
                    readTextRecord(s);
                    break;
                }
                lex.unget();
            }
            if (!readBlockTypeRecord(s, c)) return false;
            break;
        case 'C':
            if (s.current && s.current->kind == kKindWireLabel && lex.peek() == '=') {
                readTextRecord(s);
                break;
            }
            [[fallthrough]];
        case 'D': case 'M': case 'T': case 'U': case 'X': case 'd': case 'p':
            if (!readBlockTypeRecord(s, c)) return false;
            break;
        default:
            lex.skipLine();
            break;
        }
    }
}

// Post-load step 1: positions become unscrolled, lost blocks come back.
// A block left of or above the origin cannot be scrolled to and is lost;
// one to the right or below is not (the canvas's scroll range grows to
// every block, with 32-bit coordinates), so a diagram wider than the
// screen keeps its positions and is written back as it was read.
void placeLoadedBlocks(int first) {
    const MainView& view = mainView();
    bool repositioned = false;
    for (int i = first; i < blockCount(); ++i) {
        Node* b = static_cast<Node*>(globalNodes().items[i]);
        ScrollState st = b->parent ? storedScroll(b->parent) : view.scroll;
        long long left = b->rect.left, top = b->rect.top, right = b->rect.right, bottom = b->rect.bottom;
        if (st.hPos > 0 || st.vPos > 0) {
            left += st.hPos, right += st.hPos;
            top += st.vPos, bottom += st.vPos;
        }
        long long dx = 0, dy = 0;
        if (left < 0) dx = -left;
        if (bottom < 0) dy = -top;
        if (dx || dy) repositioned = true;
        b->rect = {clampCoordinate(left + dx), clampCoordinate(top + dy), clampCoordinate(right + dx),
                   clampCoordinate(bottom + dy)};
    }
    if (repositioned) host().statusNote("Lost block repositioned to fit diagram");
}

// Post-load step 2: the scroll positions go back to the origin.
void unscrollLoadedBlocks(LoadState& s) {
    placeLoadedBlocks(s.idBase);
    for (int i = s.idBase; i < blockCount(); ++i) {
        Node* b = static_cast<Node*>(globalNodes().items[i]);
        if (compoundExt(b)) {
            ScrollState st = storedScroll(b);
            st.hPos = st.vPos = 0;
            setStoredScroll(b, st);
        }
    }
    mainView().scroll.hPos = 0;
    mainView().scroll.vPos = 0;
    // The top level's positions are unscrolled too: a save made while a
    // compound is open writes the root's stored state.
    if (!s.addMode) {
        ScrollState top = storedScroll(rootCompound());
        top.hPos = top.vPos = 0;
        setStoredScroll(rootCompound(), top);
    }
}

void postLoad(LoadState& s) {
    if (!s.exactPositions) unscrollLoadedBlocks(s);
    for (int i = s.idBase; i < blockCount(); ++i) {
        Node* b = static_cast<Node*>(globalNodes().items[i]);
        if (isVariableKind(b->kind)) linkVariableByName(b);
    }
}

// A block read as a compound's member whose G record never came (missing,
// or the file cut off) would be in the block table and in no level: it
// joins the level it was read in instead. Runs however the load ends.
class PlaceOrphanedMembers {
public:
    explicit PlaceOrphanedMembers(const LoadState& s) : s_(s) {}
    ~PlaceOrphanedMembers() {
        int placed = 0;
        for (Node* b : s_.awaitingCompound) {
            if (s_.placedByCompound.count(b)) continue;
            List* level = compoundMembers(b->parent);
            if (!level) level = compoundMembers(rootCompound());
            if (!level) continue;
            if (!b->parent) b->parent = rootCompound();
            _ADDLISTMEMBER(level, b);
            ++placed;
        }
        if (placed > 0) host().statusNote("Block without its compound placed in the current level");
    }

private:
    const LoadState& s_;
};

// What a load changes for its duration and must give back however it ends
// (also when a debug message's Abort unwinds through it).
class LoadScope {
public:
    LoadScope() : level_(currentCompound()), modified_(diagramModified()) {
        host().setWaitCursor(true);
        beginCollectingVariableConflicts();
    }
    ~LoadScope() {
        // Reading that stopped also restores the level, so later edits
        // happen where the user is.
        if (level_ != currentCompound()) setCurrentLevel(level_);
        if (modelState().collectVariableConflicts) endCollectingVariableConflicts();
        host().setWaitCursor(false);
    }
    void restoreModified() { setDiagramModified(modified_); }

private:
    Node* level_;
    bool modified_;
};

void resolveConflicts(LoadState& s) {
    List& aside = modelState().setAsideVariables;
    std::vector<Node*> conflicts;
    for (int i = 0; i < aside.curSize; ++i) conflicts.push_back(static_cast<Node*>(aside.items[i]));
    endCollectingVariableConflicts();
    if (conflicts.empty() && !(s.addMode && s.lastTopCompound)) return;
    if (s.addMode && view().resolveVariableConflicts(conflicts)) return;
    for (Node* v : conflicts) linkVariableByName(v);
}

// Faults of the file as a whole, said before its records are read. False
// when there is nothing to read.
bool checkWholeFile(LoadState& s) {
    const FileLexer& lex = s.lex;
    const std::string_view text = lex.slice(0, lex.size());
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        reportDamage(s, 1, "the file is empty; it holds no diagram");
        s.incomplete = true;
        return false;
    }
    const auto lineOf = [&](std::size_t at) {
        return 1 + static_cast<long>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
    };
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        reportDamage(s, lineOf(nul), "the file holds NUL bytes; it is not a whole diagram file");
    // Every record ends with its line: a last line without one was cut off.
    if (text.back() != '\n') {
        reportDamage(s, lineOf(text.size() - 1),
                     "the file ends inside a record; it was cut off there and what followed is lost");
        s.incomplete = true;
    }
    return true;
}

// The report of a load, published however the load ends.
class PublishReport {
public:
    explicit PublishReport(const LoadState& s) : s_(s) { report() = LoadReport{}; }
    ~PublishReport() { report() = LoadReport{s_.damaged, s_.incomplete}; }

private:
    const LoadState& s_;
};

}  // namespace

const LoadReport& lastLoadReport() { return report(); }

namespace {

int loadText(std::string bytes, bool addMode, bool exactPositions, const char* fileName) {
    LoadScope scope;
    LoadState s;
    s.fileName = fileName ? fileName : "";
    s.exactPositions = exactPositions;
    PublishReport publish(s);
    PlaceOrphanedMembers placeOrphans(s);
    s.lex.reset(std::move(bytes));
    s.addMode = addMode;
    s.idBase = blockCount();
    if (!addMode) {
        resetSettingsForOpen();
        // Data of blocks deleted with the previous diagram.
        if (blockCount() == 0) clearBlockFileExtras();
    }
    if (!checkWholeFile(s)) {
        scope.restoreModified();
        return 1;
    }
    if (!firstPass(s)) return 0;
    if (!s.onePass && !secondPass(s)) return 0;
    postLoad(s);
    scope.restoreModified();
    resolveConflicts(s);
    return 1;
}

}  // namespace

int loadDiagramFromText(const std::string& bytes, bool addMode, bool exactPositions) {
    return loadText(bytes, addMode, exactPositions, nullptr);
}

int loadDiagram(const char* path, bool addMode) {
    if (isFolderPath(path)) return 0;   // it would throw on the first read
    report() = LoadReport{};
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return 0;
    // In one piece of the file's size, not a character at a time nor in a
    // growing buffer: a diagram of a million blocks is some 80 MB.
    const std::streamoff size = file.tellg();
    std::string bytes;
    if (size > 0) {
        file.seekg(0);
        bytes.resize(static_cast<std::size_t>(size));
        file.read(bytes.data(), size);
        // A file that shrank meanwhile gives what it still holds.
        bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, file.gcount())));
    } else {
        // No size to ask for (a pipe): as the stream's buffer gives it.
        file.clear();
        file.seekg(0);
        std::ostringstream whole;
        whole << file.rdbuf();
        bytes = std::move(whole).str();
    }
    if (file.bad()) return 0;
    file.close();
    return loadText(std::move(bytes), addMode, false, path);
}

}  // namespace dvx
