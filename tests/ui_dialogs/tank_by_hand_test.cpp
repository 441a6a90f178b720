// The tank example built from an empty diagram as a user builds it: blocks
// placed from the Blocks menu's placing mode with a click, wires dragged,
// signs flipped with a right click, every parameter typed into the dialog
// the double click opens, the plot's axis label into Plot Setup and the run
// into Simulation Setup. Saved, it equals examples/tank.dvx in every record
// but the positions.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cmath>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/core_startup.h"
#include "engine/sim_settings.h"
#include "files/diagram_reader.h"
#include "files/diagram_writer.h"
#include "files/view_scroll.h"
#include "model/blocks.h"
#include "model/edit.h"
#include "model/catalogue/catalogue.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/catalogue/block_type.h"
#include "model/shell_state.h"
#include "model/tree.h"
#include "dialog_test_support.h"
#include "ui/canvas/canvas_geometry.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/level_view.h"
#include "ui/canvas/view_settings.h"
#include "ui/dialogs/block_dialogs.h"
#include "ui/dialogs/data_file_dialogs.h"
#include "ui/dialogs/field_dialog.h"
#include "ui/dialogs/level_view_link.h"
#include "ui/dialogs/simulation_setup_dialog.h"

using dvx::Node;
using dvx::Wart;
using namespace dvx::test;

namespace {

Wart* inPort(Node* b, int port) { return static_cast<Wart*>(b->inputs.items[port - 1]); }
Wart* outPort(Node* b, int port) { return static_cast<Wart*>(b->outputs.items[port - 1]); }

QLineEdit* field(QWidget* dialog, int id) {
    return qobject_cast<QLineEdit*>(qobject_cast<dvx::ui::FieldDialog*>(dialog)->control(id));
}

// The records of a diagram file without the places: the positions and
// sizes of its blocks ("*<x>x<y>" and "*<w>x<h>" after a block record), the
// screen size and scroll state the file was written with, and the font's
// cell as measured on that screen ("Pn=<size>,<width>,<height>,<face>"
// keeps size and face).
QStringList recordsWithoutPlaces(QString text) {
    QStringList out;
    for (QString line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char(';')) || line.startsWith(QStringLiteral("PD=")) ||
            line.startsWith(QStringLiteral("Ps=")))
            continue;
        if (line.startsWith(QStringLiteral("Pn=")))
            line.remove(QRegularExpression(QStringLiteral("^Pn=-?\\d+\\K,\\d+,\\d+")));
        if (line.startsWith(QStringLiteral("N.")))
            line.remove(QRegularExpression(QStringLiteral("\\*-?\\d+x-?\\d+")));
        out << line;
    }
    return out;
}

}  // namespace

class TankByHandTests : public QObject {
    Q_OBJECT

    // The window's view as far as these gestures go: the canvas, and the
    // dialogs for the core's requests.
    struct WindowView : dvx::ui::CanvasView {
        bool openBlockDialog(Node* block) override { return dvx::ui::openBlockDialog(block, false, levelView()); }
        bool askCompoundName(Node* compound) override { return dvx::ui::askCompoundName(compound, levelView()); }
    };
    WindowView windowView_;
    std::unique_ptr<dvx::ui::LevelView> view_;

    QWidget* surface() const { return view_->surface(); }
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(surface(), b, {}, p); }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(surface(), b, {}, p); }
    void click(QPoint p) {
        press(p);
        release(p);
    }
    void rightClick(QPoint p) {
        press(p, Qt::RightButton);
        release(p, Qt::RightButton);
    }
    void doubleClick(QPoint p) {
        press(p);
        release(p);
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(p), surface()->mapToGlobal(QPointF(p)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface(), &e);
        release(p);
    }
    void drag(QPoint from, QPoint to) {
        press(from);
        QTest::mouseMove(surface(), (from + to) / 2);
        QTest::mouseMove(surface(), to);
        release(to);
    }
    Node* place(const char* type, QPoint at) {
        Node* b = view_->beginPlacing(dvx::findBlockType(type));
        QTest::mouseMove(surface(), at);
        click(at);
        return b;
    }
    QPoint centre(const Wart* w) const { return view_->connectorRect(w).center(); }
    QPoint body(const Node* b) const {
        const QRect r = dvx::ui::blockRect(b);
        return QPoint(r.left() + r.width() / 2, r.top() + 2);
    }
    void wire(Node* from, int out, Node* to, int in) { drag(centre(outPort(from, out)), centre(inPort(to, in))); }

    // Double click on the block, type the values into the parameter fields
    // in order, OK.
    void typeParameters(Node* block, const QStringList& values) {
        QString title;
        onNextModal([&](QWidget* dialog) {
            title = dialog->windowTitle();
            for (int i = 0; i < values.size(); ++i) typeInto(field(dialog, 286 + i), values[i]);
            pressOk(dialog);
        });
        doubleClick(body(block));
        QCOMPARE(title, QStringLiteral("Change Parameters"));
    }

    // Builds the example by hand on an empty diagram; the blocks in the
    // example's id order.
    void buildTank(std::vector<Node*>& made) {
        // The example's places, so that ours do not overlap.
        QVERIFY(dvx::loadDiagram(DRAVEX_SOURCE_DIR "/examples/tank.dvx", false) == 1);
        std::vector<std::pair<std::string, QPoint>> layout;
        const List& all = dvx::modelState().globalNodes;
        for (int i = 0; i < all.curSize; ++i) {
            auto* b = static_cast<Node*>(all.items[i]);
            if (b->parent == dvx::rootCompound())
                layout.emplace_back(b->blockType->name, QPoint(b->rect.left, b->rect.top));
        }
        QCOMPARE(int(layout.size()), 9);
        dvx::clearDiagram();
        freshModel();
        dvx::installView(&windowView_);
        view_->reloadLevel();

        for (auto& [type, at] : layout) made.push_back(place(type.c_str(), at));
        auto n = [&](int id) { return made[id - 1]; };
        for (Node* b : made) QVERIFY(b);
        const int wires[][4] = {{1, 1, 2, 1}, {8, 1, 2, 2}, {2, 1, 3, 1}, {3, 1, 4, 1}, {8, 1, 5, 1}, {4, 1, 6, 1},
                                {5, 1, 6, 2}, {6, 1, 7, 1}, {7, 1, 8, 1}, {8, 1, 9, 1}, {1, 1, 9, 2}};
        for (const auto& w : wires) {
            wire(n(w[0]), w[1], n(w[2]), w[3]);
            QVERIFY2(inPort(n(w[2]), w[3])->source == outPort(n(w[0]), w[1]),
                     qPrintable(QStringLiteral("%1.o%2 -> %3.i%4").arg(w[0]).arg(w[1]).arg(w[2]).arg(w[3])));
        }
        rightClick(centre(inPort(n(2), 2)));
        rightClick(centre(inPort(n(6), 2)));

        typeParameters(n(1), {"2"});
        typeParameters(n(3), {"3"});
        typeParameters(n(4), {"0", "5"});
        typeParameters(n(5), {"0.5"});
        typeParameters(n(7), {"0.25"});
        typeParameters(n(8), {"0", "0"});

        // The plot's axis label, through its own setup dialog.
        QString plotTitle;
        onNextModal([&](QWidget* dialog) {
            plotTitle = dialog->windowTitle();
            auto* xLabel = dialog->findChild<QLineEdit*>(QStringLiteral("xLabel"));
            QVERIFY(xLabel);
            typeInto(xLabel, QStringLiteral("Time (sec)"));
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        view_->setTool(dvx::ui::Tool::Parameters);
        click(body(n(9)));
        QCOMPARE(plotTitle, QStringLiteral("Plot Setup"));

        // The run: 0 to 100 by 0.1 (the method stays Runge Kutta 2nd order).
        onNextModal([](QWidget* dialog) {
            typeInto(field(dialog, dvx::ui::kSimEnd), QStringLiteral("100"));
            typeInto(field(dialog, dvx::ui::kSimStep), QStringLiteral("0.1"));
            pressOk(dialog);
        });
        QVERIFY(dvx::ui::openSimulationSetup(view_.get()));
        QVERIFY(dvx::diagramModified());

    }

    // An export block placed at `at`, fed by `source` and writing `file`,
    // all through the gestures and its dialog.
    void addExport(Node* source, QPoint at, const QString& file) {
        Node* out = place("export", at);
        QVERIFY(out);
        wire(source, 1, out, 1);
        QVERIFY(inPort(out, 1)->source == outPort(source, 1));
        QString title;
        onNextModal([&](QWidget* dialog) {
            title = dialog->windowTitle();
            typeInto(field(dialog, dvx::ui::kFileCtlName), file);
            pressOk(dialog);
        });
        doubleClick(body(out));
        QCOMPARE(title, QStringLiteral("Data File Export"));
        QCOMPARE(QString::fromUtf8(out->name), file);
    }

    // The rows a batch run of `diagram` writes to `data` (the "#" header
    // lines left out).
    QStringList batchRows(const QString& diagram, const QString& data) {
#ifndef DRAVEX_PROGRAM
        (void)diagram;
        (void)data;
        return {QStringLiteral("no program in this build")};
#else
        QProcess run;
        // The program alone: settings and log in the run's folder, no window
        // system and no session bus of the user's.
        const QString folder = QFileInfo(diagram).absolutePath();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder);
        env.insert(QStringLiteral("XDG_STATE_HOME"), folder);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "DRAVEX_LOG_DIR"})
            env.remove(QString::fromLatin1(name));
        run.setProcessEnvironment(env);
        run.setWorkingDirectory(folder);
        run.start(QStringLiteral(DRAVEX_PROGRAM), {QStringLiteral("-re"), diagram});
        if (!run.waitForFinished(30000)) {
            run.kill();
            run.waitForFinished();
            return {QStringLiteral("run did not end: ") + QString::fromUtf8(run.readAllStandardError())};
        }
        if (run.exitCode() != 0)
            return {QStringLiteral("run failed: ") + QString::fromUtf8(run.readAllStandardError())};
        QFile f(data);
        if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("no data file")};
        QStringList rows;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.startsWith(QLatin1Char('#'))) rows << line.trimmed();
        return rows;
#endif
    }

private slots:
    void init() {
        freshModel();
        dvx::resetMainView();
        dvx::ui::resetViewSettings();
        dvx::installView(&windowView_);
        view_ = std::make_unique<dvx::ui::LevelView>();
        windowView_.setLevelView(view_.get());
        dvx::ui::connectLevelView(view_.get());
        view_->resize(1100, 700);
        view_->show();
        view_->reloadLevel();
        QCoreApplication::processEvents();
    }
    void cleanup() {
        windowView_.setLevelView(nullptr);
        view_.reset();
        dvx::installView(nullptr);
        DVX_VERIFY_NO_DIALOG_LEFT_OPEN();
    }

    void builtFromAnEmptyDiagramEqualsTheExample() {
        QFile example(QStringLiteral(DRAVEX_SOURCE_DIR "/examples/tank.dvx"));
        QVERIFY(example.open(QIODevice::ReadOnly));
        QStringList expected = recordsWithoutPlaces(QString::fromUtf8(example.readAll()));
        // The texts of the integrator ("level") and of the plot ("Tank
        // level") have no dialog: these kinds cannot be renamed.
        expected.removeAll(QStringLiteral("n=\"level\""));
        expected.removeAll(QStringLiteral("n=\"Tank level\""));

        std::vector<Node*> made;
        buildTank(made);
        if (QTest::currentTestFailed()) return;
        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("tank.dvx"));
        QVERIFY(dvx::saveDiagram(saved.toUtf8().constData()));
        QFile written(saved);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QStringList got = recordsWithoutPlaces(QString::fromUtf8(written.readAll()));
        for (int i = 0; i < std::min(got.size(), expected.size()); ++i)
            QCOMPARE(got[i], expected[i]);
        QCOMPARE(got.size(), expected.size());
    }

    // An export block added by the same gestures to the diagram built by
    // hand and to the example: batch runs of both write the same rows.
    void exportedRunsOfBothAgree() {
#ifndef DRAVEX_PROGRAM
        QSKIP("the program is not part of this build");
#endif
        QTemporaryDir dir;
        std::vector<Node*> made;
        buildTank(made);
        if (QTest::currentTestFailed()) return;
        const QPoint exportAt(made[7]->rect.left, made[7]->rect.bottom + 60);
        const QString byHandData = dir.filePath(QStringLiteral("byhand.dat"));
        addExport(made[7], exportAt, byHandData);
        if (QTest::currentTestFailed()) return;
        const QString byHand = dir.filePath(QStringLiteral("byhand.dvx"));
        QVERIFY(dvx::saveDiagram(byHand.toUtf8().constData()));

        dvx::clearDiagram();
        QVERIFY(dvx::loadDiagram(DRAVEX_SOURCE_DIR "/examples/tank.dvx", false) == 1);
        view_->reloadLevel();
        Node* integrator = nullptr;
        const List& all = dvx::modelState().globalNodes;
        for (int i = 0; i < all.curSize; ++i) {
            auto* b = static_cast<Node*>(all.items[i]);
            if (b->kind == dvx::kKindIntegrator && b->parent == dvx::rootCompound()) integrator = b;
        }
        QVERIFY(integrator);
        const QString exampleData = dir.filePath(QStringLiteral("example.dat"));
        addExport(integrator, exportAt, exampleData);
        if (QTest::currentTestFailed()) return;
        const QString example = dir.filePath(QStringLiteral("example.dvx"));
        QVERIFY(dvx::saveDiagram(example.toUtf8().constData()));

        const QStringList rowsByHand = batchRows(byHand, byHandData);
        const QStringList rowsOfExample = batchRows(example, exampleData);
        QVERIFY2(rowsByHand.size() > 100, qPrintable(rowsByHand.join(QLatin1Char('|')).left(200)));
        QCOMPARE(rowsByHand, rowsOfExample);
        // The level settles where the inflow 3 (2 - L), inside the limits,
        // equals the outflow 0.5 L: L = 6 / 3.5 (the loop's rate is 0.875/s,
        // so after 100 s the last row holds it).
        const double last = rowsByHand.back().split(QRegularExpression(QStringLiteral("[\\s,]+"))).last().toDouble();
        QVERIFY2(std::abs(last - 6.0 / 3.5) < 1e-6, qPrintable(rowsByHand.back()));
    }
};

int runTankByHandTests(int argc, char** argv) {
    TankByHandTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "tank_by_hand_test.moc"
