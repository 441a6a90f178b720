/*
 * Turns the diagram held in memory into file text and puts that text on disk. The text is built in
 * two passes over the blocks: the first writes each block's own record and its type records, the
 * second writes memberships and connections, so a connection refers to ids whose blocks have
 * already appeared. Building it also touches the model, because a button's state is copied into
 * its set value just before its record is written. Saving replaces the target file only after the
 * full text exists, and the result decides whether the diagram still counts as modified.
 */
#include "files/diagram_writer.h"

#include <cstring>
#include <string>

#include "dravex.h"
#include "files/block_type_records.h"
#include "files/diagram_file_hooks.h"
#include "files/diagram_font.h"
#include "files/dll_block_records.h"
#include "files/file_sink.h"
#include "files/header_records.h"
#include "model/util/safe_file_replace.h"
#include "files/unknown_records.h"
#include "model/catalogue/catalogue.h"
#include "model/extensions.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/shell_state.h"
#include "model/util/host.h"

namespace dvx {
namespace {

constexpr int kTypeNameCapacity = 64;
constexpr int kBlockTextCapacity = 64;
constexpr int kMaxValues = 12;
// A text value occupies the slot of one set value, so it has as many characters as a double has
// bytes.
constexpr int kTextValueCapacity = 8;

Node* blockAt(int i) { return static_cast<Node*>(globalNodes().items[i]); }

Wart* tabAt(const List& tabs, int i) { return static_cast<Wart*>(tabs.items[i]); }

bool isTextParameter(const BlockType& type, int i) {
    const char* label = paramLabel(type, i);
    return label && std::strcmp(label, "name") == 0;
}

// The set values lie behind the first paramCount doubles of params: with two parameters they are
// params[2] and params[3]. Values past the twelfth are left out, and a block without parameters
// gets no parentheses at all.
void writeValues(FileSink& out, const Node* block) {
    const BlockType* type = block->blockType;
    const int count = type ? type->paramCount : 0;
    if (count == 0 || !block->params) return;
    const double* set = block->params + count;
    out.ch('(');
    for (int i = 0; i < count && i < kMaxValues; ++i) {
        if (i) out.ch(',');
        if (isTextParameter(*type, i)) {
            // The ninth byte stays zero, so a text that fills all eight bytes of the double is
            // still terminated.
            char slot[sizeof(double) + 1] = {};
            std::memcpy(slot, &set[i], sizeof(double));
            out.quoted(slot, kTextValueCapacity);
        } else {
            out.real14(set[i]);
        }
    }
    out.ch(')');
}

// A button keeps its on/off state in its set value, which the file carries.
void takeButtonState(Node* block) {
    // A type without parameters has no set value slot, so there is nothing to store into.
    if (block->kind != kKindButton || !block->params || !block->blockType ||
        block->blockType->paramCount < 1)
        return;
    // Index paramCount is the first set value, the same slot that writeValues prints first.
    block->params[block->blockType->paramCount] = (block->flags & kNodeHighlighted) ? 1.0 : 0.0;
}

void writeBlockRecord(FileSink& out, const Node* block, bool exactPositions) {
    const BlockFileExtras* extras = findBlockFileExtras(block);
    const bool unavailable = block->kind == kKindUnavailable && extras;
    const bool compound = (block->flags & kNodeCompound) || block->kind == kKindCompound;
    // An unavailable block goes out under the type name kept in its extras, not under the
    // placeholder kind. A block with no type or no type name is written as a compound.
    const char* typeName = unavailable ? extras->unavailableType.c_str()
                         : compound || !block->blockType || !block->blockType->name ? "Compound"
                         : block->blockType->name;
    out.text("N.").integer(block->id).ch('=').quoted(typeName, kTypeNameCapacity);
    const DllParamArea dll = block->kind == kKindUserFunction && diagramFileHooks().dllParamArea
                                 ? diagramFileHooks().dllParamArea(block)
                                 : DllParamArea{};
    // The order matters: kept text of an unavailable block comes first, then the live values of a
    // bound library, then the kept values of a user function whose type has no parameters, and
    // last the ordinary set values.
    if (unavailable)
        out.text(extras->unavailableValues);
    else if (dll.bound)
        writeDllValues(out, dll);
    else if (extras && !extras->dllValues.empty() && block->kind == kKindUserFunction &&
             block->blockType && block->blockType->paramCount == 0)
        out.text(extras->dllValues);
    else
        writeValues(out, block);

    const int cw = gridCellWidth(), ch = gridCellHeight();
    if (exactPositions) {
        // The pixel form: the screen of the PD record scales it, 1:1 here.
        out.ch('@').integer(block->rect.left).ch('x').integer(block->rect.top);
        if (hasStoredSize(block->kind)) {
            out.ch('@').integer(block->rect.right - block->rect.left).ch('x')
                .integer(block->rect.bottom - block->rect.top);
        }
    } else {
        // Integer division drops the part within the cell: with cells 10 pixels wide, a left edge
        // at 37 is written as 3 and read back on the cell line.
        out.ch('*').integer(block->rect.left / cw).ch('x').integer(block->rect.top / ch);
    }
    if (!exactPositions && hasStoredSize(block->kind)) {
        out.ch('*').integer((block->rect.right - block->rect.left) / cw).ch('x')
            .integer((block->rect.bottom - block->rect.top) / ch);
    }
    const int defaultIn = block->blockType ? block->blockType->inputCount : 0;
    const int defaultOut = block->blockType ? block->blockType->outputCount : 0;
    // Connector counts are written where they differ from the type's own. A block without a type
    // is compared with zero, so any connector it has makes the counts appear; a user block gets
    // them regardless.
    if (block->inputs.curSize != defaultIn || block->outputs.curSize != defaultOut ||
        (block->flags2 & kNodeUserBlock)) {
        out.ch('#').integer(block->inputs.curSize).ch(',').integer(block->outputs.curSize);
    }
    std::string flags;
    // Membership of the root compound is not marked, only that of a nested one. A nested block
    // with a control connector, for example, ends in <Mc>.
    if (block->parent && block->parent != rootCompound()) flags += 'M';
    if (block->control) flags += 'c';
    if (compound) flags += 'C';
    if (block->flags & kNodeLetterL) flags += 'L';
    if (block->flags2 & kNodeLetterK) flags += 'K';
    if (block->flags & kNodeRotated) flags += 'R';
    if (block->flags2 & kNodeUserBlock) flags += 'U';
    if (!flags.empty()) out.ch('<').text(flags).ch('>');
    out.newline();
    if (block->name) out.text("n=").quoted(block->name, kBlockTextCapacity).newline();
}

// "I.%d.%c%d=%d.%c%d" when the tab has a source with an id.
void writeConnection(FileSink& out, const Node* block, const Wart* tab) {
    const Wart* source = tab->source;
    if (!source || !source->owner || source->owner->id == 0) return;
    // The receiving tab stands left of the equals sign and its source right: input port 1 of block
    // 7 fed by output port 2 of block 3 gives I.7.i1=3.o2.
    out.text("I.").integer(block->id).ch('.').ch((tab->flags & kWartIsInput) ? 'i' : 'o')
        .integer(tab->port).ch('=').integer(source->owner->id).ch('.')
        .ch((source->flags & kWartIsInput) ? 'i' : 'o').integer(source->port).newline();
}

void writeConnections(FileSink& out, const Node* block) {
    // Output tabs are visited only for a block with a member list, whose outputs can themselves
    // have sources. Other links are recorded from the end that receives them.
    if (List* members = compoundMembers(block)) {
        out.text("G.").integer(block->id).ch('=');
        // Each id is followed by a comma, the last one too: members 6 and 7 of block 5 give
        // G.5=6,7, with the comma at the end.
        for (int i = 0; i < members->curSize; ++i)
            out.integer(static_cast<Node*>(members->items[i])->id).ch(',');
        out.newline();
        for (int k = 0; k < block->outputs.curSize; ++k) {
            const Wart* tab = tabAt(block->outputs, k);
            if (tab->flags & kWartVector)
                out.ch('f').integer(block->id).ch('.').integer(k + 1).text(".o=v").newline();
            writeConnection(out, block, tab);
        }
    }
    for (int k = 0; k < block->inputs.curSize; ++k) {
        const Wart* tab = tabAt(block->inputs, k);
        if (tab->label == '-')
            out.ch('f').integer(block->id).ch('.').integer(k + 1).text(".i=-").newline();
        if (tab->flags & kWartVector)
            out.ch('f').integer(block->id).ch('.').integer(k + 1).text(".i=v").newline();
        writeConnection(out, block, tab);
    }
    if (block->control) writeConnection(out, block, block->control);
}

}  // namespace

std::string diagramFileText(bool exactPositions) {
    FileSink out;
    const int n = blockCount();
    // A first estimate to save regrowth, not a limit: 100 blocks reserve 7424 bytes.
    out.reserve(1024 + static_cast<std::size_t>(n) * 64);
    out.text("; Dravex Block Diagram Format (DBDF)").newline();
    out.text("; Written by Dravex, a block diagram simulator").newline();
    writeHeaderRecords(out);
    for (int i = 0; i < n; ++i) {
        Node* block = blockAt(i);
        // This has to come before the block record, which prints the set value being updated here.
        takeButtonState(block);
        writeBlockRecord(out, block, exactPositions);
        writeBlockTypeRecords(out, block);
    }
    for (int i = 0; i < n; ++i) writeConnections(out, blockAt(i));
    return out.bytes();
}

bool saveDiagram(const char* path) {
    host().setWaitCursor(true);
    const std::string bytes = diagramFileText();
    ReplaceResult result = replaceFileSafely(path, bytes);
    host().setWaitCursor(false);
    if (result.ok) {
        setDiagramModified(false);
        return true;
    }
    // When only the rename failed, the new text is in the temporary file, so the message gives its
    // name for the user to find.
    if (result.failedAt == ReplaceStage::rename) {
        _MBOX(DVX_MB_OK | DVX_MB_ICONEXCLAMATION, "Can't write to file %s. Changes saved in file %s.",
              path, result.temporaryPath.c_str());
    } else if (result.failedAt == ReplaceStage::createTemporary) {
        _MBOX(DVX_MB_OK | DVX_MB_ICONHAND, "Can't write to file %s: %s (no temporary file could be created beside it).",
              path, std::strerror(result.error));
    } else {
        _MBOX(DVX_MB_OK | DVX_MB_ICONHAND, "Can't write to file %s: %s. The file was not changed.",
              path, std::strerror(result.error));
    }
    // Set even if the diagram was unmodified before the call, since the requested file does not
    // hold it.
    setDiagramModified(true);
    return false;
}

}  // namespace dvx
