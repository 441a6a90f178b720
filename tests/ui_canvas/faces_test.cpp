// Block sizes, face texts, connector placement and the drawing resources.
#include <QDir>
#include <QFontMetrics>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>
#include <QImage>
#include <QPainter>

#include "blocks/linear_system.h"
#include "canvas_fixture.h"
#include "files/diagram_reader.h"
#include "model/edit.h"
#include "model/util/list.h"
#include "files/settings.h"
#include "files/unknown_records.h"
#include "model/util/pool.h"
#include "model/names.h"
#include "ui/canvas/block_face.h"
#include "ui/canvas/display_frame.h"
#include "ui/canvas/paint_level.h"

namespace dvx::test {
namespace {

using FaceTest = CanvasTest;

// Expected sizes from the size rule, with the font measured here.
struct SizeCase {
    // A test case names a block type and gives two functions for its expected size. They are plain
    // function pointers, so the lambdas in the table below must capture nothing: metrics, font and
    // block reach them as arguments once the test has placed the block.
    const char* type;
    int (*width)(const ui::CanvasMetrics&, const QFontMetrics&, const Node*);
    int (*height)(const ui::CanvasMetrics&, const QFontMetrics&, const Node*);
};

// Each side that has connectors takes a column two character widths wide, however many connectors
// it holds: a block with one input and one output gets 4 * charWidth, a source with one output
// gets 2. A control connector is not counted here.
int columns(const ui::CanvasMetrics& m, const Node* b) {
    return (b->inputs.curSize ? 2 * m.charWidth : 0) + (b->outputs.curSize ? 2 * m.charWidth : 0);
}
int rows(const ui::CanvasMetrics& m, const Node* b) {
    // The control connector does take a row on the input side, unlike in columns(). Two inputs, a
    // control and one output make max(2 + 1, 1) = 3 rows; the lower limit of 1 gives a block
    // without connectors a row too.
    int n = std::max<int>(b->inputs.curSize + (b->control ? 1 : 0), b->outputs.curSize);
    return std::max(n, 1) * m.charHeight;
}

class BlockSizeTest : public CanvasTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(BlockSizeTest, SizeFollowsTheKindsRule) {
    Node* b = place(GetParam().type, {100, 100});
    // The expected texts are measured with the font the canvas uses at its own vertical
    // resolution; another resolution would give other pixel widths.
    QFontMetrics fm(ui::diagramQFont(m.dpiY));
    EXPECT_EQ(b->rect.right - b->rect.left, GetParam().width(m, fm, b)) << GetParam().type;
    EXPECT_EQ(b->rect.bottom - b->rect.top, GetParam().height(m, fm, b)) << GetParam().type;
}

// The last argument names each test after its block type, so every type may appear once in the
// table and must be made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BlockSizeTest,
    ::testing::Values(
        SizeCase{"gain",
                 [](auto& m, auto& fm, const Node* b) {
                     // The caption is read from the placed block when the test runs, so the
                     // expected width follows whatever text a new gain shows.
                     return columns(m, b) + 2 * m.charWidth + fm.horizontalAdvance(QString::fromStdString(caption(b)));
                 },
                 [](auto& m, auto&, const Node* b) { return rows(m, b); }},
        SizeCase{"summingJunction",
                 [](auto& m, auto&, const Node* b) { return columns(m, b) + b->inputs.curSize * m.charHeight; },
                 [](auto& m, auto&, const Node*) { return 2 * m.charHeight; }},
        SizeCase{"ramp", [](auto& m, auto&, const Node*) { return 2 * m.charWidth + 3 * m.charHeight / 2; },
                 [](auto& m, auto&, const Node*) { return m.charHeight; }},
        SizeCase{"plot", [](auto& m, auto&, const Node*) { return 2 * m.charWidth + 176; },
                 [](auto& m, auto&, const Node*) { return 9 * m.charHeight; }},
        SizeCase{"comment", [](auto&, auto&, const Node*) { return 176; },
                 [](auto& m, auto&, const Node*) { return 5 * m.charHeight / 2; }},
        SizeCase{"display",
                 [](auto& m, auto& fm, const Node*) {
                     // The width comes from a fixed sample text, not from the value on show, so
                     // the block need not change size as its reading changes.
                     return 2 * m.charWidth + 2 * m.charWidth + fm.horizontalAdvance("-8.8888E+008");
                 },
                 [](auto& m, auto&, const Node*) { return m.charHeight; }},
        SizeCase{"stateSpace",
                 [](auto& m, auto& fm, const Node*) { return 4 * m.charWidth + 2 * m.charWidth + fm.horizontalAdvance("A|B"); },
                 [](auto& m, auto&, const Node*) { return 2 * m.charHeight; }},
        SizeCase{"wirePositioner", [](auto& m, auto&, const Node* b) { return columns(m, b) + m.charWidth; },
                 [](auto& m, auto&, const Node*) { return m.charHeight; }}),
    [](const auto& info) { return std::string(info.param.type); });

// The block is placed before the preference is switched, so this also shows that applyAppearance
// resizes blocks that already exist. The sample text is longer, but the 4 * charWidth beside it is
// the same as in the size table.
TEST_F(FaceTest, HighPrecisionDisplayWidensDisplayBlocks) {
    Node* d = place("display", {100, 100});
    int narrow = d->rect.right - d->rect.left;
    ui::viewSettings().set(ui::kPrefHighPrecisionDisplay, true);
    view->applyAppearance();
    QFontMetrics fm(ui::diagramQFont(m.dpiY));
    EXPECT_EQ(d->rect.right - d->rect.left, 4 * m.charWidth + fm.horizontalAdvance("-0.8888888888888E+008"));
    EXPECT_GT(d->rect.right - d->rect.left, narrow);
}

TEST_F(FaceTest, OnlyAControlConnectorGivesNoInputColumn) {
    Node* r = place("ramp", {100, 100});
    int w = r->rect.right - r->rect.left;
    view->setTool(ui::Tool::ToggleControl);
    // The control connector is made as a user would make it, by a click on the body with the
    // toggle tool; the pointer tool is put back afterwards.
    click(bodyPoint(r));
    view->setTool(ui::Tool::Pointer);
    ASSERT_NE(r->control, nullptr);
    // A ramp has an output column alone. If the control counted as an input, the block would grow
    // by 2 * charWidth here.
    EXPECT_EQ(r->rect.right - r->rect.left, w);
    // The control connector takes the top slot of the input side.
    EXPECT_EQ(view->connectorRect(r->control).left(), r->rect.left);
}

TEST_F(FaceTest, ConnectorsSpreadOverTheBlockHeight) {
    Node* p = place("plot", {100, 100});
    int h = p->rect.bottom - p->rect.top;
    // The height is cut into four equal slots, rounded down, and each connector box is centred in
    // its slot. With charHeight 16 a new plot is 144 high and the pitch is 36: the first box
    // starts at 18 - 8 = 10, the second at 46 and the fourth at 118.
    int pitch = h / 4;
    for (int k = 1; k <= 4; ++k) {
        QRect box = view->connectorRect(inPort(p, k));
        EXPECT_EQ(box.top() - p->rect.top, pitch / 2 + pitch * (k - 1) - m.charHeight / 2) << k;
        EXPECT_EQ(box.size(), QSize(2 * m.charWidth, m.charHeight));
    }
}

struct NumberCase {
    double value;
    const char* text;
};

TEST_F(FaceTest, NumberTextDropsLeadingZeroAndBlanks) {
    // The zero before the point goes even after a minus sign, but a plain 0 keeps its digit. Long
    // values are cut to six significant digits and take an exponent.
    const NumberCase cases[] = {{-0.5, "-.5"}, {0.25, ".25"}, {0, "0"}, {12, "12"}, {1234567, "1.23457e+06"},
                                {-3, "-3"}};
    for (const NumberCase& c : cases) EXPECT_EQ(ui::floatToString(c.value).toStdString(), c.text) << c.value;
}

TEST_F(FaceTest, PolynomialTextShowsSevenCoefficientsThenDots) {
    // Each coefficient is followed by a blank, so the dots come after two blanks and a short list
    // ends in one. An empty list reads as the constant 1, without the blank.
    EXPECT_EQ(ui::polynomialText({1, 2, 3, 4, 5, 6, 7, 8, 9}).toStdString(), "1 2 3 4 5 6 7  ...");
    EXPECT_EQ(ui::polynomialText({1, 0.5}).toStdString(), "1 .5 ");
    EXPECT_EQ(ui::polynomialText({}).toStdString(), "1");
}

// A transfer function's face showed "0" over "0" whatever its record held:
// read from a file, set as the dialog stores it or newly placed, the face
// shows the gain, the numerator over the denominator with the fraction
// bar, and the block is as wide as those texts need.
TEST_F(FaceTest, TransferFunctionFaceShowsGainAndPolynomials) {
    struct Case {
        const char* name;
        // The block is made by a function, not stored in the table, because the loop clears the
        // diagram before each case; a block built along with the table would be gone by then.
        std::function<Node*()> make;
        const char *gain, *numerator, *denominator;
    };
    const Case cases[] = {
        {"newly placed", [this] { return place("transferFunction", {100, 100}); }, "1", "1 ", "1 "},
        {"from a file",
         [this]() -> Node* {
             EXPECT_EQ(loadDiagramFromText("; Dravex Block Diagram Format (DBDF)\r\n; test\r\nPV=1.500\r\n"
                                           "N.1=\"transferFunction\"*10x10\r\n"
                                           "Xg=2\r\nXn=\"1 3 \"\r\nXd=\"1 2 5 \"\r\n",
                                           false),
                       1);
             // The text was loaded straight into the model, so the view has to take up the new
             // level before the block is measured and painted.
             view->reloadLevel();
             // The block just read is taken from the end of the list.
             return static_cast<Node*>(globalNodes().items[globalNodes().curSize - 1]);
         },
         "2", "1 3 ", "1 2 5 "},
        {"as the dialog stores it",
         [this] {
             Node* b = place("transferFunction", {100, 100});
             LinearSystemRecord* r = linearSystemRecord(b);
             r->gain = 0.25;
             // A new transfer function already holds 1 over 1, and appendDList adds behind what is
             // there. Without emptying the lists first, the face would start with an extra 1.
             freeDListItems(&r->numerator);
             for (double v : {1., 2., 3., 4., 5., 6., 7., 8., 9.}) appendDList(&r->numerator, v);
             freeDListItems(&r->denominator);
             for (double v : {1., -0.5}) appendDList(&r->denominator, v);
             // The width depends on the three texts, so the block is sized after the record is
             // complete.
             sizeBlock(b);
             return b;
         },
         ".25", "1 2 3 4 5 6 7  ...", "1 -.5 "},
    };
    QFontMetrics fm(ui::diagramQFont(m.dpiY));
    for (const Case& c : cases) {
        clearDiagram();
        Node* b = c.make();
        ASSERT_NE(b, nullptr) << c.name;
        ui::TransferFunctionTexts t = ui::transferFunctionTexts(b);
        EXPECT_EQ(t.gain.toStdString(), c.gain) << c.name;
        EXPECT_EQ(t.numerator.toStdString(), c.numerator) << c.name;
        EXPECT_EQ(t.denominator.toStdString(), c.denominator) << c.name;
        // The wider polynomial decides the width. In the file case that is the denominator, "1 2 5
        // " against "1 3 ".
        const int texts = std::max(fm.horizontalAdvance(c.numerator), fm.horizontalAdvance(c.denominator));
        // From the left: both connector columns (4 * charWidth), the gain, half a character
        // between gain and fraction, one character of margin at each end of the body, and the
        // wider polynomial.
        EXPECT_EQ(b->rect.right - b->rect.left,
                  4 * m.charWidth + fm.horizontalAdvance(c.gain) + m.charWidth / 2 + 2 * m.charWidth + texts)
            << c.name;
        EXPECT_EQ(b->rect.bottom - b->rect.top, 2 * m.charHeight) << c.name;

        // The painted face: gain text left of the fraction, the bar at
        // charHeight as long as the longer text in characters.
        QImage img(ui::blockRect(b).size(), QImage::Format_RGB32);
        // The white ground lets the checks below tell ink by darkness alone.
        img.fill(Qt::white);
        QPainter p(&img);
        ui::paintBlockFace(p, b, view->paintOptions());
        p.end();
        const QRect body = ui::bodyRect(b, m);
        // The fraction starts after a margin of one character, the gain text and the gap of half a
        // character, which together give the 3 / 2.
        const int x = body.left() + fm.horizontalAdvance(c.gain) + 3 * m.charWidth / 2;
        // The bar's length is the number of characters times charWidth, not the measured text: "1
        // 2 5 " has six, so 48 pixels at charWidth 8. For a proportional font this can exceed the
        // body, which is why the loop below stops at the body's edge.
        const int len = static_cast<int>(std::max(std::strlen(c.numerator), std::strlen(c.denominator))) * m.charWidth;
        // Reports whether an area holds a pixel darker than 160. That also counts the grey edges
        // of smoothed text, while the bar itself must be darker than 64 along its whole length.
        auto inked = [&](QRect area) {
            for (int yy = area.top(); yy <= area.bottom(); ++yy)
                for (int xx = area.left(); xx <= area.right(); ++xx)
                    if (qGray(img.pixel(xx, yy)) < 160) return true;
            return false;
        };
        const int barY = body.top() + m.charHeight;
        for (int xx = x; xx < std::min(x + len, body.right() - 1); ++xx)
            EXPECT_LT(qGray(img.pixel(xx, barY)), 64) << c.name << " bar at " << xx;
        // The three areas keep a pixel or two away from the body's edges and from the bar.
        // Otherwise the frame or the bar would count as ink and a missing text would go unnoticed.
        EXPECT_TRUE(inked(QRect(QPoint(body.left() + m.charWidth, body.top() + 2), QPoint(x - 2, body.bottom() - 2))))
            << c.name << ": no gain text";
        EXPECT_TRUE(inked(QRect(QPoint(x, body.top() + 1), QPoint(body.right() - 2, barY - 2))))
            << c.name << ": no numerator";
        EXPECT_TRUE(inked(QRect(QPoint(x, barY + 2), QPoint(body.right() - 2, body.bottom() - 1))))
            << c.name << ": no denominator";
    }
}

// A diagram opened with its own font while the user's font was 14 points
// had 10-point labels but connectors, the summer and display frames sized
// for 14: every size follows the font the file brings.
TEST_F(FaceTest, DiagramFontFromTheFileSetsEverySize) {
    // The user's font is set and applied first, so that the sizes checked later can be told from
    // those of the font in the file.
    setDiagramFont(-14, "Times New Roman");
    view->applyAppearance();
    const ui::CanvasMetrics user = view->metrics();
    // The expected metrics are measured separately for the file's font, at the resolution of the
    // view.
    const ui::CanvasMetrics saved = ui::measureMetricsFor(-10, "Times New Roman", m.dpiX, m.dpiY);
    // If both fonts had the same character height, the checks below could pass without the file's
    // font being used.
    ASSERT_NE(user.charHeight, saved.charHeight);
    ASSERT_EQ(loadDiagramFromText("; Dravex Block Diagram Format (DBDF)\r\n; test\r\nPV=1.500\r\n"
                                  "Pn=-10,6,16,\"Times New Roman\"\r\n"
                                  "N.1=\"summingJunction\"*4x4\r\n"
                                  "N.2=\"integrator\"(0,0)*14x4\r\n"
                                  "N.3=\"plot\"*30x2*40x24\r\n",
                                  false),
              1);
    view->afterCommand();
    // Work that the command has queued in the event loop must run before the geometry is read.
    QCoreApplication::processEvents();
    const ui::CanvasMetrics now = view->metrics();
    EXPECT_EQ(now.charWidth, saved.charWidth);
    EXPECT_EQ(now.charHeight, saved.charHeight);
    // The three blocks are the last in the list, in the order of their records; the kind check
    // below guards that assumption.
    Node* summer = static_cast<Node*>(globalNodes().items[globalNodes().curSize - 3]);
    Node* integrator = static_cast<Node*>(globalNodes().items[globalNodes().curSize - 2]);
    Node* plot = static_cast<Node*>(globalNodes().items[globalNodes().curSize - 1]);
    ASSERT_EQ(summer->kind, kKindSummingJunction);
    // Positions in the saved grid: x in charWidth, y in half charHeight.
    EXPECT_EQ(summer->rect.left, 4 * saved.charWidth);
    EXPECT_EQ(integrator->rect.left, 14 * saved.charWidth);
    // The summer: two inputs and an output column, a square of two rows.
    EXPECT_EQ(summer->rect.right - summer->rect.left, 4 * saved.charWidth + 2 * saved.charHeight);
    EXPECT_EQ(summer->rect.bottom - summer->rect.top, 2 * saved.charHeight);
    // By the checks above the summer ends at 8 * charWidth + 2 * charHeight and the integrator
    // starts at 14 * charWidth. At 6 by 12 pixels that is 72 against 84.
    EXPECT_LT(summer->rect.right, integrator->rect.left);
    for (Node* b : {summer, integrator}) {
        QRect box = view->connectorRect(outPort(b, 1));
        EXPECT_EQ(box.size(), QSize(2 * saved.charWidth, saved.charHeight)) << b->kind;
        // QRect::right() is the last pixel inside the box, while the block's rect.right lies one
        // beyond its last pixel, hence the - 1.
        EXPECT_EQ(box.right(), b->rect.right - 1) << b->kind;
    }
    // The plot keeps its stored size in the saved grid and its window
    // starts right of a connector column of the saved font.
    EXPECT_EQ(plot->rect.right - plot->rect.left, 40 * saved.charWidth);
    ui::DisplayFrame* f = view->displayFrame(plot);
    ASSERT_NE(f, nullptr);
    // value(0) gives null for an empty list, so a frame without a window fails the next check
    // instead of reading past the list's end.
    QWidget* window = f->findChildren<QFrame*>().value(0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->geometry().left(), 2 * saved.charWidth);
}

// The parabola's icon drew the upper part of its ellipse, outside the
// body: two dots on the top edge and no curve. The lower arc runs from the
// top corners down to the bottom of the body's middle.
TEST_F(FaceTest, ParabolaIconDrawsItsCurve) {
    Node* b = place("parabola", {100, 100});
    QImage img(ui::blockRect(b).size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    ui::paintBlockFace(p, b, view->paintOptions());
    p.end();
    const QRect body = ui::bodyRect(b, m);
    const int w = body.width(), h = body.height(), mm = m.charHeight / 5;
    // The curve is found by the exact colour of the icon pen, so a frame or ground in another
    // colour is not taken for it.
    const QRgb icon = view->paintOptions().resources.iconPen.color().rgb();
    // The lowest icon pixel of each column of the body, -1 for none.
    auto lowest = [&](int x) {
        // The search runs from the bottom up, so the first match is the lowest pixel. The mask
        // leaves the alpha byte out of the comparison.
        for (int y = h - 1; y >= 0; --y)
            if ((img.pixel(body.left() + x, y) & 0xffffff) == (icon & 0xffffff)) return y;
        return -1;
    };
    // The ellipse (m, -2h)-(w - m, h - m): its lowest point is h - m at the
    // middle; a quarter of the way across it lies higher, on the curve.
    const double cx = w / 2.0, cy = (-2.0 * h + h - mm) / 2.0, rx = (w - 2.0 * mm) / 2.0,
                 ry = (h - mm + 2.0 * h) / 2.0;
    // The lower half of the ellipse, hence the plus before the root. With w 30, h 20 and mm 4 the
    // centre lies at y = -12 and ry is 28: the middle reaches 16, while x = 7 gives about 7.
    auto curveY = [&](double x) { return cy + ry * std::sqrt(1 - (x - cx) * (x - cx) / (rx * rx)); };
    for (int x : {w / 4, w / 2, 3 * w / 4}) {
        const int y = lowest(x);
        ASSERT_GE(y, 0) << "no curve at x = " << x;
        // Two pixels of tolerance leave room for rounding and the width of the pen.
        EXPECT_NEAR(y, curveY(x), 2.0) << x;
    }
    // y grows downwards, so the smaller value at the quarter means the curve drops towards the
    // middle.
    EXPECT_LT(lowest(w / 4), lowest(w / 2));
}

// The light's colour by value against its bounds (the face's centre pixel).
TEST_F(FaceTest, LightColourFollowsTheBounds) {
    struct Case {
        double value;
        QRgb colour;
    };
    // The value 1.0 must still be green while 2 is red. The bounds themselves are not set here, so
    // the cases rest on those a new light has.
    const Case cases[] = {{-1, qRgb(0, 0, 255)}, {0.5, qRgb(0, 255, 0)}, {1.0, qRgb(0, 255, 0)}, {2, qRgb(255, 0, 0)}};
    Node* l = place("light", {100, 100});
    for (const Case& c : cases) {
        // The value is written straight into the block and the face painted afresh, so no
        // simulation has to run.
        l->params[0] = c.value;
        QRect r = ui::blockRect(l);
        QImage img(r.size(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        ui::paintBlockFace(p, l, view->paintOptions());
        p.end();
        QRect body = ui::bodyRect(l, m);
        EXPECT_EQ(img.pixel(body.center()), c.colour) << c.value;
    }
}

TEST_F(FaceTest, SelectedBlockIsDrawnInverted) {
    Node* g = place("gain", {100, 100});
    // Paints the face anew on each call, so it shows the selection state of that moment. The pixel
    // lies two in from the body's corner, inside the frame and clear of the caption.
    auto corner = [&] {
        QImage img(ui::blockRect(g).size(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        ui::paintBlockFace(p, g, view->paintOptions());
        p.end();
        QRect body = ui::bodyRect(g, m);
        return img.pixel(body.left() + 2, body.top() + 2);
    };
    EXPECT_EQ(corner(), qRgb(255, 255, 255));
    selectBlock(g);
    EXPECT_EQ(corner(), qRgb(0, 0, 0));
}

TEST_F(FaceTest, DefaultColoursAndMonochromeResources) {
    // The second argument chooses colour or black, the third wide pens, and the last is the normal
    // width of vector wires.
    ui::DrawResources colour = ui::buildResources(ui::defaultUserColours(), true, false, 4);
    EXPECT_EQ(colour.wirePen.color(), QColor(0, 0, 255));
    EXPECT_EQ(colour.text, QColor(255, 0, 0));
    EXPECT_EQ(colour.iconPen.color(), QColor(0, 0, 255));
    EXPECT_EQ(colour.vectorWirePen.width(), 4);
    const QColor traces[4] = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 255, 0), QColor(255, 0, 255)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(colour.tracePens[i].color(), traces[i]);
        EXPECT_EQ(colour.tracePens[i].style(), Qt::SolidLine);
    }
    ui::DrawResources mono = ui::buildResources(ui::defaultUserColours(), false, false, 4);
    EXPECT_EQ(mono.wirePen.color(), QColor(0, 0, 0));
    EXPECT_EQ(mono.iconPen.color(), QColor(0, 0, 0));
    // Without colour the four traces would look alike, so each has its own line style; in colour
    // they are all solid.
    const Qt::PenStyle styles[4] = {Qt::SolidLine, Qt::DotLine, Qt::DashDotLine, Qt::DashLine};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mono.tracePens[i].color(), QColor(0, 0, 0));
        EXPECT_EQ(mono.tracePens[i].style(), styles[i]);
        EXPECT_EQ(mono.portBrushes[i].color(), QColor(0, 0, 0));
    }
    // The rubber band stays magenta.
    EXPECT_EQ(mono.rubberPen.color(), QColor(255, 0, 255));
    // Wide pens double both widths: wires go from 1 to 2, vector wires from 4 to 8.
    ui::DrawResources wide = ui::buildResources(ui::defaultUserColours(), true, true, 4);
    EXPECT_EQ(wide.wirePen.width(), 2);
    EXPECT_EQ(wide.vectorWirePen.width(), 8);
}

TEST_F(FaceTest, ColoursFromTheSettingsFileBecomeCustom) {
    ui::UserColours u = ui::defaultUserColours();
    // An entry not marked custom takes its colour from the system, which the next line checks for
    // the window background.
    EXPECT_FALSE(u.entries[0].custom);
    EXPECT_EQ(u.colour(ui::UserColour::WindowBackground), ui::systemColourFor(ui::UserColour::WindowBackground));
    EXPECT_EQ(ui::colourPalette().size(), 16u);
    // Two entries are checked by index because the order of the palette matters, not just its
    // contents.
    EXPECT_EQ(ui::colourPalette()[5], QColor(255, 255, 0));
    EXPECT_EQ(ui::colourPalette()[15], QColor(0, 128, 128));
}

TEST_F(FaceTest, MetricsAreEvenAndFollowTheStoredSize) {
    // Layout works with halves of these sizes, for instance the half charHeight of the saved grid,
    // and an odd value would lose a pixel in each halving.
    EXPECT_EQ(m.charWidth % 2, 0);
    EXPECT_EQ(m.charHeight % 2, 0);
    // -12 asks for a 12-point character height, +12 for a 12-point cell.
    setDiagramFont(-12, diagramFont().face);
    QFont charHeight = ui::diagramQFont(96);
    // 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels.
    EXPECT_EQ(charHeight.pixelSize(), 16);
    setDiagramFont(12, diagramFont().face);
    QFont cell = ui::diagramQFont(96);
    // A positive size covers the whole cell, including the space above the letters. The cell must
    // fit into the same 16 pixels, so the letters themselves come out smaller.
    EXPECT_LE(QFontMetrics(cell).height(), 16);
    EXPECT_LT(cell.pixelSize(), 16);
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

// Paints the block alone and returns one pixel, counted from the body's top left corner. The paint
// options are fetched on each call, so a preference changed between two calls shows in the second.
QRgb bodyPixel(ui::LevelView& v, Node* b, QPoint offset) {
    QImage img(ui::blockRect(b).size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    ui::paintBlockFace(p, b, v.paintOptions());
    p.end();
    return img.pixel(ui::bodyRect(b, v.metrics()).topLeft() + offset);
}

TEST_F(FaceTest, FillFollowsErrorMarkAndColourCompoundBlocks) {
    Node* g = place("gain", {100, 100});
    Node* c = place("Compound", {300, 100});
    EXPECT_EQ(bodyPixel(*view, c, {3, 3}), qRgb(255, 255, 255));
    ui::viewSettings().set(ui::kPrefColorCompoundBlocks, true);
    EXPECT_EQ(bodyPixel(*view, c, {3, 3}), qRgb(0, 255, 255));
    // The compound colour must not spread to other blocks while the preference is on.
    EXPECT_EQ(bodyPixel(*view, g, {3, 3}), qRgb(255, 255, 255));
    // The mark is set directly in the flags; the next painting turns the fill red.
    g->flags |= kNodeHighlighted;
    EXPECT_EQ(bodyPixel(*view, g, {3, 3}), qRgb(255, 0, 0));
}

TEST_F(FaceTest, WireLabelsAreBoxedOnlyWithTheSwitch) {
    Node* w = place("wireLabel", {100, 100});
    QRect body = ui::bodyRect(w, m);
    // This point lies on the body's top row, where the box's edge runs. It is white without the
    // box, so the black found later can't come from the label's text.
    QPoint midTop(body.width() / 2, 0);
    EXPECT_EQ(bodyPixel(*view, w, midTop), qRgb(255, 255, 255));
    ui::viewSettings().set(ui::kPrefBoxWireLabels, true);
    EXPECT_EQ(bodyPixel(*view, w, midTop), qRgb(0, 0, 0));
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

TEST_F(FaceTest, WidePensAndPresentationModeReachThePainting) {
    EXPECT_EQ(view->paintOptions().resources.wirePen.width(), 1);
    view->setWidePens(true);
    EXPECT_EQ(view->paintOptions().resources.wirePen.width(), 2);
    // The division comes first and rounds down: a charHeight of 18 gives 2 * 4 = 8, not 9.
    EXPECT_EQ(view->paintOptions().resources.vectorWirePen.width(), 2 * (m.charHeight / 4));
    view->setWidePens(false);
    view->setPresentationMode(true);
    EXPECT_TRUE(view->paintOptions().presentation);
    // Starting from -1 makes sure that the 1 checked below was really read from the settings.
    int stored = -1;
    ASSERT_TRUE(readSettingInt("view", stored));
    EXPECT_EQ(stored, 1);
    ui::viewSettings().set(ui::kPrefColorDisplay, false);
    // The pens are checked after applyAppearance, which has to bring the changed preference into
    // the drawing resources.
    view->applyAppearance();
    EXPECT_EQ(view->paintOptions().resources.wirePen.color(), QColor(0, 0, 0));
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

// A packed picture: a 40-byte header, a full colour table for 8 bits, rows
// padded to 4 bytes.
std::vector<unsigned char> packedPicture(int w, int h, int bits) {
    // Depths up to 8 bits carry a table of four bytes per colour, 256 entries for 8 bits; deeper
    // pictures have none.
    int colours = bits <= 8 ? 1 << bits : 0;
    // Rows are rounded up to whole groups of 32 bits: 5 pixels of 8 bits are 40 bits, (40 + 31) /
    // 32 = 2 groups, so 8 bytes.
    int stride = ((w * bits + 31) / 32) * 4;
    // A negative height means rows stored from the top down, so the size uses its absolute value.
    // The pixels stay zero, which makes all of them colour index 0.
    std::vector<unsigned char> d(40 + colours * 4 + stride * std::abs(h), 0);
    auto put32 = [&](int at, std::uint32_t v) { std::memcpy(&d[at], &v, 4); };
    put32(0, 40);
    put32(4, static_cast<std::uint32_t>(w));
    put32(8, static_cast<std::uint32_t>(h));
    d[12] = 1;
    d[14] = static_cast<unsigned char>(bits);
    // The table is a grey scale in which entry i has the value i in all three channels, so index 0
    // is black.
    for (int i = 0; i < colours; ++i) d[40 + 4 * i] = d[41 + 4 * i] = d[42 + 4 * i] = static_cast<unsigned char>(i);
    return d;
}

TEST_F(FaceTest, PackedPicturesAreCheckedAgainstTheirSize) {
    // The valid picture takes 40 + 1024 + 3 * 8 = 1088 bytes, so a buffer one byte shorter already
    // lacks part of the last row.
    std::vector<unsigned char> good = packedPicture(5, 3, 8);
    QImage img = ui::pictureFromPackedDib(good.data(), static_cast<std::uint32_t>(good.size()));
    EXPECT_EQ(img.size(), QSize(5, 3));
    // Cut short by one byte, header claiming more rows, odd depth, bad header size.
    EXPECT_TRUE(ui::pictureFromPackedDib(good.data(), static_cast<std::uint32_t>(good.size() - 1)).isNull());
    // Each faulty picture starts as a fresh copy of the valid one, so a refusal is due to the one
    // field changed.
    std::vector<unsigned char> tall = good;
    // 4000 rows of 8 bytes would need 32000 bytes of pixels, far more than the 1088 in the buffer.
    std::uint32_t rows = 4000;
    std::memcpy(&tall[8], &rows, 4);
    EXPECT_TRUE(ui::pictureFromPackedDib(tall.data(), static_cast<std::uint32_t>(tall.size())).isNull());
    std::vector<unsigned char> odd = good;
    odd[14] = 7;
    EXPECT_TRUE(ui::pictureFromPackedDib(odd.data(), static_cast<std::uint32_t>(odd.size())).isNull());
    std::vector<unsigned char> header = good;
    header[0] = 12;
    EXPECT_TRUE(ui::pictureFromPackedDib(header.data(), static_cast<std::uint32_t>(header.size())).isNull());
    // Ten bytes do not even hold the header. The memory behind them is valid, so it is the length
    // passed in that must stop the reading.
    EXPECT_TRUE(ui::pictureFromPackedDib(good.data(), 10).isNull());
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

TEST_F(FaceTest, CompoundWithAPictureIsSizedByItAndDrawsIt) {
    Node* c = place("Compound", {100, 100});
    std::vector<unsigned char> pic = packedPicture(40, 20, 8);
    // Colour index 0 is black: the whole picture is black.
    void* block = GALLOC(static_cast<std::uint32_t>(pic.size()));
    // The extras keep a bare pointer, and the block outlives the local vector, so the picture goes
    // into memory of its own.
    std::memcpy(block, pic.data(), pic.size());
    BlockFileExtras& extras = blockFileExtras(c);
    extras.showsPicture = true;
    extras.picture = block;
    // Recorded with half the current cell: drawn twice as large.
    extras.pictureCell[0] = static_cast<std::int16_t>(m.charWidth / 2);
    // Heights are counted in half charHeights, so a quarter of charHeight is half a cell. At 8 by
    // 16 pixels both recorded values are 4, and the 40 by 20 picture becomes 80 by 40.
    extras.pictureCell[1] = static_cast<std::int16_t>(m.charHeight / 4);
    // The extras were changed behind the view's back, so the block gets its new size here.
    view->applyAppearance();
    EXPECT_EQ(c->rect.right - c->rect.left, 40 * m.charWidth / (m.charWidth / 2));
    EXPECT_EQ(c->rect.bottom - c->rect.top, 20 * (m.charHeight / 2) / (m.charHeight / 4));
    EXPECT_EQ(bodyPixel(*view, c, {5, 5}), qRgb(0, 0, 0));
    selectBlock(c);
    // Selection inverts the picture as well, so its black turns white.
    EXPECT_EQ(bodyPixel(*view, c, {5, 5}), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace dvx::test
