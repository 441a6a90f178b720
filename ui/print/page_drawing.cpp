/*
 * Lists the pages of a print and paints a level or a single display by changing the model itself
 * for the length of a page. drawLevelOnSurface opens the level, closes the other compounds, gives
 * its blocks scaled rectangles and calls paintLevel; two guard objects then put marks and
 * rectangles back, also after an abort. Displays inside a level are drawn by drawDisplayOnSurface,
 * through the face painter registered beforehand. Code that runs during a page therefore sees the
 * page's rectangles and marks, not the canvas's.
 */
#include "ui/print/page_drawing.h"

#include <QFontMetrics>
#include <algorithm>
#include <type_traits>

#include "blocks/meter_record.h"
#include "blocks/plot_record.h"
#include "files/diagram_font.h"
#include "model/catalogue/block_type.h"
#include "model/extensions.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/shell_state.h"
#include "model/tree.h"
#include "model/util/messages.h"
#include "ui/canvas/block_face.h"
#include "ui/canvas/canvas_geometry.h"
#include "ui/canvas/paint_level.h"
#include "ui/displays/display_style.h"
#include "ui/displays/meter_widget.h"
#include "ui/displays/plot_painter.h"
#include "ui/displays/strip_chart_widget.h"
#include "ui/print/diagram_extent.h"

namespace dvx::ui {
namespace {

Node* memberAt(const List& l, int i) { return static_cast<Node*>(l.items[i]); }

bool isCompoundWithInside(const Node* b) { return b && b->kind == kKindCompound && compoundMembers(b); }

bool isDisplay(const Node* b) { return b && (b->kind == kKindPlot || b->kind == kKindMeter); }

// Post-order: the inner compounds of `c` (recursively), then `c`.
void collectCompounds(Node* c, std::vector<PrintPage>& pages) {
    if (const List* members = compoundMembers(c)) {
        for (int i = 0; i < members->curSize; ++i) {
            Node* b = memberAt(*members, i);
            if (isCompoundWithInside(b)) collectCompounds(b, pages);
        }
    }
    // A root holding A, with B inside A, gives the pages B, A, root.
    pages.push_back({c, false});
}

// A rotated compound's connectors change sides between inside and outside.
void flipConnectors(Node* c) {
    List* sides[2] = {&c->inputs, &c->outputs};
    // Flipping is its own inverse: a second call restores the flags, which the guard below relies
    // on.
    for (List* side : sides)
        for (int i = 0; i < side->curSize; ++i) static_cast<Wart*>(side->items[i])->flags ^= kWartFlipped;
    if (c->control) c->control->flags ^= kWartFlipped;
}

// For the length of one page: `level` is the one opened compound, every
// compound opened on the canvas is closed. The destructor puts every
// mark back.
class DrawnAsOpened {
public:
    explicit DrawnAsOpened(Node* level) {
        // Only the marks of the nodes change; the stack of opened compounds itself stays as it is.
        const List& stack = treeState().openStack;
        for (int i = 0; i < stack.curSize; ++i) {
            Node* c = memberAt(stack, i);
            if (c != level && (c->flags & kNodeExploded)) toggle(c);
        }
        if (level && level != rootCompound() && level->kind == kKindCompound && !(level->flags & kNodeExploded))
            toggle(level);
    }
    ~DrawnAsOpened() {
        // The marks are flipped here directly and not through toggle(), which would append to the
        // list being walked.
        for (auto it = toggled_.rbegin(); it != toggled_.rend(); ++it) {
            (*it)->flags ^= kNodeExploded;
            if ((*it)->flags & kNodeRotated) flipConnectors(*it);
        }
    }
    DrawnAsOpened(const DrawnAsOpened&) = delete;
    DrawnAsOpened& operator=(const DrawnAsOpened&) = delete;

private:
    void toggle(Node* c) {
        c->flags ^= kNodeExploded;
        if (c->flags & kNodeRotated) flipConnectors(c);
        toggled_.push_back(c);
    }
    std::vector<Node*> toggled_;
};

// Every block's screen rectangle, given back when the page is done.
class SavedRectangles {
public:
    // Call this before the block's rectangle is changed, and once per block: a second entry would
    // hold the changed rectangle and, restored later, would win.
    void save(Node* b) { saved_.push_back({b, b->rect}); }
    ~SavedRectangles() {
        for (const auto& [b, r] : saved_) b->rect = r;
    }

private:
    std::vector<std::pair<Node*, BlockRect>> saved_;
};

bool keepsScaledSize(const Node* b) {
    return b->kind == kKindPlot || b->kind == kKindStripChart || b->kind == kKindMeter ||
           b->kind == kKindComment;
}

// The canvas point a cropped page starts at: the extent's corner less
// the margin, with Snap to Grid down to whole grid cells.
QPoint cropOrigin(const Node* level, const SurfaceSetup& s) {
    // The zero point makes the shift in scaledRect do nothing.
    if (!s.scaled || !s.cropped) return QPoint();
    PaintOptions o = s.paint;
    // The blocks still have their screen rectangles here, so the extent is measured with the
    // screen's metrics and not the surface's.
    o.metrics = s.screen;
    const QRect crop = croppedRect(level, o, s.canvasClient);
    if (!s.snap) return crop.topLeft();
    const int cw = std::max(1, s.screen.charWidth), hh = std::max(1, s.screen.charHeight / 2);
    // Rounds towards minus infinity: with a cell of 8, 13 gives 8 and -5 gives -8. Plain division
    // would turn -5 into 0 and start the page to the right of the crop's corner.
    auto down = [](int v, int cell) { return v >= 0 ? v / cell * cell : -((-v + cell - 1) / cell) * cell; };
    return QPoint(down(crop.left(), cw), down(crop.top(), hh));
}

QRect scaledRect(QRect r, const SurfaceSetup& s, QSize area, QPoint origin) {
    if (!s.scaled) return r;
    r.translate(-origin);
    if (s.snap) {
        const int cw = std::max(1, s.screen.charWidth), hh = std::max(1, s.screen.charHeight / 2);
        const int scw = s.paint.metrics.charWidth, shh = s.paint.metrics.charHeight / 2;
        // Division comes first, so positions fall on whole cells: with a charWidth of 8 on the
        // screen and 25 on the surface, x = 40 and x = 43 both give 125.
        return QRect(scw * (r.left() / cw), shh * (r.top() / hh), scw * (r.width() / cw), shh * (r.height() / hh));
    }
    // Without a canvas size the area is its own reference, which leaves sizes unchanged.
    const QSize client = s.canvasClient.isEmpty() ? area : s.canvasClient;
    // The product is formed in 64 bits so that large printer areas cannot overflow it. A client
    // 800 wide on an area 4800 wide takes x = 100 to 600.
    auto sx = [&](int v) { return static_cast<int>(static_cast<long long>(v) * area.width() / client.width()); };
    auto sy = [&](int v) { return static_cast<int>(static_cast<long long>(v) * area.height() / client.height()); };
    return QRect(sx(r.left()), sy(r.top()), sx(r.width()), sy(r.height()));
}

DisplayStyle styleFor(const PaintOptions& o, int fontSizeValue) {
    DisplayStyle s;
    s.resources = o.resources;
    s.singleSurface = true;
    // Zero reuses the metrics already measured for the surface; another value keeps the diagram
    // font's face but measures it at that size and the surface's resolution.
    if (fontSizeValue == 0) {
        s.metrics = o.metrics;
        s.font = diagramQFont(o.metrics.dpiY);
    } else {
        const std::string& face = diagramFont().face;
        s.metrics = measureMetricsFor(fontSizeValue, face, o.metrics.dpiX, o.metrics.dpiY);
        s.font = fontFor(fontSizeValue, face, o.metrics.dpiY);
    }
    return s;
}

// Fits drawDisplayOnSurface to the face painter's signature; the omitted font size means displays
// within a level use the diagram font.
void surfaceDisplayFace(QPainter& p, const Node* block, const QRect& body, const PaintOptions& o) {
    drawDisplayOnSurface(p, block, body, o);
}

}  // namespace

std::vector<PrintPage> printPages(Node* given, PrintRange range) {
    std::vector<PrintPage> pages;
    Node* level = currentCompound() ? currentCompound() : rootCompound();
    switch (range) {
    case PrintRange::CurrentLevel:
        // A given block that is neither a display nor a compound with an inside counts as none,
        // and the current level is printed.
        if (isDisplay(given)) pages.push_back({given, true});
        else if (isCompoundWithInside(given)) pages.push_back({given, false});
        else if (level) pages.push_back({level, false});
        break;
    case PrintRange::LevelAndBelow:
        if (isCompoundWithInside(given)) level = given;
        if (level) collectCompounds(level, pages);
        break;
    case PrintRange::All:
        if (rootCompound()) collectCompounds(rootCompound(), pages);
        break;
    }
    return pages;
}

QString pageTitle(const Node* level) {
    // This test comes first, so the top level also gets the window title while it is the current
    // level.
    if (level == currentCompound()) return QString::fromStdString(titleText());
    if (!level || level == rootCompound()) {
        std::string title = kProductName;
        if (!currentFileName().empty()) title += "-" + currentFileName();
        return QString::fromStdString(title);
    }
    QStringList names;
    // Walks outwards and puts each name in front, stopping before the root: B inside A gives
    // "::A.B".
    for (const Node* c = level; c && c != rootCompound(); c = c->parent) names.prepend(blockLabel(c));
    return "::" + names.join('.');
}

PaintOptions surfaceOptions(const PaintOptions& screen, int dpiX, int dpiY) {
    PaintOptions o = screen;
    o.metrics = measureMetrics(dpiX, dpiY);
    o.singleSurface = true;
    o.selectionMarks = false;  // pages and pictures never show the selection
    o.draggedBlock = nullptr;
    o.wiresHidden = false;
    o.hideSelected = false;
    // The canvas's clip means nothing on another surface; drawLevelOnSurface sets one for each
    // page.
    o.clip = QRect();
    // Paper is white whatever the window's background.
    o.resources.windowBackground = Qt::white;
    return o;
}

bool drawLevelOnSurface(QPainter& p, Node* level, const SurfaceSetup& setup, QSize area, const QString& title,
                        const bool* abortFlag) {
    installSurfaceDisplays();
    if (!level) return true;
    const CanvasMetrics& m = setup.paint.metrics;
    const int band = setup.titleBand ? 2 * m.charHeight : 0;
    // With a charHeight of 20 the band is 40 and this gap 5: the title starts 5 pixels down, the
    // level 45.
    const int top = setup.titleBand ? m.charHeight / 4 : 0;
    bool complete = true;
    p.save();
    {
        // Both guards last to the end of this block. The rectangles come back first, then the
        // marks, and the title is drawn after that.
        DrawnAsOpened opened(level);
        SavedRectangles saved;
        // This has to follow the opening, since the extent includes the connectors of an opened
        // level, and precede the loop, which replaces the rectangles it is measured from.
        const QPoint origin = cropOrigin(level, setup);
        const List* members = compoundMembers(level);
        for (int i = 0; members && i < members->curSize; ++i) {
            // An abort skips the painting and the title altogether; the blocks changed so far are
            // still restored.
            if (abortFlag && *abortFlag) {
                complete = false;
                break;
            }
            Node* b = memberAt(*members, i);
            if (!b) continue;
            saved.save(b);
            setBlockRect(b, scaledRect(blockRect(b), setup, area, origin));
            // Sizing needs the scaled rectangle in place and uses the surface's font, so that a
            // block fits its text there. Unscaled blocks keep their screen size.
            if (setup.scaled && !keepsScaledSize(b)) applyBlockSize(b, m);
        }
        if (complete) {
            p.translate(0, top + band);
            PaintOptions o = setup.paint;
            // Everything that lands on the surface is drawn, also what lies
            // beyond the area (in the margins).
            const QTransform toLevel = p.transform().inverted();
            // The clip is in the level's coordinates, so the device's rectangle is mapped back
            // through the painter's transform: a level that starts 45 pixels down, with no other
            // transform, gets a clip from y = -45.
            o.clip = toLevel.mapRect(QRect(QPoint(0, 0), p.device() ? QSize(p.device()->width(), p.device()->height())
                                                                       : area))
                         .united(QRect(QPoint(0, 0), area));
            // Unscaled levels are painted in canvas coordinates, and the caller's rectangle
            // already is in these.
            if (!setup.scaled) o.clip = setup.drawn;
            paintLevel(p, level, o, QRect(QPoint(0, 0), area));
            // Takes back the band but not the gap above it, so the title's rectangle can start at
            // zero.
            p.translate(0, -band);
        }
    }
    if (complete && setup.titleBand && !title.isEmpty()) {
        p.setFont(diagramQFont(m.dpiY));
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, area.width(), m.charHeight), Qt::AlignHCenter | Qt::AlignTop, title);
    }
    p.restore();
    return complete;
}

bool drawDisplayOnSurface(QPainter& p, const Node* block, QRect rect, const PaintOptions& surface,
                          int fontSizeValue) {
    // Refused before the painter or the record is touched, so the caller can go on with both as
    // they were.
    if (!isDisplay(block) || rect.width() < 2 || rect.height() < 2) return false;
    const DisplayStyle style = styleFor(surface, fontSizeValue);
    p.save();
    if (block->kind == kKindMeter) {
        paintMeter(p, block, rect, style);
    } else if (PlotRecord* r = plotRecord(block)) {
        // The drawing notes what it drew in the record (drawn counts, the
        // plot area's edge, a strip chart's layout); the window on the
        // screen keeps its own.
        static_assert(std::is_trivially_copyable_v<PlotRecord>);
        // Copying the struct does not copy what a pointer in it leads to; only the record's own
        // fields are restored.
        const PlotRecord kept = *r;
        if (isStripChart(r)) {
            // A temporary widget that is never shown. Size and style have to be set before the
            // snapshot, and the widget is gone before the record is put back, so its destructor
            // cannot alter the restored values.
            StripChartWidget strip(const_cast<Node*>(block));
            strip.resize(rect.size());
            strip.setDisplayStyle(style);
            const QImage picture = strip.snapshot();
            p.drawImage(rect, picture);
        } else {
            paintPlot(p, block, rect, style);
        }
        *r = kept;
    }
    p.restore();
    return true;
}

void installSurfaceDisplays() { setDisplayFacePainter(&surfaceDisplayFace); }

QSize fittedClient(const Node* level, QSize area, QSize least) {
    int right = least.width(), bottom = least.height();
    if (const List* members = compoundMembers(level)) {
        for (int i = 0; i < members->curSize; ++i) {
            const Node* b = memberAt(*members, i);
            if (!b) continue;
            // Leaves 16 pixels free beyond the outermost block, to the right here and below in the
            // next line.
            right = std::max(right, static_cast<int>(b->rect.right) + 16);
            bottom = std::max(bottom, static_cast<int>(b->rect.bottom) + 16);
        }
    }
    // An empty area has no proportions to match.
    if (area.isEmpty()) return QSize(right, bottom);
    // Widen or heighten to the area's proportions.
    const double aspect = static_cast<double>(area.width()) / area.height();
    // Only one side grows, so no block is cut off. For an area of 200 x 100, contents of 300 x 400
    // give 800 x 400, and 1000 x 400 gives 1000 x 500.
    if (right < bottom * aspect) right = static_cast<int>(bottom * aspect + 0.5);
    else bottom = static_cast<int>(right / aspect + 0.5);
    return QSize(right, bottom);
}

}  // namespace dvx::ui
