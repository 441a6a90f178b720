// What the block tree asks of the canvas when the level being edited
// changes: block windows exist only for the members of the current level,
// and an opened compound shows its connectors on the canvas edges. The
// calls go to the installed view (model/util/view.h); the headless view
// shows nothing.
#pragma once

#include <cstdint>

namespace dvx {

struct Node;

// Scroll state of one level: horizontal position and range, vertical
// position and range, two spare values (the compound record's layout).
constexpr int kScrollStateSize = 6;

// Shorthands for the view's block windows.
void showBlockWindow(Node* block);
void hideBlockWindow(Node* block);
// Windows of every member of the current level.
void showCurrentLevel();
void hideCurrentLevel();

}  // namespace dvx
