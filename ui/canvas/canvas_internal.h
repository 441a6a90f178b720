// Helpers shared by the files of the canvas controller.
#pragma once

#include "model/catalogue/block_type.h"
#include "model/node.h"

namespace dvx::ui {

inline Wart* wartAt(const List& l, int i) { return static_cast<Wart*>(l.items[i]); }
inline Node* memberAt(const List* l, int i) { return static_cast<Node*>(l->items[i]); }

inline bool isDisplayKind(int kind) { return kind == kKindPlot || kind == kKindStripChart || kind == kKindMeter; }
// Kinds whose view has a child widget: display frames, comment editors, slider bars.
inline bool hasChildWidget(int kind) { return isDisplayKind(kind) || kind == kKindComment || kind == kKindSlider; }

template <typename Fn>
void forEachConnector(const Node* b, Fn fn) {
    if (b->control) fn(b->control);
    for (int j = 0; j < b->inputs.curSize; ++j) fn(wartAt(b->inputs, j));
    for (int j = 0; j < b->outputs.curSize; ++j) fn(wartAt(b->outputs, j));
}

}  // namespace dvx::ui
