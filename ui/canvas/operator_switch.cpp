/*
 * Changes a block's operator in place, choosing from one run of entries in the main catalogue.
 * chooseOperator takes the entry from an installed chooser or from a popup, and switchOperator
 * looks it up in the same list before writing to the block. A cancelled choice can be passed
 * straight on: null is refused with a beep.
 */
#include "ui/canvas/operator_switch.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"
#include "model/node.h"
#include "model/util/host.h"

namespace dvx::ui {
namespace {
OperatorChooser& chooserRecord() {
    static OperatorChooser chooser;
    return chooser;
}
}  // namespace

std::vector<const BlockType*> booleanGroupEntries() {
    std::vector<const BlockType*> out;
    const BlockType* table = mainCatalogue();
    for (int i = kBooleanGroupTitlePos + 1; i < kMainCatalogueSize; ++i) {
        // The group has no stored length; it ends at the next control entry or at the table's end.
        if (isControlEntry(&table[i])) break;
        if (isCreatableType(&table[i])) out.push_back(&table[i]);
    }
    return out;
}

void setOperatorChooser(OperatorChooser chooser) { chooserRecord() = std::move(chooser); }

const BlockType* chooseOperator(Node* block, QPoint global, QWidget* parent) {
    if (chooserRecord()) return chooserRecord()(block, global);
    QMenu menu(parent);
    std::vector<const BlockType*> entries = booleanGroupEntries();
    for (const BlockType* t : entries) {
        QAction* a = menu.addAction(QString::fromLatin1(t->name));
        // Points into the catalogue table, not the local vector, and must be read back as void* as
        // well.
        a->setData(QVariant::fromValue(static_cast<void*>(const_cast<BlockType*>(t))));
    }
    QAction* chosen = menu.exec(global);
    if (!chosen) return nullptr;
    return static_cast<const BlockType*>(chosen->data().value<void*>());
}

bool switchOperator(Node* block, const BlockType* type) {
    std::vector<const BlockType*> entries = booleanGroupEntries();
    bool inGroup = std::find(entries.begin(), entries.end(), type) != entries.end();
    if (!block || !type || !inGroup || type->inputCount == 1) {
        host().beep();
        return false;
    }
    // Entry and kind are written together so that they cannot disagree.
    block->blockType = type;
    block->kind = static_cast<std::uint8_t>(type->kind);
    host().invalidateBlock(block);
    return true;
}

}  // namespace dvx::ui
