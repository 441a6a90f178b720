// Offscreen renderings of plots compared with their reference images: a
// time plot with legend, markers and titles, an XY plot, and log axes with
// minor lines; plus what the drawing promises in numbers (the partial
// drawing adds only new samples, the tick rule on the axes).
#include <QPainter>
#include <QtTest>
#include <cmath>
#include <cstring>

#include "blocks/plot_record.h"
#include "display_test_support.h"
#include "engine/sim_settings.h"
#include "model/node.h"
#include "model/util/list.h"
#include "blocks/plot_axis.h"
#include "files/diagram_font.h"
#include "ui/canvas/display_frame.h"
#include "ui/canvas/view_settings.h"
#include "ui/displays/plot_painter.h"
#include "ui/displays/plot_widget.h"

using namespace dvx;

namespace {

// Draws a plot off screen: the widget is never shown, and its picture is copied out before the
// widget is destroyed on return. Style and size must be set before refresh(), since that call
// draws with them. The fixed reference style replaces the screen's own, so that the result can be
// compared with a stored image.
QImage renderPlot(Node* plot, QSize size) {
    ui::PlotWidget w(plot);
    w.setDisplayStyle(ui::referenceDisplayStyle());
    w.resize(size);
    w.refresh();
    return w.picture().toImage();
}

// Copies without a length check, so the record's text field must have room for the string and its
// terminating zero.
void setText(char* to, const char* from) { std::strcpy(to, from); }

}  // namespace

// Each test builds a small diagram, runs it, and checks either the picture or the numbers behind
// it. Input ports count from 1 but traces from 0: what is wired to port 2 is recorded in traces[1]
// and drawn with tracePens[1].
class PlotRendering : public QObject {
    Q_OBJECT
private slots:
    // Start 0, end 1, step 0.1 and Euler are in force before each test, so a test sets just what
    // differs. partialDrawingAddsOnlyNewSamples relies on these values for its sample count.
    void init() { test::resetDiagram(); }
    void cleanup() { test::clearDiagram(); }

    void timePlotWithLegendAndMarkers() {
        SimSettings& s = simSettings();
        s.endTime = 10;
        s.stepSize = 0.05;
        Node* a = test::make("sinusoid");
        Node* b = test::make("sinusoid");
        // Parameter 1 is the angular frequency and parameter 2 the amplitude, which gives the 0.5
        // sin 2t named in the legend below.
        test::setParam(b, 1, 2.0);
        test::setParam(b, 2, 0.5);
        Node* plot = test::make("plot");
        QVERIFY(test::wire(a, plot, 1));
        QVERIFY(test::wire(b, plot, 2));
        PlotRecord* r = plotRecord(plot);
        setText(r->subtitle, "Two sines");
        setText(r->yLabel, "Amplitude");
        setText(r->traces[0].label, "sin t");
        setText(r->traces[1].label, "0.5 sin 2t");
        r->displayFlags |= kPlotMarkers;
        test::run();
        // Both ends of the run are recorded: 10 / 0.05 = 200 steps give 201 samples.
        QCOMPARE(r->traces[0].samples.curSize, 201);
        const QImage img = renderPlot(plot, QSize(480, 320));
        // The default tolerance of 0.01 applies: of the 480 x 320 = 153600 pixels, at most 1536
        // may differ noticeably.
        const QString diff = test::compareWithReference(img, "plot_time");
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void xyPlot() {
        SimSettings& s = simSettings();
        // Just past one full period, 2 pi = 6.283, so that the curve of sin 2t over sin t closes
        // on itself.
        s.endTime = 6.3;
        s.stepSize = 0.02;
        Node* a = test::make("sinusoid");
        Node* b = test::make("sinusoid");
        test::setParam(b, 1, 2.0);
        Node* plot = test::make("plot");
        QVERIFY(test::wire(a, plot, 1));
        QVERIFY(test::wire(b, plot, 2));
        PlotRecord* r = plotRecord(plot);
        r->options |= kPlotXY;
        // Trace 0, the sine on port 1, supplies the X values; the sine of double frequency is
        // drawn against it.
        r->xTrace = 0;
        r->displayFlags &= static_cast<std::uint8_t>(~kPlotTickMarks);   // grid lines
        setText(r->traces[0].label, "sin t");
        setText(r->traces[1].label, "sin 2t");
        test::run();
        // The samples stop just short of the peak: the one nearest to pi / 2 is at t = 1.58, where
        // the sine is 0.99996. The check therefore holds only when the bounds are rounded outward
        // from the data.
        QVERIFY(r->x.lower <= -1 && r->x.upper >= 1);
        const QString diff = test::compareWithReference(renderPlot(plot, QSize(400, 360)), "plot_xy");
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void logAxesWithMinorLines() {
        SimSettings& s = simSettings();
        // A logarithmic time axis cannot begin at 0. From 0.1 to 10 it spans exactly two decades.
        s.startTime = 0.1;
        s.endTime = 10;
        s.stepSize = 0.05;
        Node* ramp = test::make("ramp");
        Node* gain = test::make("gain");
        test::setParam(gain, 0, -1.0);
        Node* e = test::make("exp");
        QVERIFY(test::wire(ramp, gain));
        QVERIFY(test::wire(gain, e));
        Node* plot = test::make("plot");
        QVERIFY(test::wire(e, plot));
        PlotRecord* r = plotRecord(plot);
        // The bounds are fixed because exp(-t) falls to about 4.5e-5 at t = 10. With the lower
        // bound at 1e-3 the trace leaves the area near t = 6.9, the natural logarithm of 1000.
        r->options |= kPlotFixedBounds;
        r->y = {1e-3, 10, 0};
        r->displayFlags |= kPlotLogY | kPlotLogX;
        r->displayFlags &= static_cast<std::uint8_t>(~kPlotTickMarks);
        setText(r->traces[0].label, "exp(-t)");
        test::run();
        const QImage img = renderPlot(plot, QSize(480, 320));
        // renderPlot() keeps no geometry, so the plot is painted a second time to get it.
        // Rectangle and style must equal those used for img, or the positions computed from g
        // would not match its pixels. The scratch image itself is never read.
        ui::PlotGeometry g = ui::PlotGeometry{};
        {
            QImage scratch(480, 320, QImage::Format_RGB32);
            QPainter p(&scratch);
            g = ui::paintPlot(p, plot, QRect(0, 0, 480, 320), ui::referenceDisplayStyle());
        }
        // Decades are the powers of ten between the bounds: 1e-3 to 10 is 4, and 0.1 to 10 is 2.
        QCOMPARE(logDecades(g.y.bounds), 4);
        QCOMPARE(logDecades(g.x.bounds), 2);
        // Minor grid lines at log10 j of each decade: blue pixels at the
        // height of 2 x 10^-3 inside the area.
        const double v = (std::log10(2e-3) - std::log10(1e-3)) * g.y.scale;
        // v is the height above the lower bound in plot units: log10(2e-3) - log10(1e-3) = 0.301
        // decades times the units per decade. The conversion cuts off the fraction, which is why
        // the rows directly above and below are searched too.
        const int y = static_cast<int>(g.toPixel(0, v).y());
        int blue = 0;
        for (int x = g.area.left() + 2; x < g.area.right() - 2; ++x)
            for (int dy = -1; dy <= 1; ++dy)
                if (img.pixelColor(x, y + dy) == QColor(0, 0, 255)) ++blue;
        // Up to three hits can come from one column, so this is a count of pixels and not of
        // columns.
        QVERIFY2(blue > g.area.width() / 4, qPrintable(QString::number(blue)));
        const QString diff = test::compareWithReference(img, "plot_log");
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // A trace at the upper Y bound lies on the top border and one at the
    // lower bound on the bottom border (the border is drawn one pixel
    // outside the area's right and bottom edges), so a constant that sets
    // the range stays visible instead of falling outside the clip.
    void tracesAtTheBoundsLieOnTheBorder() {
        // The ramp runs from 0 to 1, inside the two constants, so the constants 2 and 0 alone
        // determine the Y range.
        SimSettings& s = simSettings();
        s.endTime = 1;
        s.stepSize = 0.05;
        Node* ramp = test::make("ramp");
        Node* top = test::makeConst(2);
        Node* bottom = test::makeConst(0);
        Node* plot = test::make("plot");
        QVERIFY(test::wire(ramp, plot, 1));
        QVERIFY(test::wire(top, plot, 2));
        QVERIFY(test::wire(bottom, plot, 3));
        test::run();
        const QImage img = renderPlot(plot, QSize(480, 320));
        ui::PlotGeometry g = ui::PlotGeometry{};
        {
            QImage scratch(480, 320, QImage::Format_RGB32);
            QPainter p(&scratch);
            g = ui::paintPlot(p, plot, QRect(0, 0, 480, 320), ui::referenceDisplayStyle());
        }
        // The automatic bounds must equal the constants exactly. With any margin around the data
        // the two traces would lie inside the area and the row checks below would look in the
        // wrong place.
        QCOMPARE(g.y.bounds.lower, 0.0);
        QCOMPARE(g.y.bounds.upper, 2.0);
        const ui::DisplayStyle style = ui::referenceDisplayStyle();
        const QColor upperColour = style.resources.tracePens[1].color();
        const QColor lowerColour = style.resources.tracePens[2].color();
        // With equal colours, the two traces could change places unnoticed.
        QVERIFY(upperColour != lowerColour);
        struct Row {
            int y;
            QColor colour;
        };
        // QRect::bottom() is top + height - 1, so top() + height() is the row just below the area,
        // where the lower border lies.
        for (const Row& row : {Row{g.area.top(), upperColour}, Row{g.area.top() + g.area.height(), lowerColour}}) {
            int hits = 0;
            for (int x = g.area.left() + 4; x < g.area.right() - 4; ++x)
                if (img.pixelColor(x, row.y) == row.colour) ++hits;
            // Columns near the corners are left out. For an area 400 pixels wide, 391 columns are
            // examined and more than 352 of them must have the trace's colour.
            QVERIFY2(hits > (g.area.width() - 8) * 9 / 10,
                     qPrintable(QString("row %1: %2 of %3").arg(row.y).arg(hits).arg(g.area.width() - 8)));
        }
        // The pixel mapping and its inverse agree at the corners.
        QCOMPARE(g.toPixel(0, 0), QPointF(g.area.left(), g.area.top() + g.area.height()));
        // Plot units run from 0 to kPlotUnits with Y pointing up, while pixel rows count downward,
        // so the largest Y unit belongs to the top row.
        QCOMPARE(g.toPixel(kPlotUnits, kPlotUnits), QPointF(g.area.left() + g.area.width(), g.area.top()));
        QCOMPARE(g.toUnits(QPoint(g.area.left(), g.area.top())), QPointF(0, kPlotUnits));
    }

    // The sines are placed so that the spectrum has two sharp lines: 1024 samples at 1024 per
    // second cover one second, which makes the frequency spacing 1 Hz, and 50 and 120 Hz fall
    // exactly on it.
    void frequencyViewOfTwoSines() {
        SimSettings& s = simSettings();
        s.stepSize = 1.0 / 1024;
        // One step short of a full second, because the sample at time 0 counts too: 1023 steps
        // give 1024 samples.
        s.endTime = 1023.0 / 1024;
        const double twoPi = 2 * std::acos(-1.0);
        Node* a = test::make("sinusoid");
        test::setParam(a, 1, twoPi * 50);
        Node* b = test::make("sinusoid");
        test::setParam(b, 1, twoPi * 120);
        test::setParam(b, 2, 0.5);
        Node* sum = test::make("summingJunction");
        QVERIFY(test::wire(a, sum, 1));
        QVERIFY(test::wire(b, sum, 2));
        Node* plot = test::make("plot");
        plotRecord(plot)->maxPoints = 0;
        QVERIFY(test::wire(sum, plot));
        setText(plotRecord(plot)->traces[0].label, "50 Hz + 0.5 x 120 Hz");
        test::run();
        // Switched on after the run, when the samples to be transformed have been recorded.
        setFrequencyView(plot, true);
        const QImage img = renderPlot(plot, QSize(480, 320));
        const QString diff = test::compareWithReference(img, "plot_frequency");
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // Three kept runs of a gain sweep drawn together, on a monochrome
    // display: the four trace pens become solid, dotted, dash-dot, dashed.
    void overPlotOnAMonochromeDisplay() {
        SimSettings& s = simSettings();
        s.endTime = 6;
        s.stepSize = 0.05;
        Node* sine = test::make("sinusoid");
        Node* gain = test::make("gain");
        Node* cosine = test::make("sinusoid");
        test::setParam(cosine, 0, -1.5708);   // delayed a quarter period
        QVERIFY(test::wire(sine, gain));
        Node* plot = test::make("plot");
        QVERIFY(test::wire(gain, plot, 1));
        QVERIFY(test::wire(cosine, plot, 2));
        PlotRecord* r = plotRecord(plot);
        r->options |= kPlotOverPlot;
        r->plotCount = 3;
        setText(r->traces[0].label, "k sin t");
        setText(r->traces[1].label, "cos t");
        // Only the gain changes between the runs, so the kept sine curves differ in height while
        // the cosine repeats itself.
        for (double k : {0.5, 1.0, 1.5}) {
            test::setParam(gain, 0, k);
            test::run();
        }
        QCOMPARE(keptRuns(*r), 3);
        ui::DisplayStyle mono = ui::referenceDisplayStyle();
        mono.resources = ui::buildResources(ui::defaultUserColours(), false, false, mono.metrics.thickPenWidth());
        mono.resources.plotBackground = Qt::white;
        ui::PlotWidget w(plot);
        w.setDisplayStyle(mono);
        w.resize(480, 320);
        w.refresh();
        const QImage img = w.picture().toImage();
        // Only black and white on a monochrome display.
        for (int y = 0; y < img.height(); y += 3)
            for (int x = 0; x < img.width(); x += 3) {
                // Equal channels mean no colour, so shades of grey pass as well as black and
                // white. Every third pixel in both directions is read, about a ninth of the
                // picture.
                const QColor c = img.pixelColor(x, y);
                QVERIFY2(c.red() == c.green() && c.green() == c.blue(), qPrintable(c.name()));
            }
        const QString diff = test::compareWithReference(img, "plot_overplot_mono");
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // The plot window on the screen drew coloured solid traces with Color
    // Display off: its pens follow the switch, also when it changes while
    // the window is open, and nothing but grey is drawn without colour.
    void screenTracePensFollowColorDisplay() {
        struct Case {
            bool colour;
            QColor colours[4];
            Qt::PenStyle styles[4];
        };
        // On, off and on again: the third case shows that the coloured solid pens come back after
        // the monochrome ones.
        const Case cases[] = {
            {true, {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 255, 0), QColor(255, 0, 255)},
             {Qt::SolidLine, Qt::SolidLine, Qt::SolidLine, Qt::SolidLine}},
            {false, {Qt::black, Qt::black, Qt::black, Qt::black},
             {Qt::SolidLine, Qt::DotLine, Qt::DashDotLine, Qt::DashLine}},
            {true, {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 255, 0), QColor(255, 0, 255)},
             {Qt::SolidLine, Qt::SolidLine, Qt::SolidLine, Qt::SolidLine}},
        };
        // The view settings and user colours are shared by the whole program, and the colours
        // expected above are the default ones, so both are put back to their defaults first.
        ui::resetViewSettings();
        ui::currentUserColours() = ui::defaultUserColours();
        simSettings().endTime = 6;
        Node* plot = test::make("plot");
        for (int t = 0; t < 4; ++t) {
            Node* sine = test::make("sinusoid");
            test::setParam(sine, 1, 0.5 + 0.25 * t);   // frequency
            QVERIFY(test::wire(sine, plot, t + 1));
        }
        test::run();
        // No display style is set on this widget, unlike in renderPlot(): it must work out its own
        // from the view settings, which is what the test is about.
        ui::PlotWidget w(plot);
        w.resize(480, 320);
        for (const Case& c : cases) {
            ui::viewSettings().set(ui::kPrefColorDisplay, c.colour);
            QVERIFY(w.refresh());   // a changed switch redraws the whole window
            for (int t = 0; t < 4; ++t) {
                const QPen& pen = w.displayStyle().resources.tracePens[t];
                QCOMPARE(pen.color(), c.colours[t]);
                QCOMPARE(pen.style(), c.styles[t]);
            }
            if (!c.colour) {
                const QImage img = w.picture().toImage();
                // Saved before the pixels are checked, so the picture is there to look at when a
                // check fails.
                img.save(QStringLiteral(DRAVEX_BINARY_DIR "/ui_displays_out/plot_screen_mono.png"));
                for (int y = 0; y < img.height(); ++y)
                    for (int x = 0; x < img.width(); ++x) {
                        const QColor p = img.pixelColor(x, y);
                        QVERIFY2(p.red() == p.green() && p.green() == p.blue(), qPrintable(p.name()));
                    }
            }
        }
        ui::resetViewSettings();
    }

    // A maximized plot kept the diagram font: while its frame is maximized
    // its texts use 18 points, and the diagram font again once restored.
    void maximizedPlotUsesEighteenPoints() {
        Node* sine = test::make("sinusoid");
        Node* plot = test::make("plot");
        QVERIFY(test::wire(sine, plot, 1));
        test::run();
        ui::DisplayFrame frame(plot, nullptr);
        auto* w = new ui::PlotWidget(plot);
        frame.setContent(w);
        frame.resize(500, 360);
        frame.layoutToBlock(0);
        // The expected sizes are derived from the widget's own resolution, so the test does not
        // depend on a particular screen.
        const int dpi = w->displayStyle().metrics.dpiY;
        const ui::CanvasMetrics normal = ui::measureMetrics(dpi, dpi);
        const ui::CanvasMetrics large = ui::measureMetricsFor(-18, diagramFont().face, dpi, dpi);
        // Without this difference the cases below could pass even if maximizing changed nothing.
        QVERIFY(large.charHeight > normal.charHeight);
        struct Case {
            bool maximized;
            int charHeight;
            int pixelHeight;   // 18 points at the screen's resolution, or the diagram font's
        };
        // A point is 1/72 inch, so at 96 dots per inch 18 points are 18 * 96 / 72 = 24 pixels. The
        // last case repeats the first to check the way back.
        const Case cases[] = {{false, normal.charHeight, ui::diagramQFont(dpi).pixelSize()},
                              {true, large.charHeight, static_cast<int>(std::lround(18.0 * dpi / 72))},
                              {false, normal.charHeight, ui::diagramQFont(dpi).pixelSize()}};
        for (const Case& c : cases) {
            frame.setMaximized(c.maximized);
            // The refresh comes between the change of state and the reading of the style, so the
            // checks see the font used for the new drawing.
            w->refresh();
            QCOMPARE(w->displayStyle().metrics.charHeight, c.charHeight);
            QCOMPARE(w->displayStyle().font.pixelSize(), c.pixelHeight);
            if (c.maximized)
                w->picture().save(QStringLiteral(DRAVEX_BINARY_DIR "/ui_displays_out/plot_maximized.png"));
        }
    }

    void partialDrawingAddsOnlyNewSamples() {
        Node* c = test::makeConst(0.5);
        Node* plot = test::make("plot");
        QVERIFY(test::wire(c, plot));
        test::run();
        PlotRecord* r = plotRecord(plot);
        ui::PlotWidget w(plot);
        w.setDisplayStyle(ui::referenceDisplayStyle());
        w.resize(300, 200);
        QVERIFY(w.refresh());
        // The default run from 0 to 1 by 0.1 records 11 samples, and drawnCount tells how many of
        // them the picture already contains.
        QCOMPARE(r->drawnCount[0], 11);
        QVERIFY(!r->fullRedrawPending);
        QVERIFY(r->displayFlags & kPlotDrawn);
        QVERIFY(!w.refresh());   // nothing new
        // Appended straight to the list, as if a run had gone on. The value equals the earlier
        // ones, so the Y range has no reason to change.
        appendDList(&r->traces[0].samples, 0.5);
        QVERIFY(w.refresh());
        QCOMPARE(r->drawnCount[0], 12);
    }
};

// Supplies a main() with a QApplication, which the widgets and pixmaps need even when nothing is
// shown.
QTEST_MAIN(PlotRendering)
#include "plot_rendering_test.moc"
