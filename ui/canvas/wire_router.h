// Routing wires around blocks. A wire first takes its plain flexWire route
// (canvas_geometry.h); when that route would pass under a block (its own
// blocks included, as feedback wires do) or run along a wire from another
// output, an orthogonal route is searched on a grid of lanes beside the
// blocks near it, with a cost for bends and a large one for running along
// other wires. Routing is deterministic: the wires of a level are routed in
// level order (control connector, then inputs, block by block), each one
// seeing the wires routed before it. The screen, printing and the picture
// copy all draw these routes.
#pragma once

#include <QPoint>
#include <QRect>
#include <unordered_map>
#include <vector>

#include "ui/canvas/canvas_geometry.h"

namespace dvx::ui {

// A level of more wires than this is not routed: every wire takes its
// plain flexWire route, worked out when it is asked for. Routing a million
// blocks would take half a minute and keeping their routes a hundred
// megabytes; plain routes need neither, and are the same on the screen,
// on paper and in a picture.
constexpr int kMostRoutedWires = 50000;

// Routes of every wire drawn in a level, by the input connector each ends
// at (wires that are not drawn are absent).
struct WireLayout {
    std::unordered_map<const dvx::Wart*, std::vector<QPoint>> routes;
    // Plain routes (a level of more than kMostRoutedWires wires): `routes`
    // stays empty and find works the route out with these.
    bool plain = false;
    CanvasMetrics metrics;
    LevelFrame frame;
    bool straight = false;
    // The route ending at `input`, null when that wire is not drawn. A
    // plain route is valid until the next find.
    const std::vector<QPoint>* find(const dvx::Wart* input) const;
    // False when the wire ending at `input` surely lies outside `area`
    // (a cheap test before find, for plain routes; true for routed ones).
    bool mayMeet(const dvx::Wart* input, const QRect& area) const;

private:
    mutable std::vector<QPoint> plainScratch_;
};

// The routes of the level's wires as drawn now. The result is kept until
// something that shapes a route changes (a block's place, size or
// connectors, a connection, the cell, the canvas size, snapping, straight
// wires), so asking again is cheap.
const WireLayout& levelWireLayout(const dvx::Node* level, const CanvasMetrics& m, const LevelFrame& frame,
                                  bool straight);

// One wire routed around the blocks of the level as they are now, without
// regard to other wires (for the wires of blocks being dragged).
std::vector<QPoint> routeAroundBlocks(const dvx::Wart* input, const CanvasMetrics& m, const LevelFrame& frame,
                                      bool straight);

// The blocks of the level in a grid of buckets, for the routes of many
// moving wires at one step of a drag.
class BlockIndex;
struct LevelBlocks {
    // Every block of the level, or those that stay during a drag (not
    // `moving`, and not selected when `selectedMove`).
    LevelBlocks(const dvx::Node* level, const CanvasMetrics& m, const LevelFrame& frame,
                const dvx::Node* moving = nullptr, bool selectedMove = false);
    ~LevelBlocks();
    LevelBlocks(const LevelBlocks&) = delete;
    LevelBlocks& operator=(const LevelBlocks&) = delete;
    BlockIndex* index;
};
// `moving`: the rectangles of the blocks left out of `blocks`, where they are now.
std::vector<QPoint> routeAroundBlocks(const dvx::Wart* input, const CanvasMetrics& m, const LevelFrame& frame,
                                      bool straight, const LevelBlocks& blocks, const std::vector<QRect>& moving);

// Forgets the kept layout (tests).
void resetWireRouter();

}  // namespace dvx::ui
