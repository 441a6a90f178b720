// Helpers shared by the files of the canvas controller.
#pragma once

#include "model/catalogue/block_behavior.h"
#include "model/catalogue/block_type.h"
#include "model/node.h"

namespace dvx::ui {

inline Wart* wartAt(const List& l, int i) { return static_cast<Wart*>(l.items[i]); }
inline Node* memberAt(const List* l, int i) { return static_cast<Node*>(l->items[i]); }

// The child widget of a block's view, as its type's record says.
inline BlockWidget childWidgetOf(const Node* b) { return behaviorOf(b).widget; }
inline bool hasDisplayFrame(const Node* b) { return isDisplayFrame(childWidgetOf(b)); }
// Blocks whose view has a child widget: display frames, comment editors, slider bars.
inline bool hasChildWidget(const Node* b) { return childWidgetOf(b) != BlockWidget::none; }
inline bool hasGesture(const Node* b, BlockGesture g) { return (behaviorOf(b).gestures & g) != 0; }

template <typename Fn>
void forEachConnector(const Node* b, Fn fn) {
    if (b->control) fn(b->control);
    for (int j = 0; j < b->inputs.curSize; ++j) fn(wartAt(b->inputs, j));
    for (int j = 0; j < b->outputs.curSize; ++j) fn(wartAt(b->outputs, j));
}

}  // namespace dvx::ui
