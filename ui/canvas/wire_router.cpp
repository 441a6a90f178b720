#include "ui/canvas/wire_router.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <queue>
#include <tuple>

#include "model/extensions.h"
#include "model/node.h"

namespace dvx::ui {

// ---------------------------------------------------------------- buckets

// Rectangles (block rectangles or wire segments) in square buckets.
class BlockIndex {
public:
    static constexpr int kCell = 64;
    void add(const QRect& r, int id) {
        forCells(r, [&](std::int64_t key) { cells_[key].push_back(id); });
        rects_.push_back(r);
    }
    // Ids of the rectangles whose bucket meets `r` (each once, ascending).
    std::vector<int> near(const QRect& r) const {
        std::vector<int> out;
        forCells(r, [&](std::int64_t key) {
            auto it = cells_.find(key);
            if (it != cells_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
        });
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
    const QRect& rect(int id) const { return rects_[static_cast<std::size_t>(id)]; }
    // The connector whose approach a rectangle keeps free (null: a block).
    const dvx::Wart* owner(int id) const { return owners_[static_cast<std::size_t>(id)]; }
    int add(const QRect& r, const dvx::Wart* owner) {
        const int id = static_cast<int>(rects_.size());
        add(r, id);
        owners_.resize(rects_.size(), nullptr);
        owners_.back() = owner;
        return id;
    }

private:
    static int cellOf(int v) { return v >= 0 ? v / kCell : -((-v + kCell - 1) / kCell); }
    template <typename Fn>
    static void forCells(const QRect& r, Fn fn) {
        const int x0 = cellOf(r.left()), x1 = cellOf(r.left() + std::max(0, r.width() - 1));
        const int y0 = cellOf(r.top()), y1 = cellOf(r.top() + std::max(0, r.height() - 1));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                fn((static_cast<std::int64_t>(y) << 32) ^ static_cast<std::uint32_t>(x));
    }
    std::unordered_map<std::int64_t, std::vector<int>> cells_;
    std::vector<QRect> rects_;
    std::vector<const dvx::Wart*> owners_;
};

namespace {

Wart* wartAt(const List& l, int i) { return static_cast<Wart*>(l.items[i]); }

// A wire keeps a couple of pixels off other blocks: one running just along
// a block's edge would seem to enter its connectors.
QRect keptOff(const QRect& block) { return block.adjusted(-2, -2, 2, 2); }

// A horizontal or vertical piece of a route, ends in either order.
struct Segment {
    QPoint a, b;
    bool horizontal() const { return a.y() == b.y(); }
    int lo() const { return horizontal() ? std::min(a.x(), b.x()) : std::min(a.y(), b.y()); }
    int hi() const { return horizontal() ? std::max(a.x(), b.x()) : std::max(a.y(), b.y()); }
    int at() const { return horizontal() ? a.y() : a.x(); }
    QRect box() const { return QRect(a, b).normalized(); }
};

// Block interiors: a route may run along an edge but not inside.
struct Interior {
    int l, t, r, b;  // inside: l < x < r and t < y < b
    explicit Interior(const QRect& q) : l(q.left()), t(q.top()), r(q.left() + q.width() - 1), b(q.top() + q.height() - 1) {}
};

// Length of the part of [lo, hi] that lies strictly inside (a, b) and
// outside every interval of `allowed`.
int coveredLength(int lo, int hi, int a, int b, const std::vector<std::pair<int, int>>& allowed) {
    int s = std::max(lo, a + 1), e = std::min(hi, b - 1);
    if (s > e) return 0;
    std::vector<std::pair<int, int>> cut;
    for (auto [x, y] : allowed) {
        x = std::max(x, s);
        y = std::min(y, e);
        if (x <= y) cut.emplace_back(x, y);
    }
    std::sort(cut.begin(), cut.end());
    int length = 0, from = s;
    for (auto [x, y] : cut) {
        if (x > from) length += x - from;
        from = std::max(from, y + 1);
    }
    if (from <= e) length += e - from + 1;
    return length;
}

// The two connector boxes at a wire's ends: the route runs into them.
struct Ends {
    QRect boxes[2];
    std::vector<std::pair<int, int>> allowedAlong(const Segment& s) const {
        std::vector<std::pair<int, int>> out;
        for (const QRect& q : boxes) {
            if (q.isNull()) continue;
            if (s.horizontal() && s.at() >= q.top() && s.at() <= q.bottom()) out.emplace_back(q.left(), q.right());
            if (!s.horizontal() && s.at() >= q.left() && s.at() <= q.right()) out.emplace_back(q.top(), q.bottom());
        }
        return out;
    }
};

bool segmentUnderBlock(const Segment& s, const QRect& block, const Ends& ends) {
    const Interior in(block);
    if (s.horizontal()) {
        if (!(s.at() > in.t && s.at() < in.b)) return false;
        return coveredLength(s.lo(), s.hi(), in.l, in.r, ends.allowedAlong(s)) > 0;
    }
    if (!(s.at() > in.l && s.at() < in.r)) return false;
    return coveredLength(s.lo(), s.hi(), in.t, in.b, ends.allowedAlong(s)) > 0;
}

std::vector<Segment> segmentsOf(const std::vector<QPoint>& pts) {
    std::vector<Segment> out;
    for (std::size_t i = 1; i < pts.size(); ++i)
        if (pts[i] != pts[i - 1]) out.push_back({pts[i - 1], pts[i]});
    return out;
}

// Wires already routed, by segment, with the output each comes from.
struct RoutedWires {
    BlockIndex index;
    std::vector<Segment> segments;
    std::vector<const Wart*> sources;
    void add(const std::vector<QPoint>& pts, const Wart* source) {
        for (const Segment& s : segmentsOf(pts)) {
            if (s.a.x() != s.b.x() && s.a.y() != s.b.y()) continue;  // slanted: straight wires only
            index.add(s.box().adjusted(-1, -1, 1, 1), static_cast<int>(segments.size()));
            segments.push_back(s);
            sources.push_back(source);
        }
    }
};

// Two parallel segments within a pixel of each other sharing more than a
// couple of pixels of their length run along each other.
bool runsAlong(const Segment& s, const Segment& o) {
    if (s.horizontal() != o.horizontal()) return false;
    if (s.a.x() != s.b.x() && s.a.y() != s.b.y()) return false;
    if (std::abs(s.at() - o.at()) > 1) return false;
    return std::min(s.hi(), o.hi()) - std::max(s.lo(), o.lo()) > 2;
}

// ---------------------------------------------------------------- search

struct RouteRequest {
    QPoint s, d;       // tips of the output and the input
    bool fo, fi;       // rotated ends (the output opens left, the input right)
    Ends ends;
    int clearance;     // lanes beside blocks, and the stubs out of the ends
    int bendCost;
};

struct Lanes {
    std::vector<int> xs, ys;
    int nx() const { return static_cast<int>(xs.size()); }
    int ny() const { return static_cast<int>(ys.size()); }
};

int indexOf(const std::vector<int>& v, int value) {
    return static_cast<int>(std::lower_bound(v.begin(), v.end(), value) - v.begin());
}

// An orthogonal route from the output's stub to the input's stub inside
// `window` around `obstacles`, with `along` the segments of other wires
// (a high cost). Empty when there is none.
// `obstacles` are blocks (with lanes beside them) followed by connector
// approaches (kept free, no lanes of their own) from `firstApproach` on.
std::vector<QPoint> searchRoute(const RouteRequest& q, const QRect& window, const std::vector<QRect>& obstacles,
                                std::size_t firstApproach, const std::vector<Segment>& along,
                                std::size_t largestGrid) {
    const int c = q.clearance;
    const QPoint start(q.s.x() + (q.fo ? -c : c), q.s.y());
    const QPoint goal(q.d.x() + (q.fi ? c : -c), q.d.y());
    Lanes lanes;
    lanes.xs = {start.x(), goal.x(), window.left(), window.right()};
    lanes.ys = {start.y(), goal.y(), window.top(), window.bottom()};
    for (std::size_t o = 0; o < firstApproach && o < obstacles.size(); ++o) {
        const QRect& r = obstacles[o];
        const int l = r.left(), rt = r.left() + r.width() - 1, t = r.top(), b = r.top() + r.height() - 1;
        for (int k : {1, 2, 3}) {
            lanes.xs.push_back(l - k * c);
            lanes.xs.push_back(rt + k * c);
            lanes.ys.push_back(t - k * c);
            lanes.ys.push_back(b + k * c);
        }
    }
    auto tidy = [](std::vector<int>& v, int lo, int hi) {
        v.erase(std::remove_if(v.begin(), v.end(), [&](int x) { return x < lo || x > hi; }), v.end());
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    tidy(lanes.xs, window.left(), window.right());
    tidy(lanes.ys, window.top(), window.bottom());
    const int nx = lanes.nx(), ny = lanes.ny();
    if (nx < 2 || ny < 2) return {};
    // A crowded stretch of diagram keeps the plain route rather than take
    // long over a search.
    if (static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) > largestGrid) return {};
    const std::size_t nodes = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    std::vector<char> nodeBlocked(nodes, 0), hBlocked(nodes, 0), vBlocked(nodes, 0);
    std::vector<int> hAlong(nodes, 0), vAlong(nodes, 0);
    auto node = [nx](int i, int j) { return static_cast<std::size_t>(j) * nx + i; };
    // hBlocked[node(i, j)]: the edge from (i, j) to (i + 1, j); vBlocked to (i, j + 1).
    for (const QRect& r : obstacles) {
        const Interior in(r);
        const int j0 = indexOf(lanes.ys, in.t + 1), j1 = indexOf(lanes.ys, in.b) - 1;
        const int i0 = indexOf(lanes.xs, in.l + 1), i1 = indexOf(lanes.xs, in.r) - 1;
        for (int j = j0; j <= j1; ++j) {
            for (int i = std::max(0, i0 - 1); i <= std::min(nx - 2, i1); ++i) hBlocked[node(i, j)] = 1;
            for (int i = i0; i <= i1; ++i) nodeBlocked[node(i, j)] = 1;
        }
        for (int i = i0; i <= i1; ++i)
            for (int j = std::max(0, j0 - 1); j <= std::min(ny - 2, j1); ++j) vBlocked[node(i, j)] = 1;
    }
    for (const Segment& s : along) {
        if (s.horizontal()) {
            for (int j = indexOf(lanes.ys, s.at() - 1); j < ny && lanes.ys[j] <= s.at() + 1; ++j)
                for (int i = std::max(0, indexOf(lanes.xs, s.lo()) - 1); i < nx - 1 && lanes.xs[i] < s.hi(); ++i)
                    if (lanes.xs[i + 1] > s.lo()) hAlong[node(i, j)] = 1;
        } else {
            for (int i = indexOf(lanes.xs, s.at() - 1); i < nx && lanes.xs[i] <= s.at() + 1; ++i)
                for (int j = std::max(0, indexOf(lanes.ys, s.lo()) - 1); j < ny - 1 && lanes.ys[j] < s.hi(); ++j)
                    if (lanes.ys[j + 1] > s.lo()) vAlong[node(i, j)] = 1;
        }
    }
    const int si = indexOf(lanes.xs, start.x()), sj = indexOf(lanes.ys, start.y());
    const int gi = indexOf(lanes.xs, goal.x()), gj = indexOf(lanes.ys, goal.y());
    if (nodeBlocked[node(si, sj)] || nodeBlocked[node(gi, gj)]) return {};
    // Directions: 0 +x, 1 -x, 2 +y, 3 -y. The route leaves the output and
    // enters the input horizontally.
    const int startDir = q.fo ? 1 : 0;
    const int goalDir = q.fi ? 1 : 0;
    const long long alongCost = 40;
    const long long kInf = std::numeric_limits<long long>::max();
    std::vector<long long> best(nodes * 4, kInf);
    std::vector<int> from(nodes * 4, -1);
    using Item = std::tuple<long long, long long, int, long long>;  // f, order, state, g
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    long long order = 0;
    auto h = [&](int i, int j) {
        return static_cast<long long>(std::abs(lanes.xs[i] - goal.x()) + std::abs(lanes.ys[j] - goal.y()));
    };
    const int s0 = static_cast<int>(node(si, sj) * 4 + startDir);
    best[s0] = 0;
    open.emplace(h(si, sj), order++, s0, 0);
    int reached = -1;
    while (!open.empty()) {
        const auto [f, ord, state, g] = open.top();
        open.pop();
        (void)f;
        (void)ord;
        if (g > best[state]) continue;
        const int n = state / 4, dir = state % 4;
        const int i = n % nx, j = n / nx;
        if (i == gi && j == gj && dir == goalDir) {
            reached = state;
            break;
        }
        for (int nd = 0; nd < 4; ++nd) {
            if ((nd ^ 1) == dir && (dir / 2 == nd / 2)) continue;  // no turning back
            int ni = i, nj = j;
            bool blocked = false;
            long long len = 0;
            bool alongOther = false;
            if (nd == 0) {
                if (i + 1 >= nx) continue;
                ni = i + 1;
                blocked = hBlocked[node(i, j)];
                alongOther = hAlong[node(i, j)];
                len = lanes.xs[ni] - lanes.xs[i];
            } else if (nd == 1) {
                if (i == 0) continue;
                ni = i - 1;
                blocked = hBlocked[node(ni, j)];
                alongOther = hAlong[node(ni, j)];
                len = lanes.xs[i] - lanes.xs[ni];
            } else if (nd == 2) {
                if (j + 1 >= ny) continue;
                nj = j + 1;
                blocked = vBlocked[node(i, j)];
                alongOther = vAlong[node(i, j)];
                len = lanes.ys[nj] - lanes.ys[j];
            } else {
                if (j == 0) continue;
                nj = j - 1;
                blocked = vBlocked[node(i, nj)];
                alongOther = vAlong[node(i, nj)];
                len = lanes.ys[j] - lanes.ys[nj];
            }
            if (blocked || nodeBlocked[node(ni, nj)]) continue;
            long long cost = g + len + (nd != dir ? q.bendCost : 0) + (alongOther ? alongCost * len + 2000 : 0);
            // Arriving at the goal facing away from the input costs a bend.
            const int ns = static_cast<int>(node(ni, nj) * 4 + nd);
            if (cost < best[ns]) {
                best[ns] = cost;
                from[ns] = state;
                open.emplace(cost + h(ni, nj), order++, ns, cost);
            }
        }
        // At the goal in another direction: turn toward the input there.
        if (i == gi && j == gj && dir / 2 == 1) {
            const int ns = static_cast<int>(node(i, j) * 4 + goalDir);
            const long long cost = g + q.bendCost;
            if (cost < best[ns]) {
                best[ns] = cost;
                from[ns] = state;
                open.emplace(cost, order++, ns, cost);
            }
        }
    }
    if (reached < 0) return {};
    std::vector<QPoint> path;
    for (int st = reached; st >= 0; st = from[st]) {
        const int n = st / 4;
        const QPoint p(lanes.xs[n % nx], lanes.ys[n / nx]);
        if (path.empty() || path.back() != p) path.push_back(p);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// Drops points that lie on a straight line between their neighbours.
std::vector<QPoint> simplified(const std::vector<QPoint>& pts) {
    std::vector<QPoint> out;
    for (const QPoint& p : pts) {
        if (!out.empty() && out.back() == p) continue;
        while (out.size() >= 2) {
            const QPoint a = out[out.size() - 2], b = out.back();
            const bool collinear = (a.x() == b.x() && b.x() == p.x()) || (a.y() == b.y() && b.y() == p.y());
            if (!collinear) break;
            out.pop_back();
        }
        out.push_back(p);
    }
    return out;
}

// ---------------------------------------------------------------- one wire

struct WireEnds {
    const Wart* out = nullptr;
    const Wart* in = nullptr;
    QPoint s, d;
    bool fo = false, fi = false;
    std::vector<QPoint> plain;
};

bool wireEnds(const Wart* input, const CanvasMetrics& m, const LevelFrame& frame, bool straight, WireEnds& w) {
    w.in = input;
    w.out = input ? input->source : nullptr;
    if (!w.out) return false;
    w.plain = plainWireRoute(input, m, frame, straight);
    if (w.plain.size() < 2) return false;
    w.s = connectorTip(w.out, m, frame);
    w.d = connectorTip(input, m, frame);
    w.fo = connectorRotated(w.out);
    w.fi = connectorRotated(input);
    return true;
}

struct Context {
    const CanvasMetrics& m;
    const LevelFrame& frame;
    const BlockIndex& blocks;
    const RoutedWires* wires = nullptr;  // null: other wires are not looked at
    const std::vector<QRect>* moving = nullptr;  // blocks outside the index
    std::size_t largestGrid = 40000;             // lanes crossings a search may take
    std::size_t mostBlocks = 60;                 // blocks near the wire a search may go around
    int windows = 3;                             // search windows tried, each three times the last
};

// Rectangles a wire from `out` to `in` keeps out of: blocks and the
// approaches of connectors other than its own.
bool obstacleFor(const BlockIndex& blocks, int id, const Wart* out, const Wart* in) {
    const Wart* o = blocks.owner(id);
    return !o || (o != out && o != in);
}

bool crossesBlocks(const std::vector<QPoint>& pts, const Ends& ends, const Context& cx, const Wart* out,
                   const Wart* in) {
    for (const Segment& s : segmentsOf(pts)) {
        for (int id : cx.blocks.near(s.box()))
            if (obstacleFor(cx.blocks, id, out, in) && segmentUnderBlock(s, cx.blocks.rect(id), ends)) return true;
        if (cx.moving)
            for (const QRect& r : *cx.moving)
                if (segmentUnderBlock(s, keptOff(r), ends)) return true;
    }
    return false;
}

bool alongOtherWires(const std::vector<QPoint>& pts, const Wart* source, const RoutedWires* wires) {
    if (!wires) return false;
    for (const Segment& s : segmentsOf(pts))
        for (int id : wires->index.near(s.box().adjusted(-1, -1, 1, 1)))
            if (wires->sources[static_cast<std::size_t>(id)] != source && runsAlong(s, wires->segments[static_cast<std::size_t>(id)]))
                return true;
    return false;
}

std::vector<QPoint> routeOne(const WireEnds& w, const Context& cx) {
    Ends ends;
    ends.boxes[0] = connectorBox(w.out, cx.m, cx.frame).adjusted(-3, -3, 3, 3);
    ends.boxes[1] = connectorBox(w.in, cx.m, cx.frame).adjusted(-3, -3, 3, 3);
    const bool plainCrosses = crossesBlocks(w.plain, ends, cx, w.out, w.in);
    if (!plainCrosses && !alongOtherWires(w.plain, w.out, cx.wires)) return w.plain;
    // A forward Z whose jog meets another wire's: the jog moved aside, a few
    // pixels at a time, while it stays between the two ends.
    const std::vector<QPoint>& z = w.plain;
    if (z.size() == 5 && z[1].x() == z[2].x() && z[1].y() == z[0].y() && z[2].y() == z[3].y()) {
        const int lo = std::min(z[0].x(), z[4].x()) + 4, hi = std::max(z[0].x(), z[4].x()) - 4;
        for (int step = 1; step <= 12; ++step)
            for (int sign : {1, -1}) {
                const int x = z[1].x() + sign * 3 * step;
                if (x < lo || x > hi) continue;
                std::vector<QPoint> moved = z;
                moved[1].setX(x);
                moved[2].setX(x);
                if (!crossesBlocks(moved, ends, cx, w.out, w.in) && !alongOtherWires(moved, w.out, cx.wires))
                    return moved;
            }
    }
    RouteRequest q{w.s, w.d, w.fo, w.fi, ends, std::max(4, cx.m.charWidth / 2 + 2), 2 * cx.m.charWidth + 4};
    const int c = q.clearance;
    const QPoint start(w.s.x() + (w.fo ? -c : c), w.s.y());
    const QPoint goal(w.d.x() + (w.fi ? c : -c), w.d.y());
    const QPoint first(w.fo ? w.s.x() + 1 : w.s.x() - 1, w.s.y());
    const QPoint last(w.fi ? w.d.x() - 2 : w.d.x() + 2, w.d.y());
    int margin = 4 * cx.m.charHeight;
    for (int attempt = 0; attempt < cx.windows; ++attempt, margin *= 3) {
        const QRect window = QRect(start, goal).normalized().adjusted(-margin, -margin, margin, margin);
        std::vector<QRect> obstacles, approaches;
        const std::vector<int> near = cx.blocks.near(window);
        for (int id : near) {
            if (!obstacleFor(cx.blocks, id, w.out, w.in)) continue;
            (cx.blocks.owner(id) ? approaches : obstacles).push_back(cx.blocks.rect(id));
        }
        if (cx.moving)
            for (const QRect& r : *cx.moving)
                if (r.intersects(window)) obstacles.push_back(keptOff(r));
        // Too crowded to search at this size, and larger only more so.
        if (obstacles.size() > cx.mostBlocks) break;
        const std::size_t firstApproach = obstacles.size();
        obstacles.insert(obstacles.end(), approaches.begin(), approaches.end());
        std::vector<Segment> along;
        if (cx.wires)
            for (int id : cx.wires->index.near(window))
                if (cx.wires->sources[static_cast<std::size_t>(id)] != w.out)
                    along.push_back(cx.wires->segments[static_cast<std::size_t>(id)]);
        std::vector<QPoint> path = searchRoute(q, window, obstacles, firstApproach, along, cx.largestGrid);
        if (path.empty()) continue;
        std::vector<QPoint> pts{first};
        pts.insert(pts.end(), path.begin(), path.end());
        pts.push_back(last);
        pts = simplified(pts);
        if (crossesBlocks(pts, ends, cx, w.out, w.in)) continue;
        return pts;
    }
    return w.plain;
}

// The stretch in front of a connector where its wire arrives or leaves:
// other wires keep out of it.
QRect approachOf(const Wart* w, const CanvasMetrics& m, const LevelFrame& frame) {
    const QPoint t = connectorTip(w, m, frame);
    const int reach = std::max(4, m.charWidth / 2 + 2) + 3;
    const bool opensLeft = actsAsInput(w) != connectorRotated(w);
    return opensLeft ? QRect(QPoint(t.x() - reach, t.y() - 1), QPoint(t.x() + 1, t.y() + 1))
                     : QRect(QPoint(t.x() - 1, t.y() - 1), QPoint(t.x() + reach, t.y() + 1));
}

void indexLevel(const Node* level, BlockIndex& index, const CanvasMetrics& m, const LevelFrame& frame,
                const Node* moving = nullptr, bool selectedMove = false) {
    const List* members = level ? compoundMembers(level) : nullptr;
    for (int i = 0; members && i < members->curSize; ++i) {
        const Node* b = static_cast<const Node*>(members->items[i]);
        if (!b || b == moving || (selectedMove && (b->flags & kNodeSelected))) continue;
        index.add(keptOff(blockRect(b)), nullptr);
        if (b->control) index.add(approachOf(b->control, m, frame), b->control);
        for (int j = 0; j < b->inputs.curSize; ++j) index.add(approachOf(wartAt(b->inputs, j), m, frame), wartAt(b->inputs, j));
        for (int j = 0; j < b->outputs.curSize; ++j)
            index.add(approachOf(wartAt(b->outputs, j), m, frame), wartAt(b->outputs, j));
    }
}

}  // namespace

// ---------------------------------------------------------------- the kept layout

const std::vector<QPoint>* WireLayout::find(const Wart* input) const {
    if (plain) {
        plainScratch_ = plainWireRoute(input, metrics, frame, straight);
        return plainScratch_.size() < 2 ? nullptr : &plainScratch_;
    }
    auto it = routes.find(input);
    return it == routes.end() ? nullptr : &it->second;
}

bool WireLayout::mayMeet(const Wart* input, const QRect& area) const {
    if (!plain || area.isEmpty()) return true;
    const Wart* out = input ? input->source : nullptr;
    if (!out) return false;
    // A plain route stays within its ends' box widened by its jogs
    // (3 x dpiStep per port of the output's side) and the clearance.
    const QPoint s = connectorTip(out, metrics, frame), d = connectorTip(input, metrics, frame);
    const int ports = std::max(out->owner->inputs.curSize, out->owner->outputs.curSize) + 1;
    const int reach = 3 * metrics.dpiStep() * ports + 2 * metrics.charWidth + 8;
    return QRect(s, d).normalized().adjusted(-reach, -reach, reach, reach).intersects(area);
}

namespace {

// The wires of a level: its connected inputs and control connectors.
int wireCount(const Node* level) {
    const List* members = level ? compoundMembers(level) : nullptr;
    int n = 0;
    for (int i = 0; members && i < members->curSize; ++i) {
        const Node* b = static_cast<const Node*>(members->items[i]);
        if (!b) continue;
        if (b->control && b->control->source) ++n;
        for (int j = 0; j < b->inputs.curSize; ++j) n += wartAt(b->inputs, j)->source ? 1 : 0;
    }
    return n;
}

// The layouts kept: the screen's, and those of printing and picture copies
// (another canvas size), most recent first.
struct KeptLayout {
    std::uint64_t signature = 0;
    QPoint origin;   // the level's first block when routed: scrolling moves every route alike
    WireLayout layout;
};
struct RouterState {
    std::vector<KeptLayout> kept;
};
constexpr std::size_t kKeptLayouts = 3;

RouterState& routerState() {
    static RouterState s;
    return s;
}

struct Hasher {
    std::uint64_t h = 1469598103934665603ull;
    void add(std::uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    }
    void add(const void* p) { add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))); }
};

// Where the level's routes are measured from: its first block, so that a
// scroll (which moves every block alike) keeps the routes; an opened
// compound's own connectors stay on the canvas edges, so there the canvas
// corner.
QPoint originOf(const Node* level) {
    const List* members = level ? compoundMembers(level) : nullptr;
    if (!members || members->curSize == 0 || (level->flags & kNodeExploded)) return QPoint(0, 0);
    const Node* first = static_cast<const Node*>(members->items[0]);
    return first ? QPoint(first->rect.left, first->rect.top) : QPoint(0, 0);
}

// Everything a route depends on, positions taken from `origin`.
std::uint64_t signatureOf(const Node* level, const CanvasMetrics& m, const LevelFrame& frame, bool straight,
                          QPoint origin) {
    Hasher hs;
    hs.add(level);
    hs.add(static_cast<std::uint64_t>(m.charWidth) << 32 | static_cast<std::uint32_t>(m.charHeight));
    hs.add(static_cast<std::uint64_t>(m.dpiX));
    // The canvas size places only an opened compound's own connectors.
    if (level && (level->flags & kNodeExploded))
        hs.add(static_cast<std::uint64_t>(frame.client.width()) << 32 | static_cast<std::uint32_t>(frame.client.height()));
    hs.add(static_cast<std::uint64_t>(frame.snap) << 1 | static_cast<std::uint64_t>(straight));
    auto node = [&](const Node* b) {
        hs.add(b);
        const int ox = b == level ? 0 : origin.x(), oy = b == level ? 0 : origin.y();
        hs.add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(b->rect.left - ox)) << 32 |
               static_cast<std::uint32_t>(b->rect.top - oy));
        hs.add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(b->rect.right - ox)) << 32 |
               static_cast<std::uint32_t>(b->rect.bottom - oy));
        hs.add(static_cast<std::uint64_t>(b->flags & (kNodeRotated | kNodeExploded | kNodeMember)) << 40 |
               static_cast<std::uint64_t>(b->inputs.curSize) << 20 | static_cast<std::uint64_t>(b->outputs.curSize));
        hs.add(b->control);
        if (b->control) hs.add(b->control->source);
        for (int j = 0; j < b->inputs.curSize; ++j) {
            const Wart* w = wartAt(b->inputs, j);
            hs.add(w);
            hs.add(w->source);
            hs.add(static_cast<std::uint64_t>(w->flags & kWartFlipped));
        }
        for (int j = 0; j < b->outputs.curSize; ++j) hs.add(static_cast<std::uint64_t>(wartAt(b->outputs, j)->flags & kWartFlipped));
    };
    const List* members = level ? compoundMembers(level) : nullptr;
    for (int i = 0; members && i < members->curSize; ++i)
        if (const Node* b = static_cast<const Node*>(members->items[i])) node(b);
    if (level && (level->flags & kNodeExploded)) {
        node(level);
        for (int j = 0; j < level->outputs.curSize; ++j) hs.add(wartAt(level->outputs, j)->source);
    }
    return hs.h;
}

}  // namespace

LevelBlocks::LevelBlocks(const Node* level, const CanvasMetrics& m, const LevelFrame& frame, const Node* moving,
                         bool selectedMove)
    : index(new BlockIndex) {
    indexLevel(level, *index, m, frame, moving, selectedMove);
}
LevelBlocks::~LevelBlocks() { delete index; }

const WireLayout& levelWireLayout(const Node* level, const CanvasMetrics& m, const LevelFrame& frame,
                                  bool straight) {
    RouterState& rs = routerState();
    const QPoint origin = originOf(level);
    const std::uint64_t sig = signatureOf(level, m, frame, straight, origin);
    for (std::size_t i = 0; i < rs.kept.size(); ++i)
        if (rs.kept[i].signature == sig) {
            if (i) std::rotate(rs.kept.begin(), rs.kept.begin() + static_cast<long>(i), rs.kept.begin() + static_cast<long>(i) + 1);
            KeptLayout& k = rs.kept.front();
            if (k.origin != origin) {
                const QPoint by = origin - k.origin;
                for (auto& [in, pts] : k.layout.routes)
                    for (QPoint& q : pts) q += by;
                k.origin = origin;
            }
            return k.layout;
        }
    if (rs.kept.size() >= kKeptLayouts) rs.kept.pop_back();
    rs.kept.insert(rs.kept.begin(), KeptLayout{sig, origin, {}});
    KeptLayout& st = rs.kept.front();
    const List* members = level ? compoundMembers(level) : nullptr;
    if (!members) return st.layout;
    if (wireCount(level) > kMostRoutedWires) {
        st.layout.plain = true;
        st.layout.metrics = m;
        st.layout.frame = frame;
        st.layout.straight = straight;
        return st.layout;
    }
    BlockIndex blocks;
    indexLevel(level, blocks, m, frame);
    RoutedWires wires;
    Context cx{m, frame, blocks, straight ? nullptr : &wires};
    auto route = [&](const Wart* in) {
        WireEnds w;
        if (!wireEnds(in, m, frame, straight, w)) return;
        std::vector<QPoint> pts = straight ? w.plain : routeOne(w, cx);
        if (!straight) wires.add(pts, w.out);
        st.layout.routes.emplace(in, std::move(pts));
    };
    for (int i = 0; i < members->curSize; ++i) {
        const Node* b = static_cast<const Node*>(members->items[i]);
        if (!b) continue;
        if (b->control && b->control->source) route(b->control);
        for (int j = 0; j < b->inputs.curSize; ++j)
            if (wartAt(b->inputs, j)->source) route(wartAt(b->inputs, j));
    }
    if (level->flags & kNodeExploded)
        for (int j = 0; j < level->outputs.curSize; ++j)
            if (wartAt(level->outputs, j)->source) route(wartAt(level->outputs, j));
    return st.layout;
}

std::vector<QPoint> routeAroundBlocks(const Wart* input, const CanvasMetrics& m, const LevelFrame& frame,
                                      bool straight, const LevelBlocks& blocks, const std::vector<QRect>& moving) {
    WireEnds w;
    if (!wireEnds(input, m, frame, straight, w)) return {};
    if (straight) return w.plain;
    // At every step of a drag: smaller searches only.
    Context cx{m, frame, *blocks.index, nullptr, &moving, 8000, 20, 1};
    return routeOne(w, cx);
}

std::vector<QPoint> routeAroundBlocks(const Wart* input, const CanvasMetrics& m, const LevelFrame& frame,
                                      bool straight) {
    LevelBlocks blocks(frame.level, m, frame);
    return routeAroundBlocks(input, m, frame, straight, blocks, {});
}

void resetWireRouter() { routerState() = RouterState{}; }

std::vector<QPoint> wireRoute(const Wart* input, const CanvasMetrics& m, const LevelFrame& frame, bool straight) {
    if (!frame.level) return plainWireRoute(input, m, frame, straight);
    const std::vector<QPoint>* r = levelWireLayout(frame.level, m, frame, straight).find(input);
    return r ? *r : std::vector<QPoint>{};
}

}  // namespace dvx::ui
