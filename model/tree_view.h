// What the block tree asks of the canvas when the level being edited
// changes: block windows exist only for the members of the current level,
// and an opened compound shows its connectors on the canvas edges.
//
// The canvas installs these at start-up; unset hooks do nothing (tests and
// batch runs have no windows).
#pragma once

#include <cstdint>
#include <functional>

namespace dvx {

struct Node;

// Scroll state of one level: horizontal position and range, vertical
// position and range, two spare values (the compound record's layout).
constexpr int kScrollStateSize = 6;

struct LevelViewHooks {
    // Creates the block's window on the canvas.
    std::function<void(Node*)> showBlock;
    // Destroys the block's window.
    std::function<void(Node*)> hideBlock;
    // Creates / destroys the connector windows of an opened compound on the
    // canvas edges.
    std::function<void(Node*)> showCompoundConnectors;
    std::function<void(Node*)> hideCompoundConnectors;
    // The view's scroll state changed (after opening or leaving a level).
    std::function<void(const std::int16_t*)> applyScroll;
};

LevelViewHooks& levelViewHooks();

// Shorthands that call the hooks when they are set.
void showBlockWindow(Node* block);
void hideBlockWindow(Node* block);
// Windows of every member of the current level.
void showCurrentLevel();
void hideCurrentLevel();

}  // namespace dvx
