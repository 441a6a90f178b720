// A canvas on an empty diagram, prints of it to PDF files, and the
// outside tools that read them back: pdfinfo (page count, title),
// pdftotext (the words of a page and their boxes), pdftoppm (a page as an
// image) and rsvg-convert (an SVG as an image). Every file is kept in
// <build>/ui_print_out for looking at.
#pragma once

#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

#include "app/core_startup.h"
#include "files/diagram_font.h"
#include "files/page_settings.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/compound.h"
#include "model/connect.h"
#include "model/extensions.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/shell_state.h"
#include "model/tree.h"
#include "support/scripted_host.h"
#include "ui/canvas/canvas_geometry.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/draw_resources.h"
#include "ui/canvas/level_view.h"
#include "ui/canvas/view_settings.h"
#include "ui/print/print_job.h"

namespace dvx::test {

inline bool haveTool(const char* name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

// Runs a tool; its standard output, or a null array when it failed.
inline QByteArray runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    QByteArray out = p.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

inline QString outputDir() {
    QString dir = QString(DRAVEX_BINARY_DIR) + "/ui_print_out";
    QDir().mkpath(dir);
    return dir;
}

inline int pdfPageCount(const QString& pdf) {
    for (const QByteArray& line : runTool("pdfinfo", {pdf}).split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return -1;
}

inline QString pdfInfoField(const QString& pdf, const QByteArray& field) {
    for (const QByteArray& line : runTool("pdfinfo", {pdf}).split('\n'))
        if (line.startsWith(field + ":")) return QString::fromUtf8(line.mid(field.size() + 1).trimmed());
    return {};
}

inline QString pdfPageText(const QString& pdf, int page) {
    return QString::fromUtf8(runTool("pdftotext", {"-f", QString::number(page), "-l", QString::number(page),
                                                   "-layout", pdf, "-"}));
}

// The words of page `page` with their boxes in points (pdftotext -bbox).
struct PdfWord {
    QString text;
    QRectF box;
};
inline std::vector<PdfWord> pdfWords(const QString& pdf, int page) {
    std::vector<PdfWord> words;
    const QByteArray html = runTool("pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page),
                                                  pdf, "-"});
    int at = 0;
    while ((at = html.indexOf("<word ", at)) >= 0) {
        const int close = html.indexOf('>', at), end = html.indexOf("</word>", close);
        if (close < 0 || end < 0) break;
        const QByteArray tag = html.mid(at, close - at);
        auto attr = [&](const char* name) {
            const QByteArray key = QByteArray(name) + "=\"";
            const int i = tag.indexOf(key);
            return i < 0 ? 0.0 : tag.mid(i + key.size()).split('"').first().toDouble();
        };
        words.push_back({QString::fromUtf8(html.mid(close + 1, end - close - 1)),
                         QRectF(QPointF(attr("xMin"), attr("yMin")), QPointF(attr("xMax"), attr("yMax")))});
        at = end;
    }
    return words;
}

// Page `page` as an image of `dpi` pixels per inch, without smoothing.
inline QImage pdfPageImage(const QString& pdf, int page, double dpi) {
    const QString prefix = pdf.left(pdf.size() - 4) + QString("-p%1").arg(page);
    runTool("pdftoppm", {"-r", QString::number(dpi, 'f', 4), "-f", QString::number(page), "-l", QString::number(page),
                         "-aa", "no", "-aaVector", "no", "-png", "-singlefile", pdf, prefix});
    return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
}

inline bool isInk(QRgb c) { return qRed(c) < 200 || qGreen(c) < 200 || qBlue(c) < 200; }
inline bool similar(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 96 && std::abs(qGreen(a) - qGreen(b)) < 96 &&
           std::abs(qBlue(a) - qBlue(b)) < 96;
}

struct InkMatch {
    int ink = 0;          // ink pixels of `a`
    double matched = 0;   // fraction of them with a like pixel in `b` within one pixel
    QImage unmatched;     // `a` with its unmatched ink in magenta, for looking at
};

// How much of a's drawing b shows at the same place, allowing one pixel of
// displacement (two renderers place glyph and line edges differently).
// With `colours` false only ink against no ink counts (a renderer that
// smooths edges turns a one-pixel line into two paler ones).
// `inkLevel`: a pixel of `a` with a channel below it is ink.
inline InkMatch matchInk(const QImage& a, const QImage& b, QPoint offsetInB = {}, bool colours = true,
                         int inkLevel = 200) {
    InkMatch m;
    m.unmatched = a.copy();
    int found = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb c = a.pixel(x, y);
            if (qRed(c) >= inkLevel && qGreen(c) >= inkLevel && qBlue(c) >= inkLevel) continue;
            ++m.ink;
            bool ok = false;
            for (int dy = -1; dy <= 1 && !ok; ++dy)
                for (int dx = -1; dx <= 1 && !ok; ++dx) {
                    const QPoint q(x + dx + offsetInB.x(), y + dy + offsetInB.y());
                    if (b.valid(q) && (colours ? similar(c, b.pixel(q)) : isInk(b.pixel(q)))) ok = true;
                }
            if (ok) ++found;
            else m.unmatched.setPixel(x, y, qRgb(255, 0, 255));
        }
    m.matched = m.ink ? static_cast<double>(found) / m.ink : 0;
    return m;
}

// Bounding boxes of the connected areas of `colour` (within 60 per channel).
inline std::vector<QRect> colourBlobs(const QImage& img, QColor colour) {
    std::vector<QRect> blobs;
    std::vector<char> seen(static_cast<std::size_t>(img.width()) * img.height(), 0);
    auto like = [&](int x, int y) {
        const QRgb c = img.pixel(x, y);
        return std::abs(qRed(c) - colour.red()) < 60 && std::abs(qGreen(c) - colour.green()) < 60 &&
               std::abs(qBlue(c) - colour.blue()) < 60;
    };
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (seen[static_cast<std::size_t>(y) * img.width() + x] || !like(x, y)) continue;
            QRect box(x, y, 1, 1);
            std::vector<QPoint> stack{{x, y}};
            seen[static_cast<std::size_t>(y) * img.width() + x] = 1;
            while (!stack.empty()) {
                QPoint p = stack.back();
                stack.pop_back();
                box |= QRect(p, QSize(1, 1));
                const QPoint next[4] = {{p.x() + 1, p.y()}, {p.x() - 1, p.y()}, {p.x(), p.y() + 1}, {p.x(), p.y() - 1}};
                for (QPoint n : next) {
                    if (!img.valid(n)) continue;
                    char& s = seen[static_cast<std::size_t>(n.y()) * img.width() + n.x()];
                    if (s || !like(n.x(), n.y())) continue;
                    s = 1;
                    stack.push_back(n);
                }
            }
            if (box.width() > 2 && box.height() > 2) blobs.push_back(box);
        }
    return blobs;
}

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetCoreForTests();
        ui::resetViewSettings();
        ui::currentUserColours() = ui::defaultUserColours();
        resetPageSettings();
        installView(&canvasView);
        resetDiagramFont();
        view = std::make_unique<ui::LevelView>();
        canvasView.setLevelView(view.get());
        view->resize(900, 650);
        view->show();
        view->reloadLevel();
        QCoreApplication::processEvents();
        shellState().currentFileName = "/tmp/print/pages.dvx";
        updateTitle();
    }
    void TearDown() override {
        canvasView.setLevelView(nullptr);
        view.reset();
        installView(nullptr);
        resetCoreForTests();
    }

    static bool havePoppler() { return haveTool("pdfinfo") && haveTool("pdftoppm") && haveTool("pdftotext"); }

    Node* make(const char* type, int x, int y) {
        const BlockType* t = findBlockType(type);
        EXPECT_NE(t, nullptr) << type;
        Node* b = view->placeBlock(t, QPoint(x, y));
        EXPECT_NE(b, nullptr) << type;
        return b;
    }
    static bool wire(Node* from, Node* to, int port = 1) {
        return connectWarts(static_cast<Wart*>(from->outputs.items[0]), static_cast<Wart*>(to->inputs.items[port - 1]));
    }
    Node* compoundOf(std::initializer_list<Node*> blocks, const char* name) {
        deselectAll();
        for (Node* b : blocks) selectBlock(b);
        Node* c = createCompoundFromSelection();
        EXPECT_NE(c, nullptr);
        if (c) setBlockName(c, name);
        deselectAll();
        view->reloadLevel();
        return c;
    }

    // Prints to <out>/<name>.pdf; `configure` may change the printer first.
    ui::PrintResult print(const QString& name, ui::PrintRange range, Node* given = nullptr,
                          const std::function<void(QPrinter&)>& configure = {}, bool progress = false) {
        pdf = outputDir() + "/" + name + ".pdf";
        QFile::remove(pdf);
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
        if (configure) configure(printer);
        ui::PrintRequest request;
        request.given = given;
        request.range = range;
        request.screen = view->paintOptions();
        request.canvasClient = view->surface()->size();
        request.showProgress = progress;
        request.window = view.get();
        return ui::printDiagram(printer, request);
    }

    // The window's view as far as the canvas goes; a new compound gets its
    // name without asking.
    struct TestView : ui::CanvasView {
        bool askCompoundName(Node*) override { return true; }
    };
    TestView canvasView;
    std::unique_ptr<ui::LevelView> view;
    QString pdf;
};

}  // namespace dvx::test
