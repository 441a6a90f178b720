// The operator switch of boolean and comparison blocks: a popup of the
// Boolean group of the Blocks menu changes the block's type in place.
#pragma once

#include <QPoint>
#include <functional>
#include <vector>

#include "model/edits/diagram_edit.h"

class QWidget;

namespace dvx {
struct Node;
struct BlockType;
}  // namespace dvx

namespace dvx::ui {

// The entries of the Blocks menu's Boolean group, in menu order.
std::vector<const dvx::BlockType*> booleanGroupEntries();

// Shows the popup at `global` and returns the entry chosen (null when
// cancelled). A chooser installed for scripted use replaces the popup.
using OperatorChooser = std::function<const dvx::BlockType*(dvx::Node* block, QPoint global)>;
void setOperatorChooser(OperatorChooser chooser);
const dvx::BlockType* chooseOperator(dvx::Node* block, QPoint global, QWidget* parent);

// Changes the block's kind and catalogue entry to `type`. An entry with
// exactly one input by default, or one outside the Boolean group, beeps
// and changes nothing. True when changed.
bool switchOperator(dvx::Node* block, const dvx::BlockType* type);

// The popup's choice as an edit (switchOperator's rule); the canvas sizes
// the block again and ends the step. Allowed during a run, as the popup is.
class OperatorChange : public dvx::DiagramEdit {
public:
    OperatorChange(dvx::Node* block, const dvx::BlockType* type) : block(block), type(type) {
        refusedDuringRun = false;
        record = Record::name;
    }
    const char* name() const override { return "Change Operator"; }
    bool apply() override { return switchOperator(block, type); }
    dvx::Node* const block;
    const dvx::BlockType* const type;
};

}  // namespace dvx::ui
