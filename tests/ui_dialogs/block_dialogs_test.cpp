// The block dialogs opened by the parameter and rename gestures on real
// blocks: typing, OK and Cancel, and the model afterwards.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <cstring>

#include "app/dialog_rules/block_dialog_hooks.h"
#include "app/dialog_rules/parameter_fields.h"
#include "app/dialog_rules/rename_edit.h"
#include "app/dialog_rules/rename_rules.h"
#include "model/edits/button_toggle.h"
#include "model/edits/parameter_change.h"
#include "model/history.h"
#include "model/run_guard.h"
#include "engine/run_control.h"
#include "blocks/neural_net.h"
#include "app/dialog_rules/neural_setup_rules.h"
#include <functional>
#include <vector>
#include "model/shell_state.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/catalogue.h"
#include "blocks/data_file.h"
#include "blocks/linear_system.h"
#include "addons/host/realtime_driver.h"
#include "addons/host/user_function.h"
#include <cmath>
#include "engine/sim_settings.h"
#include "model/blocks.h"
#include "model/wart_lookup.h"
#include "model/compound.h"
#include "model/util/view.h"
#include "model/selection.h"
#include "files/unknown_records.h"
#include "model/edit.h"
#include "model/connect.h"
#include "model/model_state.h"
#include "files/diagram_writer.h"
#include "files/diagram_reader.h"
#include "dialog_test_support.h"
#include "ui/canvas/block_face.h"
#include "ui/dialogs/block_dialogs.h"
#ifdef DRAVEX_HAVE_DISPLAYS
#include <QPushButton>

#include "ui/displays/display_setup_edits.h"
#include "ui/displays/plot_widget.h"
#include "ui/displays/strip_chart_widget.h"
#endif
#include "ui/dialogs/data_file_dialogs.h"
#include "ui/dialogs/field_dialog.h"
#include "ui/dialogs/file_choice.h"
#include "ui/dialogs/level_view_link.h"
#include "ui/canvas/level_view.h"
#include "ui/canvas/operator_switch.h"
#include <QSignalSpy>
#include "ui/dialogs/linear_system_dialog.h"
#include "ui/dialogs/neural_net_dialog.h"
#include "ui/dialogs/rename_dialog.h"
#include "ui/dialogs/setup_edits.h"
#include "ui/dialogs/dde_link_dialog.h"
#include "blocks/dde_record.h"

using dvx::Node;
using dvx::ui::FieldDialog;
using namespace dvx::test;

namespace {

// Looks the type up in the catalogue by name and places one block of it at a fixed position. No
// test of the class below reads the coordinates, so several blocks may share the spot. The tests
// keep the plain pointer and do not delete it.
Node* make(const char* type) { return dvx::createBlockOfType(dvx::findBlockType(type), 10, 10); }

// Gives null when the widget is not a FieldDialog. Callers that use the result straight away
// therefore rely on the opened dialog being of that class; dialogs whose fields are found by
// object name go through namedEdit instead.
FieldDialog* asFieldDialog(QWidget* w) { return qobject_cast<FieldDialog*>(w); }

// The first cast is dereferenced, so the dialog has to be a FieldDialog. The second gives null
// when the id has no control or belongs to another kind of control, which
// manyAddonParametersUseTheLargerLayoutUpToTwelve uses to ask whether a field exists.
QLineEdit* lineEdit(QWidget* dialog, int id) {
    return qobject_cast<QLineEdit*>(asFieldDialog(dialog)->control(id));
}

// Seventeen significant digits tell two different doubles apart, so comparing the texts is as
// strict as comparing the values. Numbers that binary holds exactly print short, 0.25 as "0.25",
// while 0.1 would print as 0.10000000000000001. The hand-written expected texts below therefore
// use values such as 0.25, 0.125 and -7.5.
QString exact(double v) { return QString::number(v, 'g', 17); }

// Joins the items with one blank, in list order and without a trailing blank: a denominator of 1
// and 3 reads "1 3", and an empty list gives an empty text.
QString listText(const DList& list) {
    QStringList items;
    for (int i = 0; i < list.curSize; ++i) items << exact(list.items[i]);
    return items.join(QLatin1Char(' '));
}

// The files the setup cases read: a data file, a 1-D map table, a
// state-space system x' = -x + u1, x2' = -2 x2 + u2, y = x1 + x2.
void writeSetupFiles(const QTemporaryDir& dir) {
    // A file that cannot be opened is passed over without a message here; the case that reads it
    // then fails on its own expectations.
    auto write = [&](const char* name, const char* text) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        if (f.open(QIODevice::WriteOnly)) f.write(text);
    };
    // The header's start, end and interval agree with the five values below it: (2 - 0) / 0.5 + 1
    // = 5 points.
    write("levels.dat", "#I=0,2,0.5\n1\n2\n3\n4\n5\n");
    // Three rows of three numbers. The first column holds the keys 1, 2 and 4, and the other two
    // columns hold the values belonging to them.
    write("table.map", "1 10 100\n2 20 200\n4 40 400\n");
    // B has two columns and C has one row, so the system has two inputs, one output and two
    // states. The "state space from a file" case expects exactly these counts on the block.
    write("plant.m", "A = [-1 0; 0 -2]\nB = [1 0; 0 1]\nC = [1 1]\nD = [0 0]\n");
}

QString filePath(const QTemporaryDir& dir, const char* name) { return dir.filePath(QString::fromLatin1(name)); }

// A field of a Qt-built dialog by its object name.
QLineEdit* namedEdit(QWidget* dialog, const char* name) {
    // A wrong object name stops the whole test program with the name in the message, so callers
    // may use the result without a null check. The search covers nested children too, not just the
    // direct ones.
    QLineEdit* e = dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
    if (!e) qFatal("no field %s", name);
    return e;
}

// Whether the OK of "Plot Labels" inside "Plot Setup" handed over its edit.
bool& labelsGaveTheirEdit() {
    // The flag is a function-local static because the lambdas of the case table capture nothing,
    // yet the "plot labels" case has to carry a result from its fill step to its isItsEdit step.
    // It keeps its value between runs, so the fill step clears it first.
    static bool gave = false;
    return gave;
}

// What "Plot Setup" writes of a plot: its texts, Y bounds, point limit
// and whether the bounds are fixed.
QStringList plotSettings(const Node* b) {
    // The options are masked down to the fixed-bounds bit, so other option bits cannot make two
    // otherwise equal plots differ. The order of the list must match the expected lists of the
    // cases that use it.
    const dvx::PlotRecord* r = dvx::plotRecord(b);
    return QStringList{QString::fromLatin1(r->title), QString::fromLatin1(r->subtitle), QString::fromLatin1(r->yLabel),
                       exact(r->y.lower), exact(r->y.upper), QString::number(r->maxPoints),
                       QString::number(r->options & dvx::kPlotFixedBounds)};
}

// One setup dialog: the block, what is typed, which edit the OK gives,
// the settings the dialog writes (as text, compared exactly) and what
// they are after the OK, worked out from what was typed.
struct SetupCase {
    // Becomes the data row's name in the test report, so it should differ from row to row.
    const char* tag;
    // The catalogue name handed to make().
    const char* type;
    // Passed on as the second argument of openBlockDialog. For a userFunction block it chooses
    // "DLL Setup" instead of the parameter dialog.
    bool ctrl;
    // Makes the block ready; false when what it needs is not in this build.
    std::function<bool(Node*, const QTemporaryDir&)> prepare;
    // Runs inside the open dialog and leaves it open: the test itself presses OK afterwards. The
    // directory is the one writeSetupFiles has filled.
    std::function<void(QWidget*, const QTemporaryDir&)> fill;
    // Gets the edit applied last, read after the dialog has closed and before the step is
    // committed.
    std::function<bool(const dvx::DiagramEdit*)> isItsEdit;
    // Called four times in a run of the case: before the dialog, after it, after undo and after
    // redo. It must read everything from the block it is given, since after undo and redo the test
    // looks the block up again.
    std::function<QStringList(const Node*)> settings;
    // Takes the directory because several settings are full paths inside it, which differ from run
    // to run.
    std::function<QStringList(const QTemporaryDir&)> expected;
};

// Builds a check for one edit class. A dynamic_cast of a null pointer gives null, so when no edit
// was applied the check answers false instead of crashing. An edit derived from E is accepted as
// well.
template <typename E>
std::function<bool(const dvx::DiagramEdit*)> editIs() {
    return [](const dvx::DiagramEdit* e) { return dynamic_cast<const E*>(e) != nullptr; };
}

// What the import dialog writes: the name, the time column flag, the
// interval and the time column.
QStringList importSettings(const Node* b) {
    // A block without a name counts as having an empty one, so the state before the dialog can be
    // read too. Of the flags just the time column bit is compared.
    const dvx::DataFileRecord* r = dvx::dataFileRecord(b);
    return {QString::fromUtf8(b->name ? b->name : ""), QString::number(r->flags & dvx::kDataTimeColumn),
            exact(r->interval), QString::number(r->timeColumn)};
}

// The table is built at the first call and lives until the program ends. Handing out a reference
// lets the data function pass a plain row index through Qt Test, and the test fetches the case
// again by that index, since a struct of std::function members is no ready-made Qt Test column
// type.
const std::vector<SetupCase>& setupCases() {
    static const std::vector<SetupCase> cases = {
        {"import interval", "import", false, nullptr,
         [](QWidget* d, const QTemporaryDir& dir) {
             // Calls the dialog's own reaction to a chosen file directly, so no file chooser has
             // to open.
             static_cast<dvx::ui::DataFileDialog*>(d)->fileChosen(filePath(dir, "levels.dat"));
             clickButton(asFieldDialog(d)->control(dvx::ui::kFileCtlFixedInterval));
             // The file's header says 0.5, so a stored 0.25 shows that the typed interval won over
             // the one read from the file.
             typeInto(lineEdit(d, dvx::ui::kFileCtlInterval), QStringLiteral("0.25"));
         },
         editIs<dvx::ui::DataFileSetup>(), importSettings,
         [](const QTemporaryDir& dir) {
             // a fixed interval: no time column flag; 0.25 typed
             return QStringList{filePath(dir, "levels.dat"), QStringLiteral("0"), QStringLiteral("0.25"),
                                QStringLiteral("1")};
         }},
        {"export options", "export", false, nullptr,
         [](QWidget* d, const QTemporaryDir& dir) {
             // The export file does not have to exist beforehand: the expected result is just the
             // typed path stored as the block's name.
             typeInto(lineEdit(d, dvx::ui::kFileCtlName), filePath(dir, "out.dat"));
             typeInto(lineEdit(d, dvx::ui::kFileCtlPrecision), QStringLiteral("7"));
             clickButton(asFieldDialog(d)->control(dvx::ui::kFileCtlAppend));
         },
         editIs<dvx::ui::DataFileSetup>(),
         [](const Node* b) {
             // The expected append value is the flag's own bit, not 1, because the flags are
             // masked and not turned into a bool.
             const dvx::DataFileRecord* r = dvx::dataFileRecord(b);
             return QStringList{QString::fromUtf8(b->name ? b->name : ""), QString::number(r->precision),
                                QString::number(r->flags & dvx::kDataAppend)};
         },
         [](const QTemporaryDir& dir) {
             return QStringList{filePath(dir, "out.dat"), QStringLiteral("7"), QString::number(dvx::kDataAppend)};
         }},
        {"map made 2-D", "map", false, nullptr,
         [](QWidget* d, const QTemporaryDir& dir) {
             static_cast<dvx::ui::DataFileDialog*>(d)->fileChosen(filePath(dir, "table.map"));
             // Turning the map 2-D changes its connectors as well as a flag, so the settings
             // include the input count, which has to come out as 2. Undo then has to take the
             // second input away again.
             clickButton(qobject_cast<QRadioButton*>(asFieldDialog(d)->control(dvx::ui::kMapTwoDimensional)));
         },
         editIs<dvx::ui::DataFileSetup>(),
         [](const Node* b) {
             return QStringList{QString::fromUtf8(b->name ? b->name : ""),
                                QString::number(dvx::dataFileRecord(b)->flags & dvx::kDataTwoDimensional),
                                QString::number(int(b->inputs.curSize))};
         },
         [](const QTemporaryDir& dir) {
             return QStringList{filePath(dir, "table.map"), QString::number(dvx::kDataTwoDimensional),
                                QStringLiteral("2")};
         }},
        {"transfer function polynomials", "transferFunction", false, nullptr,
         [](QWidget* d, const QTemporaryDir&) {
             // Gain 4 times numerator 2 gives the expected product 8. The denominator "1 3" is of
             // first order, which gives the one expected state, and 0.5 is that state's initial
             // value.
             typeInto(lineEdit(d, dvx::ui::kLinGain), QStringLiteral("4"));
             typeInto(lineEdit(d, dvx::ui::kLinNumerator), QStringLiteral("2"));
             typeInto(lineEdit(d, dvx::ui::kLinDenominator), QStringLiteral("1 3"));
             typeInto(lineEdit(d, dvx::ui::kLinInitial), QStringLiteral("0.5"));
         },
         editIs<dvx::ui::LinearSystemSetup>(),
         [](const Node* b) {
             // With an empty numerator the product is written as 0 instead of reading item 0 of an
             // empty list.
             const dvx::LinearSystemRecord* r = dvx::linearSystemRecord(b);
             // The stored gain and numerator may trade a factor: their
             // product is what was typed.
             return QStringList{exact(r->gain * (r->numerator.curSize ? r->numerator.items[0] : 0)),
                                listText(r->denominator), listText(r->initialValue),
                                QString::number(dvx::linearStateCount(r))};
         },
         [](const QTemporaryDir&) {
             return QStringList{QStringLiteral("8"), QStringLiteral("1 3"), QStringLiteral("0.5"),
                                QStringLiteral("1")};
         }},
        {"state space from a file", "stateSpace", false, nullptr,
         [](QWidget* d, const QTemporaryDir& dir) {
             // The source is switched to the M-file before its path is typed. The matrices are
             // then taken from plant.m, so no polynomial is typed in this case.
             clickButton(asFieldDialog(d)->control(dvx::ui::kLinMFile));
             typeInto(lineEdit(d, dvx::ui::kLinFile), filePath(dir, "plant.m"));
         },
         editIs<dvx::ui::LinearSystemSetup>(),
         [](const Node* b) {
             // The connector counts are part of the settings because the file's matrices decide
             // them: after undo the block must have its former inputs and outputs again, not just
             // its former record.
             return QStringList{QString::fromUtf8(b->name ? b->name : ""), QString::number(int(b->inputs.curSize)),
                                QString::number(int(b->outputs.curSize)),
                                QString::number(dvx::linearStateCount(dvx::linearSystemRecord(b)))};
         },
         [](const QTemporaryDir& dir) {
             return QStringList{filePath(dir, "plant.m"), QStringLiteral("2"), QStringLiteral("1"),
                                QStringLiteral("2")};
         }},
        {"neural net rates", "neuralNet", false, nullptr,
         [](QWidget* d, const QTemporaryDir&) {
             // 0.125 and 0.75 are exact in binary, so their 17-digit texts equal the typed ones.
             // The weight file ends up as the block's name, which is where the settings read it.
             typeInto(lineEdit(d, dvx::ui::kNetLearnRate), QStringLiteral("0.125"));
             typeInto(lineEdit(d, dvx::ui::kNetWeightRange), QStringLiteral("0.75"));
             typeInto(lineEdit(d, dvx::ui::kNetWeightFile), QStringLiteral("w.net"));
         },
         editIs<dvx::ui::NeuralNetSetup>(),
         [](const Node* b) {
             const dvx::NeuralNetRecord* r = dvx::neuralNetRecord(b);
             return QStringList{exact(r->learnRate), exact(r->weightRange), QString::fromUtf8(b->name ? b->name : "")};
         },
         [](const QTemporaryDir&) {
             return QStringList{QStringLiteral("0.125"), QStringLiteral("0.75"), QStringLiteral("w.net")};
         }},
        {"dde link ranges", "DDE", false, nullptr,
         [](QWidget* d, const QTemporaryDir&) {
             // The cast relies on the ddeLink hook that the test installs before opening: that
             // hook is what makes this dialog a DdeLinkDialog.
             auto* dialog = static_cast<dvx::ui::DdeLinkDialog*>(d);
             typeInto(dialog->serverTopicField(), QStringLiteral("Sheet|book1"));
             typeInto(dialog->sendItemField(), QStringLiteral("R1C1:R3C1"));
             typeInto(dialog->receiveItemField(), QStringLiteral("R1C1:R1C2"));
             typeInto(dialog->timeoutField(), QStringLiteral("3.5"));
         },
         editIs<dvx::ui::DdeLinkSetup>(),
         [](const Node* b) {
             // The last two entries are the connector counts, so the case covers both the stored
             // texts and the connectors that follow from the ranges.
             const dvx::DdeLinkRecord* r = dvx::ddeRecord(b);
             return QStringList{QString::fromLocal8Bit(r->serverTopic), QString::fromLocal8Bit(r->sendItem),
                                QString::fromLocal8Bit(r->receiveItem), exact(r->dataTimeout),
                                QString::number(int(b->inputs.curSize)), QString::number(int(b->outputs.curSize))};
         },
         [](const QTemporaryDir&) {
             // three rows sent, two columns received
             return QStringList{QStringLiteral("Sheet|book1"), QStringLiteral("R1C1:R3C1"), QStringLiteral("R1C1:R1C2"),
                                QStringLiteral("3.5"), QStringLiteral("3"), QStringLiteral("2")};
         }},
        {"add-on parameters", "userFunction", false,
         [](Node* b, const QTemporaryDir&) {
             // The name comes first because setupUserFunction works from it: the part before the
             // dot is the library and the part after it the function. When the library does not
             // load, the false result makes the test skip the row.
             dvx::setBlockName(b, "minmaxlib.MINMAX");
             dvx::setupUserFunction(b, false);
             return dvx::userFunctionRecord(b)->library != nullptr && b->params;
         },
         [](QWidget* d, const QTemporaryDir&) {
             // Values the diagram text keeps exactly (it writes 14 digits).
             typeInto(lineEdit(d, 286), QStringLiteral("0.25"));
             // The value fields have consecutive ids from 286 on, so 287 is the second parameter.
             // It ends up in params[1].
             typeInto(lineEdit(d, 287), QStringLiteral("-7.5"));
         },
         editIs<dvx::ui::AddonParameterChange>(),
         [](const Node* b) {
             // A block without a parameter block gives an empty list, which cannot equal the two
             // expected values, so the row fails by comparison and not by a null pointer.
             if (!b->params) return QStringList{};
             return QStringList{exact(b->params[0]), exact(b->params[1])};
         },
         [](const QTemporaryDir&) { return QStringList{QStringLiteral("0.25"), QStringLiteral("-7.5")}; }},
        {"dll setup", "userFunction", true,
         [](Node* b, const QTemporaryDir&) {
             // Gives both halves of the name, so the case can change the library half alone and
             // see that the function half stays: "mylib.Filter" becomes "other.Filter".
             dvx::setBlockName(b, "mylib.Filter");
             return true;
         },
         [](QWidget* d, const QTemporaryDir&) {
             typeInto(lineEdit(d, dvx::ui::kDllLibrary), QStringLiteral("other"));
         },
         editIs<dvx::ui::DllSetupChange>(),
         [](const Node* b) { return QStringList{QString::fromUtf8(b->name ? b->name : "")}; },
         [](const QTemporaryDir&) { return QStringList{QStringLiteral("other.Filter")}; }},
        // The display setups: a plot's texts, bounds and point limit, the
        // trace labels of its "Label Signals..." (joined in the same step),
        // a strip chart's widths, a meter's style, title and first meter.
        {"plot setup", "plot", false, nullptr,
         [](QWidget* d, const QTemporaryDir&) {
             // The fields of this dialog are found by object name, not by control id. Each typed
             // value ends up in one entry of plotSettings, the bounds there being listed lower
             // first.
             typeInto(namedEdit(d, "title"), QStringLiteral("Tank level"));
             typeInto(namedEdit(d, "subtitle"), QStringLiteral("run 2"));
             typeInto(namedEdit(d, "yLabel"), QStringLiteral("Height"));
             typeInto(namedEdit(d, "yUpper"), QStringLiteral("8"));
             typeInto(namedEdit(d, "yLower"), QStringLiteral("-2"));
             typeInto(namedEdit(d, "maxPoints"), QStringLiteral("500"));
             // the diagram keeps a plot's bounds only when they are fixed
             clickButton(d->findChild<QCheckBox*>(QStringLiteral("fixedBounds")));
         },
         editIs<dvx::ui::PlotSetupChange>(), plotSettings,
         [](const QTemporaryDir&) {
             return QStringList{QStringLiteral("Tank level"), QStringLiteral("run 2"), QStringLiteral("Height"),
                                QStringLiteral("-2"), QStringLiteral("8"), QStringLiteral("500"),
                                QString::number(dvx::kPlotFixedBounds)};
         }},
        {"plot labels", "plot", false, nullptr,
         [](QWidget* d, const QTemporaryDir&) {
             // Cleared first, so that a value left from an earlier run of the row cannot stand in
             // for this one.
             labelsGaveTheirEdit() = false;
             // The handler for the inner dialog has to be in place before the button is clicked,
             // since the click opens that dialog modally and comes back after it has closed.
             onNextModal([](QWidget* labels) {
                 const char* typed[] = {"level", "flow", "third", "valve"};
                 for (int i = 0; i < 4; ++i)
                     typeInto(namedEdit(labels, QStringLiteral("input%1").arg(i + 1).toLatin1().constData()),
                              QString::fromLatin1(typed[i]));
                 // Closes the inner dialog alone. The outer "Plot Setup" stays open until the test
                 // presses its OK.
                 pressOk(labels);
             });
             clickButton(d->findChild<QPushButton*>(QStringLiteral("labelSignals")));
             // This is the moment to look at the inner edit: the outer OK applies a
             // PlotSetupChange, which then takes its place as the last applied edit.
             labelsGaveTheirEdit() = dynamic_cast<const dvx::ui::PlotLabelsChange*>(dvx::lastAppliedEdit()) != nullptr;
         },
         [](const dvx::DiagramEdit* e) {
             // Both edits are needed: the remembered one of the inner dialog and the setup edit of
             // the outer one.
             return labelsGaveTheirEdit() && dynamic_cast<const dvx::ui::PlotSetupChange*>(e) != nullptr;
         },
         [](const Node* b) {
             // Lists the labels of all traces, so the expected four texts also fix the number of
             // traces and their order.
             QStringList labels;
             for (const auto& t : dvx::plotRecord(b)->traces) labels << QString::fromLatin1(t.label);
             return labels;
         },
         [](const QTemporaryDir&) {
             return QStringList{QStringLiteral("level"), QStringLiteral("flow"), QStringLiteral("third"),
                                QStringLiteral("valve")};
         }},
        {"strip chart widths", "stripChart", false, nullptr,
         [](QWidget* d, const QTemporaryDir&) {
             typeInto(namedEdit(d, "title"), QStringLiteral("Levels"));
             typeInto(namedEdit(d, "totalWidth"), QStringLiteral("8"));
             typeInto(namedEdit(d, "displayedWidth"), QStringLiteral("3"));
         },
         editIs<dvx::ui::PlotSetupChange>(),
         [](const Node* b) {
             // The displayed width is listed before the total width, the other way round from the
             // typing order, hence the expected 3 before 8.
             const dvx::PlotRecord* r = dvx::plotRecord(b);
             return QStringList{QString::fromLatin1(r->title), exact(r->stripFields.displayedWidth),
                                exact(r->stripFields.totalWidth)};
         },
         [](const QTemporaryDir&) {
             return QStringList{QStringLiteral("Levels"), QStringLiteral("3"), QStringLiteral("8")};
         }},
        {"meter setup", "meter", false, nullptr,
         [](QWidget* d, const QTemporaryDir&) {
             // The typed bounds and label belong to the block's first meter, while the style and
             // the window title are settings of the block as a whole.
             typeInto(namedEdit(d, "upperBound"), QStringLiteral("5"));
             typeInto(namedEdit(d, "lowerBound"), QStringLiteral("-5"));
             typeInto(namedEdit(d, "axisLabel"), QStringLiteral("Torque"));
             typeInto(namedEdit(d, "windowTitle"), QStringLiteral("Motor"));
             clickButton(d->findChild<QRadioButton*>(QStringLiteral("bar")));
         },
         editIs<dvx::ui::MeterSetupChange>(),
         [](const Node* b) {
             const dvx::MeterRecord* r = dvx::meterRecord(b);
             const dvx::MeterEntry& m = r->meters[0];
             return QStringList{exact(m.upper), exact(m.lower), QString::fromLatin1(m.label),
                                QString::number(int(r->style)), QString::fromLatin1(dvx::meterTitle(b))};
         },
         [](const QTemporaryDir&) {
             return QStringList{QStringLiteral("5"), QStringLiteral("-5"), QStringLiteral("Torque"),
                                QString::number(int(dvx::kMeterBar)), QStringLiteral("Motor")};
         }},
    };
    return cases;
}

}  // namespace

// The usual pattern in these tests is to register what to do with the dialog through onNextModal
// and then call the function that opens it. That call is modal and returns after the handler has
// closed the dialog, so results go into locals captured by reference and are checked afterwards. A
// handler that expects a refused OK must press Cancel as well, or the call would not come back.
class BlockDialogTests : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and before each row of a data-driven one, so
    // blocks, flags and messages do not carry over from row to row.
    void init() { freshModel(); }
    // Runs after each test function or row, also after a failed one, so a dialog left open is
    // reported with the test that left it and does not disturb the next one.
    void cleanup() { DVX_VERIFY_NO_DIALOG_LEFT_OPEN(); }

    // Typing into "Change Parameters" and pressing OK: accepted texts store
    // the set and working values; refused ones keep the dialog open with the
    // message and the focus in that field.
    void changeParameters_data() {
        // The column "stored" is the value expected afterwards in both outcomes: the parsed number
        // when the text is accepted, and the block's untouched initial value when it is refused,
        // such as 1 for the gain.
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("stored");
        QTest::newRow("PI in gain") << "gain" << 0 << "PI" << true << 3.141592653589793;
        // The constant is the ten-digit 2.718281828 and not the full value of e. The two differ by
        // about 5e-10, more than the relative 1e-12 or so that QCOMPARE allows for doubles, so the
        // row tells them apart.
        QTest::newRow("e in sinusoid") << "sinusoid" << 1 << "e" << true << 2.718281828;
        QTest::newRow("Pi in third field") << "sinusoid" << 2 << "Pi" << true << 3.141592653589793;
        QTest::newRow("blanks around") << "limit" << 1 << " 2.5 " << true << 2.5;
        QTest::newRow("exponent") << "limit" << 0 << "-1e3" << true << -1000.0;
        // A comma does not count as a decimal sign, and the part before it is not taken either:
        // the gain stays at 1 and does not become 1 or 1.5 by way of a partly read text.
        QTest::newRow("decimal comma") << "gain" << 0 << "1,5" << false << 1.0;
        QTest::newRow("cut exponent") << "gain" << 0 << "1e" << false << 1.0;
        QTest::newRow("empty") << "limit" << 1 << "" << false << 100.0;
    }
    void changeParameters() {
        QFETCH(QString, type);
        QFETCH(int, index);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(double, stored);
        Node* block = make(type.toUtf8().constData());
        dvx::setDiagramModified(false);
        // The parameters are stored twice in one array: the first n entries are the working values
        // and the next n the set values. For a gain n is 1, so params[0] is the working value and
        // params[1] the set one.
        const int n = dvx::blockParamCount(block);
        bool stayedOpen = false;
        QString focusedAfterRefusal;
        onNextModal([&](QWidget* dialog) {
            QLineEdit* field = lineEdit(dialog, 286 + index);
            typeInto(field, typed);
            pressOk(dialog);
            stayedOpen = dialog->isVisible();
            if (stayedOpen) {
                // The focus is read while the dialog is still open, because closing it moves the
                // focus away. Storing a text instead of checking here leaves the comparison to the
                // test body.
                focusedAfterRefusal = QApplication::focusWidget() == field ? "value field" : "elsewhere";
                // A refused OK leaves the modal dialog running, so it has to be cancelled for
                // openBlockDialog to return. That makes the return value false for the refused
                // rows.
                pressCancel(dialog);
            }
        });
        const bool ok = dvx::ui::openBlockDialog(block, false, nullptr);
        QCOMPARE(ok, accepted);
        QCOMPARE(stayedOpen, !accepted);
        QCOMPARE(block->params[n + index], stored);   // set value
        QCOMPARE(block->params[index], stored);       // working value
        QCOMPARE(dvx::diagramModified(), accepted);
        if (!accepted) {
            // The message quotes the text as typed: "1,5" gives "Invalid number '1,5'", and the
            // empty field gives a pair of quotes with nothing between them.
            QCOMPARE(QString::fromStdString(recordingHost().lastMessage()),
                     QStringLiteral("Invalid number '%1'").arg(typed));
            QCOMPARE(focusedAfterRefusal, QStringLiteral("value field"));
        }
    }

    // The core's own requests: a new compound's name and a data file
    // block's dialog come to these dialogs once they are installed.
    void coreRequestsOpenTheDialogs() {
        // The core asks through its view; a window's view passes the
        // requests on as this one does.
        struct WindowView : dvx::HeadlessView {
            bool openBlockDialog(Node* block) override { return dvx::ui::openBlockDialog(block, false, nullptr); }
            bool askCompoundName(Node* compound) override { return dvx::ui::askCompoundName(compound, nullptr); }
        } windowView;
        // The core now holds a pointer to a local object. The call with nullptr further down takes
        // it out again before the object goes out of scope.
        dvx::setView(&windowView);
        Node* gain = make("gain");
        dvx::selectBlock(gain);
        onNextModal([](QWidget* dialog) {
            auto* text = dialog->findChild<QTextEdit*>();
            // Selecting everything first makes the typed name replace the text the dialog starts
            // with instead of being added to it.
            text->selectAll();
            QTest::keyClicks(text, QStringLiteral("Plant"));
            pressOk(dialog);
        });
        // Creating the compound makes the core ask the view for a name, which opens the rename
        // dialog, so this call returns after the handler above has pressed OK. The selection made
        // earlier is what gets wrapped.
        Node* compound = dvx::createCompoundFromSelection();
        QVERIFY(compound);
        QCOMPARE(QByteArray(compound->name), QByteArray("Plant"));

        Node* import = make("import");
        QString title;
        onNextModal([&](QWidget* dialog) {
            title = dialog->windowTitle();
            // OK without a change still counts as confirmed, so the view's answer to the core is
            // true.
            pressOk(dialog);
        });
        const bool confirmed = dvx::view().openBlockDialog(import);
        dvx::setView(nullptr);
        QVERIFY(confirmed);
        QCOMPARE(title, QStringLiteral("Data File Import"));
    }

    // The third argument of applyRename says whether the text is a picture to show. With true the
    // file is loaded and both the flag and the picture are set; renaming again with false has to
    // clear both, not just the flag.
    void compoundPictureIsLoadedOnlyWithUseBitmap() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("face.bmp"));
        // A 1 x 1 24-bit Windows bitmap: file header, information header, one
        // pixel row padded to 4 bytes.
        QByteArray bmp;
        // Appends the lowest bytes of a number, low byte first, as the bitmap format wants them:
        // le(58, 4) adds 3A 00 00 00.
        auto le = [&bmp](quint32 v, int bytes) {
            for (int i = 0; i < bytes; ++i) bmp.append(char((v >> (8 * i)) & 0xFF));
        };
        bmp.append("BM");
        // The file is 58 bytes long: 14 for the file header, 40 for the information header and 4
        // for the pixel row. The pixels therefore start at byte 14 + 40 = 54.
        le(58, 4); le(0, 4); le(54, 4);
        // The information header's own size, width 1, height 1, one plane, 24 bits per pixel, no
        // compression and 4 bytes of pixel data. These must agree with the sizes in the file
        // header.
        le(40, 4); le(1, 4); le(1, 4); le(1, 2); le(24, 2); le(0, 4); le(4, 4);
        le(2835, 4); le(2835, 4); le(0, 4); le(0, 4);
        // Writes 00 FF 00 00: blue 0, green 255, red 0 and one padding byte, which is a single
        // green pixel.
        le(0x00FF00, 4);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bmp);
        // Closing writes out the buffered bytes, so that applyRename finds the whole bitmap on
        // disk.
        f.close();
        Node* compound = dvx::createBlock(&dvx::compoundBlockType(), 0, 0, 0, 0);
        QVERIFY(dvx::applyRename(compound, path.toStdString(), true));
        QVERIFY(dvx::blockFileExtras(compound).showsPicture);
        QVERIFY(dvx::blockFileExtras(compound).picture);
        QVERIFY(dvx::applyRename(compound, "Plant", false));
        QVERIFY(!dvx::blockFileExtras(compound).showsPicture);
        QVERIFY(!dvx::blockFileExtras(compound).picture);
    }

    // Nothing is typed, so the one change that could remain is the one made by opening the dialog.
    // Cancel has to restore the 0.01 even though it is below the step size of 0.1.
    void exportCancelUndoesTheIntervalSetupOfOpening() {
        dvx::simSettings().stepSize = 0.1;
        Node* block = make("export");
        dvx::DataFileRecord* r = dvx::dataFileRecord(block);
        r->interval = 0.01;   // below the step: opening the dialog raises it
        onNextModal([](QWidget* dialog) { pressCancel(dialog); });
        QVERIFY(!dvx::ui::openBlockDialog(block, false, nullptr));
        QCOMPARE(r->interval, 0.01);
    }

    void levelViewRequestsOpenTheDialogs() {
        dvx::ui::LevelView view;
        // Connects the view's request signals to the dialogs. After that an emitted request runs
        // the whole dialog before the emit returns, which is why the parameter can be checked on
        // the next line.
        dvx::ui::connectLevelView(&view);
        QSignalSpy changed(&view, &dvx::ui::LevelView::modelChanged);
        Node* gain = make("gain");
        Node* label = make("wireLabel");
        onNextModal([](QWidget* dialog) {
            typeInto(lineEdit(dialog, 286), QStringLiteral("4"));
            pressOk(dialog);
        });
        emit view.blockDialogRequested(gain, false);
        // A gain has one parameter, so index 1 is its set value and index 0 the working one.
        QCOMPARE(gain->params[1], 4.0);
        onNextModal([](QWidget* dialog) { pressCancel(dialog); });
        emit view.renameRequested(label);
        // The accepted parameter change reports one model change; the cancelled rename must not
        // add a second.
        QCOMPARE(changed.count(), 1);
    }

    void changeParametersShowsCatalogueLabelsAndCancelKeepsValues() {
        Node* block = make("sinusoid");
        dvx::setDiagramModified(false);
        // A sinusoid has three parameters, so six doubles cover both the working and the set
        // values. Comparing all of them shows that Cancel left neither half changed.
        const std::vector<double> before(block->params, block->params + 6);
        QStringList labels;
        QString group;
        onNextModal([&](QWidget* dialog) {
            // The labels have consecutive ids from 270 on, parallel to the value fields from 286
            // on: label 270 + i belongs to field 286 + i.
            for (int i = 0; i < 3; ++i)
                labels << qobject_cast<QLabel*>(asFieldDialog(dialog)->control(270 + i))->text();
            group = dialog->findChild<QGroupBox*>()->title();
            typeInto(lineEdit(dialog, 286), QStringLiteral("7"));
            pressCancel(dialog);
        });
        QVERIFY(!dvx::ui::openBlockDialog(block, false, nullptr));
        QCOMPARE(labels, (QStringList{"Time Delay(sec)", "Frequency (rad/sec)", "Amplitude"}));
        QCOMPARE(group, QStringLiteral("Change sinusoid block parameters"));
        QCOMPARE(std::vector<double>(block->params, block->params + 6), before);
        QVERIFY(!dvx::diagramModified());
    }

    // No handler is registered, since none of these calls may open a dialog. A button is switched
    // at once; "abs" and the rename of a gain are answered with a message and the result false.
    void blocksWithoutDialogs() {
        Node* button = make("button");
        // For a button the result is its new state and not a confirmation: true when the press
        // turned it on, and false at the next press, which turns it off.
        QVERIFY(dvx::ui::openBlockDialog(button, false, nullptr));
        QVERIFY(button->flags & dvx::kNodeHighlighted);
        QVERIFY(dvx::ui::openBlockDialog(button, false, nullptr) == false);   // on: cleared
        QVERIFY(!(button->flags & dvx::kNodeHighlighted));
        QVERIFY(recordingHost().messages.empty());
        QVERIFY(!dvx::ui::openBlockDialog(make("abs"), false, nullptr));
        QCOMPARE(recordingHost().lastMessage(), std::string("Sorry, no parameters for that function"));
        QVERIFY(!dvx::ui::renameBlock(make("gain"), nullptr));
        QCOMPARE(recordingHost().lastMessage(), std::string("Cannot rename that block."));
    }

    void variableRenameRefusesEmptyAndAppliesTheVectorRule() {
        // A second, named variable has to exist so that the combo box has a name to offer.
        Node* other = make("variable");
        dvx::setBlockName(other, "level");
        Node* v = make("variable");
        QStringList offered;
        bool stayedOpen = false;
        onNextModal([&](QWidget* dialog) {
            auto* combo = dialog->findChild<QComboBox*>();
            for (int i = 0; i < combo->count(); ++i) offered << combo->itemText(i);
            // An empty name is refused, so the same dialog is used twice: the handler notes that
            // it stayed open and then types a valid name and presses OK again.
            typeInto(combo->lineEdit(), QString());
            pressOk(dialog);
            stayedOpen = dialog->isVisible();
            typeInto(combo->lineEdit(), QStringLiteral("flow[]"));
            pressOk(dialog);
        });
        QVERIFY(dvx::ui::openBlockDialog(v, false, nullptr));
        QVERIFY(stayedOpen);
        // The refusal is the first message recorded; front() keeps the check apart from messages
        // that may follow it.
        QCOMPARE(recordingHost().messages.front(), std::string("No name specified!"));
        QVERIFY(offered.contains(QStringLiteral("level")));
        QCOMPARE(QByteArray(v->name), QByteArray("flow[]"));
        // The brackets at the end of the name make the variable carry vectors, so its input and
        // its output must both have the vector flag.
        QVERIFY(dvx::inputWart(v, 1)->flags & dvx::kWartVector);
        QVERIFY(dvx::outputWart(v, 1)->flags & dvx::kWartVector);
        QVERIFY(dvx::diagramModified());
    }

    // The dialog is confirmed by a plain Enter in the text field, so there is no pressOk here. If
    // Enter added a line instead, the name would not be "tank\nlevel", and if Ctrl+Enter
    // confirmed, "level" would be missing.
    void setupTextTakesCtrlEnterAsANewLineAndEnterAsOk() {
        Node* label = make("wireLabel");
        onNextModal([&](QWidget* dialog) {
            auto* text = dialog->findChild<QTextEdit*>();
            text->setFocus();
            text->selectAll();
            QTest::keyClicks(text, QStringLiteral("tank"));
            QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
            QTest::keyClicks(text, QStringLiteral("level"));
            QTest::keyClick(text, Qt::Key_Return);
        });
        QVERIFY(dvx::ui::openBlockDialog(label, false, nullptr));
        QCOMPARE(QByteArray(label->name), QByteArray("tank\nlevel"));
    }

    // The run lasts 10 seconds, which ties the two fields together. A maximum of 1 point gives an
    // interval of 10, the whole run; an interval of 0.5 gives 10 / 0.5 + 1 = 21 points, the start
    // being a point as well.
    void exportDialogCouplesIntervalAndMaximum() {
        dvx::simSettings().startTime = 0;
        dvx::simSettings().endTime = 10;
        dvx::simSettings().stepSize = 0.1;
        Node* block = make("export");
        using namespace dvx::ui;
        QString intervalShown, maxShown;
        // Both start with the opposite of what is expected, so the check below also fails when the
        // handler did not run.
        bool flushBefore = true, flushAfter = false;
        onNextModal([&](QWidget* dialog) {
            typeInto(lineEdit(dialog, kFileCtlName), QStringLiteral("out.dat"));
            typeInto(lineEdit(dialog, kFileCtlMaxPoints), QStringLiteral("1"));
            // Tab moves the focus out of the field before the other one is read, as a user would
            // finish an entry.
            QTest::keyClick(lineEdit(dialog, kFileCtlMaxPoints), Qt::Key_Tab);
            intervalShown = lineEdit(dialog, kFileCtlInterval)->text();
            typeInto(lineEdit(dialog, kFileCtlInterval), QStringLiteral("0.5"));
            QTest::keyClick(lineEdit(dialog, kFileCtlInterval), Qt::Key_Tab);
            maxShown = lineEdit(dialog, kFileCtlMaxPoints)->text();
            flushBefore = lineEdit(dialog, kFileCtlFlushInterval)->isEnabled();
            // Ticking the periodic flush enables the flush interval field, so the click comes
            // before the value is typed.
            clickButton(qobject_cast<QCheckBox*>(asFieldDialog(dialog)->control(kFileCtlPeriodicFlush)));
            flushAfter = lineEdit(dialog, kFileCtlFlushInterval)->isEnabled();
            typeInto(lineEdit(dialog, kFileCtlFlushInterval), QStringLiteral("30"));
            // Above the largest precision on purpose: the 40 is accepted without a refusal and
            // stored as 32.
            typeInto(lineEdit(dialog, kFileCtlPrecision), QStringLiteral("40"));
            pressOk(dialog);
        });
        QVERIFY(dvx::ui::openBlockDialog(block, false, nullptr));
        QVERIFY(!flushBefore && flushAfter);
        QCOMPARE(intervalShown, QStringLiteral("10"));   // one point spans the whole run
        QCOMPARE(maxShown, QStringLiteral("21"));        // 10 / 0.5 + 1
        const dvx::DataFileRecord* r = dvx::dataFileRecord(block);
        QCOMPARE(QByteArray(block->name), QByteArray("out.dat"));
        QCOMPARE(r->interval, 0.5);
        QCOMPARE(r->maxDataPoints, 21);
        QCOMPARE(int(r->precision), 32);
        QCOMPARE(r->flushInterval, 30);
        QVERIFY(r->flags & dvx::kDataPeriodicFlush);
        QVERIFY(!r->stampValid);
    }

    void importDialogShowsTheFileAndMapChoosesItsInputs() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("levels.dat"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#I=0,2,0.5\n1\n2\n3\n4\n5\n");
        f.close();
        Node* import = make("import");
        const QByteArray nameBefore(import->name ? import->name : "");
        QString start, end, count;
        onNextModal([&](QWidget* dialog) {
            // Choosing the file fills the read-only facts from its header line, 0 to 2 by 0.5,
            // without an OK. Cancelling afterwards must leave the block's name as it was.
            static_cast<dvx::ui::DataFileDialog*>(dialog)->fileChosen(path);
            start = lineEdit(dialog, dvx::ui::kFileCtlStart)->text();
            end = lineEdit(dialog, dvx::ui::kFileCtlEnd)->text();
            count = lineEdit(dialog, dvx::ui::kFileCtlPointCount)->text();
            pressCancel(dialog);
        });
        QVERIFY(!dvx::ui::openBlockDialog(import, false, nullptr));
        QCOMPARE(start, QStringLiteral("0"));
        QCOMPARE(end, QStringLiteral("2"));
        QCOMPARE(count, QStringLiteral("5"));
        QCOMPARE(QByteArray(import->name ? import->name : ""), nameBefore);   // Cancel: the old name

        const QString table = dir.filePath(QStringLiteral("table.map"));
        QFile t(table);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("1 10 100\n2 20 200\n4 40 400\n");
        t.close();
        Node* map = make("map");
        QString summary1, summary2;
        onNextModal([&](QWidget* dialog) {
            static_cast<dvx::ui::DataFileDialog*>(dialog)->fileChosen(table);
            summary1 = asFieldDialog(dialog)->text(dvx::ui::kMapSummary1);
            summary2 = asFieldDialog(dialog)->text(dvx::ui::kMapSummary2);
            clickButton(qobject_cast<QRadioButton*>(asFieldDialog(dialog)->control(dvx::ui::kMapTwoDimensional)));
            pressOk(dialog);
        });
        QVERIFY(dvx::ui::openBlockDialog(map, false, nullptr));
        QCOMPARE(summary1, QStringLiteral("3x3 [1:4]"));   // rows x columns [first key:last key]
        QCOMPARE(summary2, QString());
        QCOMPARE(QByteArray(map->name), table.toUtf8());
        // The second input exists as soon as the OK has been applied, which is what makes the
        // connection to input 2 below possible.
        QCOMPARE(int(map->inputs.curSize), 2);
        QVERIFY(dvx::dataFileRecord(map)->flags & dvx::kDataTwoDimensional);

        // The two inputs the dialog gave survive a save and an open (the
        // reader once refused them and dropped the second input's wire).
        Node* source = make("const");
        // Wires the second input, the one the 2-D setting added. A reader that gave the map a
        // single input would have nowhere to attach this wire.
        QCOMPARE(dvx::connectWarts(dvx::outputWart(source, 1), dvx::inputWart(map, 2)), 1);
        const QString saved = dir.filePath(QStringLiteral("map.dvx"));
        QVERIFY(dvx::saveDiagram(saved.toUtf8().constData()));
        // Empties the model so that what is found next can come from the file alone. The earlier
        // pointers to the map and the constant are not used after this.
        dvx::clearDiagram();
        QCOMPARE(dvx::loadDiagram(saved.toUtf8().constData(), false), 1);
        Node* reread = nullptr;
        // Ids run from 1 to blockCount(). The diagram holds a single map, so searching by kind
        // finds it whatever id it was given on loading.
        for (int id = 1; id <= dvx::blockCount(); ++id)
            if (dvx::blockById(id)->kind == dvx::kKindMap) reread = dvx::blockById(id);
        QVERIFY(reread);
        QCOMPARE(int(reread->inputs.curSize), 2);
        QVERIFY(dvx::inputWart(reread, 2)->source);
        // Checks who is at the other end and not just that a wire exists: the source connector has
        // to belong to the constant. The cast gives QCOMPARE the same type on both sides.
        QCOMPARE(dvx::inputWart(reread, 2)->source->owner->kind, std::uint8_t(dvx::kKindConst));
    }

    // The focus column names the field a refusal must point to; accepted rows put 0 there, as it
    // is not read for them. "0 0 1" has three terms against two but is accepted, because leading
    // zeros do not count as terms.
    void transferFunctionChecks_data() {
        QTest::addColumn<QString>("numerator");
        QTest::addColumn<QString>("denominator");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        QTest::newRow("three over two") << "1 2 3" << "1 1" << false
                                        << "Numerator may not contain more terms than denominator"
                                        << int(dvx::ui::kLinNumerator);
        QTest::newRow("leading zeros") << "0 0 1" << "1 1" << true << "" << 0;
        QTest::newRow("no denominator") << "1" << "" << false << "" << int(dvx::ui::kLinDenominator);
        QTest::newRow("bad word") << "1 x" << "1 1" << false << "Invalid number 'x'"
                                  << int(dvx::ui::kLinNumerator);
    }
    void transferFunctionChecks() {
        QFETCH(QString, numerator);
        QFETCH(QString, denominator);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        QFETCH(int, focus);
        dvx::LinearSystemForm stored;
        int stores = 0;
        // Takes the place of the function that writes a block, so the form the dialog hands over
        // can be inspected and the calls counted. A refused OK must not call it at all.
        dvx::blockDialogHooks().linearSystem.store = [&](Node*, const dvx::LinearSystemForm& f) {
            stored = f;
            ++stores;
        };
        Node* block = make("gain");   // any block: the dialog reaches it only through the hooks
        dvx::ui::LinearSystemDialog dialog(block, dvx::LinearSystemForm{}, false);
        dialog.show();
        // The test checks which field has the focus, and that is meaningful once the window is
        // active. This dialog is shown directly and not modally, so no handler is registered.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        typeInto(lineEdit(&dialog, dvx::ui::kLinNumerator), numerator);
        typeInto(lineEdit(&dialog, dvx::ui::kLinDenominator), denominator);
        pressOk(&dialog);
        QCOMPARE(dialog.isVisible(), !accepted);
        QCOMPARE(stores, accepted ? 1 : 0);
        if (accepted) {
            // Both the typed "0 0 1" and "1 1" arrive as lists of numbers, the numerator without
            // its leading zeros.
            QCOMPARE(stored.numerator, (std::vector<double>{1}));
            QCOMPARE(stored.denominator, (std::vector<double>{1, 1}));
        } else {
            QCOMPARE(QString::fromStdString(recordingHost().lastMessage()), message);
            QCOMPARE(QApplication::focusWidget(), dialog.control(focus));
        }
    }

    // The gesture on real linear system blocks: what is typed reaches the
    // block's record and its state-space form; Cancel leaves both.
    void transferFunctionGestureStoresIntoTheBlock() {
        dvx::simSettings().stepSize = 0.05;
        Node* block = make("transferFunction");
        dvx::LinearSystemRecord* r = dvx::linearSystemRecord(block);
        QVERIFY(r);
        dvx::setDiagramModified(false);
        onNextModal([](QWidget* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Transfer Function Setup"));
            // A named constant is accepted here as in "Change Parameters".
            typeInto(lineEdit(dialog, dvx::ui::kLinGain), QStringLiteral("PI"));
            typeInto(lineEdit(dialog, dvx::ui::kLinNumerator), QStringLiteral("0 0 2"));
            typeInto(lineEdit(dialog, dvx::ui::kLinDenominator), QStringLiteral("1 3 2"));
            // The sample time field is disabled for a continuous system, so "discrete" is switched
            // on before the time is typed.
            clickButton(asFieldDialog(dialog)->control(dvx::ui::kLinDiscrete));
            typeInto(lineEdit(dialog, dvx::ui::kLinSampleTime), QStringLiteral("0.5"));
            pressOk(dialog);
        });
        QVERIFY(dvx::ui::openBlockDialog(block, false, nullptr));
        QVERIFY(dvx::diagramModified());
        QVERIFY(r->flags & dvx::kLinearDiscrete);
        QCOMPARE(r->sampleTime, 0.5);
        // Two states follow from the denominator "1 3 2", which is of second order.
        QCOMPARE(dvx::linearStateCount(r), 2);
        // The steady-state gain D - C A^-1 B of the realised system equals
        // gain * num(0) / den(0) = pi * 2 / 2, whatever the normalisation.
        auto at = [](const Matrix* m, int row, int col) {
            double v;
            // The elements are stored column by column, 8 bytes each: in a 2 x 2 matrix the
            // element (0, 1) lies 8 * (0 + 2 * 1) = 16 bytes in. Copying the bytes avoids
            // assumptions about the alignment and declared type of the storage.
            std::memcpy(&v, reinterpret_cast<const char*>(m->elements) + 8 * (row + m->rows * col), 8);
            return v;
        };
        const double a00 = at(r->a, 0, 0), a01 = at(r->a, 0, 1), a10 = at(r->a, 1, 0), a11 = at(r->a, 1, 1);
        // Solves A x = B by hand for the 2 x 2 case: the inverse is [a11 -a01; -a10 a00] / det. It
        // needs a non-zero determinant, which the poles of s^2 + 3 s + 2, at -1 and -2, ensure.
        const double det = a00 * a11 - a01 * a10;
        const double b0 = at(r->b, 0, 0), b1 = at(r->b, 1, 0);
        const double x0 = (a11 * b0 - a01 * b1) / det, x1 = (-a10 * b0 + a00 * b1) / det;   // A^-1 B
        const double dcGain = at(r->d, 0, 0) - (at(r->c, 0, 0) * x0 + at(r->c, 0, 1) * x1);
        QVERIFY(std::abs(dcGain - 3.141592653589793) < 1e-12);
        // The face shows what was stored (it showed "0" over "0").
        const dvx::ui::TransferFunctionTexts face = dvx::ui::transferFunctionTexts(block);
        QCOMPARE(face.denominator, QStringLiteral("1 3 2 "));
        // The face holds texts, so the tolerance is much wider than for the record and leaves room
        // for fewer digits. The product is compared because the factor may sit in the gain or in
        // the numerator: pi * 2 in total.
        QVERIFY(std::abs(face.gain.toDouble() * face.numerator.toDouble() - 2 * 3.141592653589793) < 1e-4);

        // Opened again, the dialog shows what was stored; Cancel after edits
        // keeps the record.
        dvx::setDiagramModified(false);
        QString shownNumerator, shownDenominator;
        double shownGain = 0;
        onNextModal([&](QWidget* dialog) {
            // Read as a number and not as text, since the gain shown may be a long decimal. The
            // numerator and denominator texts are freed of surrounding blanks before use.
            shownGain = *asFieldDialog(dialog)->number(dvx::ui::kLinGain);
            shownNumerator = lineEdit(dialog, dvx::ui::kLinNumerator)->text().simplified();
            shownDenominator = lineEdit(dialog, dvx::ui::kLinDenominator)->text().simplified();
            typeInto(lineEdit(dialog, dvx::ui::kLinDenominator), QStringLiteral("1 1"));
            pressCancel(dialog);
        });
        QVERIFY(!dvx::ui::openBlockDialog(block, false, nullptr));
        QVERIFY(!dvx::diagramModified());
        // Stored normalised: the numerator's factor may move into the gain.
        QVERIFY(std::abs(shownGain * shownNumerator.toDouble() - 2 * 3.141592653589793) < 1e-9);
        QCOMPARE(shownDenominator, QStringLiteral("1 3 2"));
        QCOMPARE(dvx::linearStateCount(r), 2);
    }

    // A transfer function given by a file takes the file's system: 3 / (s + 2)
    // from x' = -2 x + u, y = 3 x.
    void transferFunctionFromAFileKeepsTheFilesPolynomials() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lag.m"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("A = [-2]\nB = [1]\nC = [3]\nD = [0]\n");
        f.close();
        Node* block = make("transferFunction");
        onNextModal([&](QWidget* dialog) {
            clickButton(asFieldDialog(dialog)->control(dvx::ui::kLinMFile));
            typeInto(lineEdit(dialog, dvx::ui::kLinFile), path);
            pressOk(dialog);
        });
        QVERIFY(dvx::ui::openBlockDialog(block, false, nullptr));
        const dvx::LinearSystemRecord* r = dvx::linearSystemRecord(block);
        QCOMPARE(dvx::linearStateCount(r), 1);
        QCOMPARE(int(r->denominator.curSize), 2);
        // The stored denominator may be scaled by a common factor, so both checks divide by its
        // leading coefficient: 2 is then the constant term of s + 2 and 3 the whole numerator.
        const double lead = r->denominator.items[0];
        QVERIFY(std::abs(r->denominator.items[1] / lead - 2.0) < 1e-12);
        QCOMPARE(int(r->numerator.curSize), 1);
        QVERIFY(std::abs(r->gain * r->numerator.items[0] / lead - 3.0) < 1e-12);
    }

    void stateSpaceGestureReadsTheTypedFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plant.m"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("A = [-1 0; 0 -2]\nB = [1 0; 0 1]\nC = [1 1]\nD = [0 0]\n");
        f.close();
        Node* block = make("stateSpace");
        onNextModal([&](QWidget* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("State Space Setup"));
            clickButton(asFieldDialog(dialog)->control(dvx::ui::kLinMFile));
            typeInto(lineEdit(dialog, dvx::ui::kLinFile), path);
            pressOk(dialog);
        });
        QVERIFY(dvx::ui::openBlockDialog(block, false, nullptr));
        // One M-file decides the connectors: two columns in B give two inputs and one row in C
        // gives one output.
        QCOMPARE(int(block->inputs.curSize), 2);
        QCOMPARE(int(block->outputs.curSize), 1);
        QCOMPARE(dvx::linearStateCount(dvx::linearSystemRecord(block)), 2);
        QString states;
        onNextModal([&](QWidget* dialog) {
            // Opening the dialog a second time shows that the state count comes from the block's
            // record and not from what the first dialog still held.
            states = asFieldDialog(dialog)->text(dvx::ui::kLinStates);
            pressCancel(dialog);
        });
        QVERIFY(!dvx::ui::openBlockDialog(block, false, nullptr));
        QCOMPARE(states, QStringLiteral("2"));
    }

    void linearSystemFileMustExistAndDtFollowsDiscrete() {
        dvx::simSettings().stepSize = 0.05;
        Node* block = make("gain");
        // The last argument selects the state-space form of the dialog, which has no polynomial
        // fields. The block is a plain gain, since what is tested here is the dialog's own
        // behaviour.
        dvx::ui::LinearSystemDialog dialog(block, dvx::LinearSystemForm{}, true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QVERIFY(!dialog.control(dvx::ui::kLinNumerator));   // no polynomial controls
        // While the system is continuous the field shows the simulation step and cannot be edited.
        // Ticking "discrete" enables it and changes the shown value to 0.1, twice the step.
        QCOMPARE(lineEdit(&dialog, dvx::ui::kLinSampleTime)->text(), QStringLiteral("0.05"));
        QVERIFY(!lineEdit(&dialog, dvx::ui::kLinSampleTime)->isEnabled());
        clickButton(qobject_cast<QCheckBox*>(dialog.control(dvx::ui::kLinDiscrete)));
        QCOMPARE(lineEdit(&dialog, dvx::ui::kLinSampleTime)->text(), QStringLiteral("0.1"));
        QVERIFY(lineEdit(&dialog, dvx::ui::kLinSampleTime)->isEnabled());
        typeInto(lineEdit(&dialog, dvx::ui::kLinFile), QStringLiteral("missing.mat"));
        pressOk(&dialog);
        // The missing file is found out on OK, so the dialog has to stay open, with the message
        // given and the focus back in the file field.
        QVERIFY(dialog.isVisible());
        QCOMPARE(recordingHost().lastMessage(), std::string("Can't find missing.mat."));
        QCOMPARE(QApplication::focusWidget(), dialog.control(dvx::ui::kLinFile));
    }

    void neuralNetMethodSetsLabelsAndEnabling() {
        dvx::NeuralNetForm form;
        form.outputNeurons = 2;
        form.hiddenLayers = 3;
        dvx::NeuralNetForm stored;
        bool rebuilt = false;
        // The load hook hands the dialog a prepared form with 2 outputs and 3 hidden layers, so
        // the changes caused by choosing another method can be seen against known values.
        dvx::blockDialogHooks().neuralNet.load = [&](Node*, dvx::NeuralNetForm& f) { f = form; };
        dvx::blockDialogHooks().neuralNet.store = [&](Node*, const dvx::NeuralNetForm& f, bool rebuild) {
            stored = f;
            rebuilt = rebuild;
        };
        QStringList actions;
        // Both action hooks note which form they were given. This shows that the buttons work from
        // the texts in the fields at the moment of the click and not from the form loaded at the
        // start.
        dvx::blockDialogHooks().neuralNet.reset = [&](Node*, const dvx::NeuralNetForm& f) {
            actions << QStringLiteral("reset %1").arg(f.categoryCount);
        };
        dvx::blockDialogHooks().neuralNet.readWeights = [&](Node*, const dvx::NeuralNetForm& f) {
            actions << QStringLiteral("read %1").arg(QString::fromUtf8(f.weightFile));
        };
        Node* block = make("neuralNet");
        QVERIFY(block);
        QString rate2;
        // Each flag starts opposite to the expected value, so a handler that did not run cannot
        // pass the checks.
        bool outputs = true, categories = false, epochs = false;
        QString hidden;
        bool rate2BeforeEnabled = true;
        onNextModal([&](QWidget* dialog) {
            auto* d = asFieldDialog(dialog);
            rate2BeforeEnabled = d->control(dvx::ui::kNetRate2)->isEnabled();   // back propagation
            // The methods are radio buttons with consecutive ids, so + 2 is the third; the stored
            // form shows it as kNeuralKohonenLvq. Choosing it relabels the second rate, disables
            // the outputs, enables the categories and sets the hidden layers from 3 to 0.
            clickButton(qobject_cast<QRadioButton*>(d->control(dvx::ui::kNetFirstMethod + 2)));
            rate2 = qobject_cast<QLabel*>(d->control(dvx::ui::kNetRate2Label))->text();
            outputs = d->control(dvx::ui::kNetOutputs)->isEnabled();
            categories = d->control(dvx::ui::kNetCategories)->isEnabled();
            epochs = d->control(dvx::ui::kNetMaxEpochs)->isEnabled();
            hidden = lineEdit(dialog, dvx::ui::kNetHiddenLayers)->text();
            typeInto(lineEdit(dialog, dvx::ui::kNetCategories), QStringLiteral("4"));
            typeInto(lineEdit(dialog, dvx::ui::kNetLearnRate), QStringLiteral("pi"));
            typeInto(lineEdit(dialog, dvx::ui::kNetWeightFile), QStringLiteral("w.net"));
            clickButton(d->control(dvx::ui::kNetRead));
            // Reset is clicked while the categories read 7 and the number is then set back to 4.
            // OK must ask for another rebuild, because the network as last reset has 7 categories
            // and not the 4 being stored.
            typeInto(lineEdit(dialog, dvx::ui::kNetCategories), QStringLiteral("7"));
            clickButton(d->control(dvx::ui::kNetReset));
            typeInto(lineEdit(dialog, dvx::ui::kNetCategories), QStringLiteral("4"));
            pressOk(dialog);
        });
        QVERIFY(dvx::ui::openBlockDialog(block, false, nullptr));
        QVERIFY(!rate2BeforeEnabled);
        QCOMPARE(rate2, QStringLiteral("Neighborhood:"));
        QVERIFY(!outputs && categories && epochs);
        QCOMPARE(hidden, QStringLiteral("0"));
        QCOMPARE(stored.learningMethod, std::int16_t(dvx::kNeuralKohonenLvq));
        QCOMPARE(stored.categoryCount, std::int16_t(4));   // after Reset at 7: rebuilt again
        QCOMPARE(stored.learnRate, 3.141592653589793);
        QCOMPARE(QByteArray(stored.weightFile), QByteArray("w.net"));
        QVERIFY(rebuilt);
        // The order is checked too: the weights were read first and the reset followed with 7
        // categories.
        QCOMPARE(actions, (QStringList{"read w.net", "reset 7"}));
    }

    // The hooks stand in for a library with 14 parameters. The dialog offers twelve fields, ids
    // 286 to 297, so the twelfth parameter is editable at 286 + 11 and the last two keep their
    // values.
    void manyAddonParametersUseTheLargerLayoutUpToTwelve() {
        Node* block = make("userFunction");
        std::vector<double> values(14, 0.0);
        auto& hooks = dvx::blockDialogHooks().userFunction;
        hooks.hasParameterEntry = [](Node*) { return true; };
        hooks.parameterLabels = [](Node*, std::string& labels) {
            labels = "a;b;c;d;e;f;g;h;i;j;k;l;m;n";
            return true;
        };
        // The dialog works on the vector's own storage through this pointer, so the vector must
        // not be resized while the dialog is open.
        hooks.parameterBlock = [&](Node*) { return values.data(); };
        hooks.parameterCount = [](Node*) { return 14; };
        QString title;
        bool twelfth = false, thirteenth = true;
        onNextModal([&](QWidget* dialog) {
            title = dialog->windowTitle();
            twelfth = lineEdit(dialog, 286 + 11) != nullptr;
            thirteenth = lineEdit(dialog, 286 + 12) != nullptr;
            typeInto(lineEdit(dialog, 286 + 11), QStringLiteral("12"));
            pressOk(dialog);
        });
        QVERIFY(dvx::ui::openBlockDialog(block, false, nullptr));
        QCOMPARE(title, QStringLiteral("Set User Block Parameters"));
        QVERIFY(twelfth && !thirteenth);
        QCOMPARE(values[11], 12.0);
        QCOMPARE(values[12], 0.0);
    }

    void fileButtonsUseTheKindsFiltersAndTheEditor() {
        QList<dvx::ui::FileKind> asked;
        QStringList opened;
        // Records which kind of file was asked for and returns an empty path, which stands for a
        // cancelled choice. No real file chooser opens that way.
        dvx::ui::setFileChooser([&](QWidget*, dvx::ui::FileKind kind, const QString&) {
            asked << kind;
            return QString();
        });
        dvx::ui::setEditorOpener([&](const QString& path) {
            opened << path;
            return true;
        });
        QTemporaryDir folder;
        // Relative names are resolved against this directory: the typed "table.map" must reach the
        // editor as a full path, and a picture chosen from the same folder is shortened to its
        // bare name.
        dvx::shellState().currentDirectory = folder.path().toStdString();
        Node* map = make("map");
        onNextModal([&](QWidget* dialog) {
            typeInto(lineEdit(dialog, dvx::ui::kFileCtlName), QStringLiteral("table.map"));
            clickButton(asFieldDialog(dialog)->control(dvx::ui::kFileCtlSelect));
            clickButton(asFieldDialog(dialog)->control(dvx::ui::kFileCtlBrowse));
            pressCancel(dialog);
        });
        dvx::ui::openBlockDialog(map, false, nullptr);
        Node* compound = dvx::createBlock(&dvx::compoundBlockType(), 0, 0, 0, 0);
        bool ticked = false;
        QString pictureText;
        onNextModal([&](QWidget* dialog) {
            clickButton(asFieldDialog(dialog)->control(dvx::ui::kRenameSelectPicture));
            // The chooser above answered with no file, so the choice itself is made here. It has
            // to fill in the name and tick the picture box without a further click.
            static_cast<dvx::ui::RenameDialog*>(dialog)->pictureChosen(folder.filePath(QStringLiteral("face.bmp")));
            pictureText = static_cast<dvx::ui::RenameDialog*>(dialog)->nameText();
            ticked = asFieldDialog(dialog)->isChecked(dvx::ui::kRenameUsePicture);
            pressCancel(dialog);
        });
        dvx::ui::renameBlock(compound, nullptr);
        // An empty function takes the local lambdas out again before the checks. They refer to
        // variables of this test, which end with it.
        dvx::ui::setFileChooser({});
        dvx::ui::setEditorOpener({});
        QCOMPARE(asked, (QList<dvx::ui::FileKind>{dvx::ui::FileKind::map, dvx::ui::FileKind::bitmap}));
        QCOMPARE(opened, QStringList{folder.filePath(QStringLiteral("table.map"))});
        QCOMPARE(pictureText, QStringLiteral("face.bmp"));   // in the diagram's folder: the bare name
        QVERIFY(ticked);
        QCOMPARE(dvx::ui::fileFilters(dvx::ui::FileKind::map), QStringLiteral("Ascii Map (*.map);;Ascii Data (*.dat)"));
    }

    // A real add-on: minmaxlib declares "Upper;Lower" through its parameter
    // entry, so the gesture opens the built-in dialog on its parameter
    // block; with CTRL it is "DLL Setup", after which the library is bound
    // again.
    void addonLibraryParametersThroughTheGesture() {
        Node* block = make("userFunction");
        dvx::setBlockName(block, "minmaxlib.MINMAX");
        QString group, upper, lower;
        onNextModal([&](QWidget* dialog) {
            group = dialog->findChild<QGroupBox*>()->title();
            upper = lineEdit(dialog, 286)->text();
            lower = lineEdit(dialog, 287)->text();
            // The constants are accepted in capitals for an add-on parameter as well: "PI" and "E"
            // are stored as 3.14159... and 2.718281828.
            typeInto(lineEdit(dialog, 286), QStringLiteral("PI"));
            typeInto(lineEdit(dialog, 287), QStringLiteral("E"));
            pressOk(dialog);
        });
        QVERIFY(dvx::ui::openBlockDialog(block, false, nullptr));
        if (group.isEmpty()) QSKIP("minmaxlib is not beside the test program");
        QCOMPARE(group, QStringLiteral("Change minmaxlib.MINMAX parameters"));
        QCOMPARE(upper, QStringLiteral("1"));
        QCOMPARE(lower, QStringLiteral("3"));
        QVERIFY(block->params);
        QCOMPARE(block->params[0], 3.141592653589793);
        QCOMPARE(block->params[1], 2.718281828);
        QVERIFY(dvx::diagramModified());

        QString library;
        onNextModal([&](QWidget* dialog) {
            library = lineEdit(dialog, dvx::ui::kDllLibrary)->text();
            // OK without changing a name still applies the setup, after which the library has to
            // be bound.
            pressOk(dialog);
        });
        QVERIFY(dvx::ui::openBlockDialog(block, true, nullptr));
        QCOMPARE(library, QStringLiteral("minmaxlib"));
        QVERIFY(dvx::userFunctionRecord(block)->library);
    }

    // The add-on host's own parameter gesture (openUserFunctionParameters)
    // opens the window's dialogs: minmaxlib's labels give the built-in
    // dialog on its parameter block, the setup key gives "DLL Setup", whose
    // names rebind the block; userdlg answers with a dialog of its own (not
    // shown without a display), so neither window dialog opens for it.
    void addonHostGestureOpensTheWindowDialogs() {
        Node* block = make("userFunction");
        dvx::setBlockName(block, "minmaxlib.MINMAX");
        QString group, upper, lower;
        onNextModal([&](QWidget* dialog) {
            auto* box = dialog->findChild<QGroupBox*>();
            // When the library cannot be loaded a different dialog may come up. It is cancelled
            // here so that the test can go on to its skip instead of using a null field.
            if (!box || !lineEdit(dialog, 287)) return pressCancel(dialog);   // some other dialog
            group = box->title();
            upper = lineEdit(dialog, 286)->text();
            lower = lineEdit(dialog, 287)->text();
            typeInto(lineEdit(dialog, 286), QStringLiteral("7.5"));
            typeInto(lineEdit(dialog, 287), QStringLiteral("-2"));
            pressOk(dialog);
        });
        dvx::setDiagramModified(false);
        const bool changed = dvx::openUserFunctionParameters(block, false);
        // The skip has to come before the result is checked, since without the library the gesture
        // cannot have changed a parameter.
        if (!dvx::userFunctionRecord(block)->library) QSKIP("minmaxlib is not beside the test program");
        QVERIFY(changed);
        QCOMPARE(group, QStringLiteral("Change minmaxlib.MINMAX parameters"));
        QCOMPARE(upper, QStringLiteral("1"));
        QCOMPARE(lower, QStringLiteral("3"));
        QCOMPARE(block->params[0], 7.5);
        QCOMPARE(block->params[1], -2.0);
        QVERIFY(dvx::diagramModified());

        // Cancel leaves the parameter block alone.
        onNextModal([](QWidget* dialog) {
            typeInto(lineEdit(dialog, 286), QStringLiteral("99"));
            pressCancel(dialog);
        });
        QVERIFY(!dvx::openUserFunctionParameters(block, false));
        QCOMPARE(block->params[0], 7.5);

        QString library, function, title;
        onNextModal([&](QWidget* dialog) {
            title = dialog->windowTitle();
            library = lineEdit(dialog, dvx::ui::kDllLibrary)->text();
            function = lineEdit(dialog, dvx::ui::kDllFunction)->text();
            // The blanks around the name must not get into the block's name, which is checked
            // below to be exactly "minmaxlib.MINMAX".
            typeInto(lineEdit(dialog, dvx::ui::kDllLibrary), QStringLiteral(" minmaxlib "));
            typeInto(lineEdit(dialog, dvx::ui::kDllFunction), QStringLiteral("MINMAX"));
            pressOk(dialog);
        });
        QVERIFY(dvx::openUserFunctionParameters(block, true));
        QCOMPARE(title, QStringLiteral("DLL Setup"));
        QCOMPARE(library, QStringLiteral("minmaxlib"));
        QCOMPARE(function, QStringLiteral("MINMAX"));
        QCOMPARE(QByteArray(block->name), QByteArray("minmaxlib.MINMAX"));
        QVERIFY(dvx::userFunctionRecord(block)->library);
        // Setup again gives the library's initial values.
        QCOMPARE(block->params[0], 1.0);
        QCOMPARE(block->params[1], 3.0);

        Node* own = make("userFunction");
        dvx::setBlockName(own, "userdlg.USERDLG");
        dvx::setDiagramModified(false);
        QVERIFY(!dvx::openUserFunctionParameters(own, false));
        if (dvx::userFunctionRecord(own)->library) {
            // This library's parameter block holds two 16-bit integers and not doubles, so the
            // bytes are copied out in that form. Both still have the value 1, as nothing was
            // changed.
            std::int16_t values[2];
            std::memcpy(values, own->params, sizeof values);
            QCOMPARE(values[0], std::int16_t{1});
            QCOMPARE(values[1], std::int16_t{1});
        }
        QVERIFY(!dvx::diagramModified());
    }

#ifdef DRAVEX_HAVE_DISPLAYS
    // "Read Coordinates" chosen in the setup dialog that the parameter tool
    // opens starts the readout in the block's display, as it does after a
    // double click inside the display.
    void readCoordinatesFromTheParameterToolStartsTheReadout() {
        Node* plot = make("plot");
        Node* strip = make("stripChart");
        QVERIFY(plot && strip);
        // The display widgets are created before the gesture, because the readout has to start in
        // an existing display of the block and not in the dialog.
        dvx::ui::PlotWidget plotView(plot);
        dvx::ui::StripChartWidget stripView(strip);
        for (QWidget* w : {static_cast<QWidget*>(&plotView), static_cast<QWidget*>(&stripView)}) {
            w->resize(320, 220);
            w->show();
        }
        // The two widgets tell their state differently, the plot through its pointer mode and the
        // strip chart through a query, so this gives the loop one question for both.
        const auto readingOut = [&](Node* block) {
            return block == plot ? plotView.pointerMode() == dvx::ui::PlotWidget::PointerMode::readout
                                 : stripView.readingOut();
        };
        for (Node* block : {plot, strip}) {
            QVERIFY(!readingOut(block));
            onNextModal([](QWidget* dialog) {
                auto* read = dialog->findChild<QPushButton*>(QStringLiteral("readCoordinates"));
                // Clicking the button closes the setup as confirmed, hence the true result below.
                // If the button is not found the dialog is cancelled, so the test fails at that
                // check instead of hanging.
                if (read) read->click();
                else pressCancel(dialog);
            });
            QVERIFY(dvx::ui::openBlockDialog(block, false, nullptr));
            QVERIFY2(readingOut(block), block == plot ? "plot" : "strip chart");
        }
        // A press ends each readout (and releases the pointer).
        plotView.pointerPress(QPoint(10, 10), Qt::LeftButton, Qt::NoModifier);
        plotView.pointerRelease(QPoint(10, 10), Qt::LeftButton);
        QVERIFY(!readingOut(plot));
        stripView.pointerPress(QPoint(10, 10));
        QVERIFY(!readingOut(strip));
    }
#endif

    // Plots, strip charts and meters answer the parameter gesture with their
    // own setup dialogs; only OK marks the diagram modified.
    void displayBlocksOpenTheirSetupDialogs() {
        struct Case {
            const char* type;
            const char* title;
        };
        for (const Case& c : {Case{"plot", "Plot Setup"}, Case{"stripChart", "Strip Chart Setup"},
                              Case{"meter", "Meter Setup"}}) {
            const dvx::BlockType* type = dvx::findBlockType(c.type);
            // The lookup is done here and not through make(), so that a null type can be passed
            // over before a block is created from it.
            if (!type) continue;   // a catalogue without the kind
            Node* block = dvx::createBlockOfType(type, 10, 10);
            dvx::setDiagramModified(false);
            QString title;
            onNextModal([&](QWidget* dialog) {
                title = dialog->windowTitle();
                pressCancel(dialog);
            });
            QVERIFY(!dvx::ui::openBlockDialog(block, false, nullptr));
            QCOMPARE(title, QString::fromUtf8(c.title));
            QVERIFY(!dvx::diagramModified());
            // Enter in the untouched dialog acts as OK. The diagram counts as modified although no
            // field was edited, whereas Cancel above left the flag clear.
            onNextModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
            QVERIFY2(dvx::ui::openBlockDialog(block, false, nullptr), c.type);
            QVERIFY(dvx::diagramModified());
        }
    }

    // The parameter tool on a boolean block offers the operator popup; the
    // entry chosen retypes the block in place.
    void logicBlocksAreRetypedThroughTheOperatorPopup() {
        Node* block = make("and");
        dvx::setDiagramModified(false);
        const dvx::BlockType* orType = dvx::findBlockType("or");
        QVERIFY(orType);
        // Stands in for the popup menu and picks "or" at once. The lambda refers to a local
        // variable, so it is taken out again right after the gesture.
        dvx::ui::setOperatorChooser([&](Node*, QPoint) { return orType; });
        QVERIFY(!dvx::ui::openBlockDialog(block, false, nullptr));   // no dialog was confirmed
        dvx::ui::setOperatorChooser({});
        // The old pointer is still used, which is what retyping in place means: the block is the
        // same object with another type.
        QCOMPARE(QByteArray(block->blockType->name), QByteArray("or"));
        QVERIFY(dvx::diagramModified());
    }

    // The operator popup reached by the parameter tool once switched the
    // block itself and left the change uncommitted (it joined whatever
    // edit came next). It is the double click's OperatorChange edit and
    // its own "Change Operator" step, undone to the block's old operator.
    void parameterToolRetypeIsOneChangeOperatorStep() {
        dvx::startHistory();
        Node* block = make("and");
        // Closes the step that created the block. Without it the creation and the change of
        // operator would fall into one step, and undoing would remove the block as well.
        dvx::commitEdit("Place");
        // The id is what survives undo and redo; the tests look the block up by it afterwards
        // instead of trusting the old pointer.
        const int id = block->id;
        const dvx::BlockType* orType = dvx::findBlockType("or");
        QVERIFY(orType);
        dvx::ui::setOperatorChooser([&](Node*, QPoint) { return orType; });
        QVERIFY(!dvx::ui::openBlockDialog(block, false, nullptr));
        dvx::ui::setOperatorChooser({});
        const auto* change = dynamic_cast<const dvx::ui::OperatorChange*>(dvx::lastAppliedEdit());
        QVERIFY(change);
        QCOMPARE(change->type, orType);
        // The test does not commit after the gesture, so the second step must have been committed
        // by the operator change itself.
        QCOMPARE(dvx::undoSteps(), 2);   // Place, Change Operator
        QCOMPARE(QString::fromStdString(dvx::undoName()), QStringLiteral("Change Operator"));
        QVERIFY(dvx::undoEdit());
        QCOMPARE(QByteArray(dvx::blockById(id)->blockType->name), QByteArray("and"));
        QVERIFY(dvx::redoEdit());
        QCOMPARE(QByteArray(dvx::blockById(id)->blockType->name), QByteArray("or"));
        dvx::stopHistory();
    }

    // A button pressed with the parameter tool once turned its own flag
    // over; it is a ButtonToggle edit, one "Parameters" step, undone to the
    // button's state before.
    void buttonPressIsOneParametersStep() {
        dvx::startHistory();
        Node* button = make("button");
        dvx::commitEdit("Place");
        const int id = button->id;
        // The state before is read from the block and not assumed, so the check is that the press
        // turned it over, whichever way it started.
        const bool before = button->flags & dvx::kNodeHighlighted;
        QVERIFY(dvx::ui::openBlockDialog(button, false, nullptr));
        const auto* toggle = dynamic_cast<const dvx::ButtonToggle*>(dvx::lastAppliedEdit());
        QVERIFY(toggle);
        // The edit has to name this very button, which shows that the change went through the
        // model's edit path and was not written to the flag directly.
        QCOMPARE(toggle->block, button);
        dvx::commitEdit("Parameters");   // as the level view does
        QCOMPARE(bool(button->flags & dvx::kNodeHighlighted), !before);
        QCOMPARE(QString::fromStdString(dvx::undoName()), QStringLiteral("Parameters"));
        QVERIFY(dvx::undoEdit());
        QCOMPARE(bool(dvx::blockById(id)->flags & dvx::kNodeHighlighted), before);
        QVERIFY(dvx::redoEdit());
        QCOMPARE(bool(dvx::blockById(id)->flags & dvx::kNodeHighlighted), !before);
        dvx::stopHistory();
    }

    // Real-time blocks open the driver's own dialog; the shipped stub says
    // that there is no driver and changes nothing.
    void realTimeBlocksAskTheDriver() {
        if (!dvx::loadRealTimeDriver()) QSKIP("the driver library is not beside the test program");
        for (const char* type : {"rt-DataIn", "rt-DataOut"}) {
            Node* block = make(type);
            dvx::setDiagramModified(false);
            // Cleared for each type, so the message checked below comes from this block and not
            // from the previous round.
            recordingHost().clear();
            QVERIFY(!dvx::ui::openBlockDialog(block, false, nullptr));
            QCOMPARE(recordingHost().lastMessage(), std::string("No real time driver present."));
            QVERIFY(!dvx::diagramModified());
        }
        dvx::unloadRealTimeDriver();
    }

    // "Browse" starts the user's editor: $VISUAL before $EDITOR, its words
    // kept, the file last. The editor here is a script that notes what it
    // was given.
    void browseStartsTheUsersEditor() {
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("editor.sh"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script takes its first argument as the path of a marker file and writes the
        // remaining arguments into it. It writes to a temporary name and renames that, so the
        // waiting test cannot see a marker that is only half written.
        f.write("#!/bin/sh\nout=\"$1\"; shift\necho \"$*\" > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n");
        f.close();
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QByteArray oldVisual = qgetenv("VISUAL"), oldEditor = qgetenv("EDITOR");
        struct Case {
            // A null pointer means that the variable is removed from the environment, which is how
            // the second case makes the call fall back to EDITOR.
            const char* visual;
            const char* editor;
            const char* marker;
            const char* expected;   // the words after the marker
        };
        const Case cases[] = {
            {"visual", "editor", "visual", "data.dat"},
            {nullptr, "editor --wait", "editor", "--wait data.dat"},
        };
        for (const Case& c : cases) {
            // Builds a variable's value from two words: the script and the path of the marker file
            // that tells which variable was used.
            auto command = [&](const char* word) { return (script + QLatin1Char(' ') + dir.filePath(word)).toUtf8(); };
            if (c.visual) qputenv("VISUAL", command(c.visual));
            else qunsetenv("VISUAL");
            const QByteArray editor = QByteArray(c.editor);
            const int blank = editor.indexOf(' ');
            // Puts the command in place of the first word and keeps the rest. For "editor --wait"
            // the blank is at 6, so "editor" becomes the script with its marker path and " --wait"
            // is added behind it. The script should then note "--wait data.dat".
            qputenv("EDITOR", command(editor.left(blank < 0 ? editor.size() : blank).constData()) +
                                  (blank < 0 ? QByteArray() : editor.mid(blank)));
            QVERIFY(dvx::ui::openInEditor(QStringLiteral("data.dat")));
            QFile marker(dir.filePath(QString::fromUtf8(c.marker)));
            // The editor runs as a process of its own, so the marker appears some time after
            // openInEditor has returned. The test waits up to ten seconds for it.
            QTRY_VERIFY_WITH_TIMEOUT(marker.exists(), 10000);
            QVERIFY(marker.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(marker.readAll()).trimmed(), QString::fromUtf8(c.expected));
            marker.remove();
            if (c.visual) QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("editor"))));   // only one editor
        }
        // A null value means that the variable was not set at all, which is different from being
        // set to an empty text. Each is put back in the form it had.
        if (oldVisual.isNull()) qunsetenv("VISUAL"); else qputenv("VISUAL", oldVisual);
        if (oldEditor.isNull()) qunsetenv("EDITOR"); else qputenv("EDITOR", oldEditor);
    }

    void userFunctionParametersAndDllSetup() {
        Node* block = make("userFunction");
        dvx::setBlockName(block, "mylib.Filter");
        // A text parameter travels inside a double, whose eight bytes hold eight characters. That
        // is why the typed "newname12" comes back as "newname1".
        double values[2] = {1.5, dvx::packParameterText("abc")};
        int setups = 0;
        auto& hooks = dvx::blockDialogHooks().userFunction;
        hooks.hasParameterEntry = [](Node*) { return true; };
        hooks.parameterLabels = [](Node*, std::string& labels) {
            labels = "Gain;File name";
            return true;
        };
        // Returns the test's own array, so the dialog's changes can be read from it directly. The
        // edit must name the same address as its target.
        hooks.parameterBlock = [&](Node*) { return values; };
        hooks.parameterCount = [](Node*) { return 2; };
        hooks.setup = [&](Node*) { ++setups; };
        QString group, shownText;
        onNextModal([&](QWidget* dialog) {
            group = dialog->findChild<QGroupBox*>()->title();
            shownText = lineEdit(dialog, 287)->text();
            typeInto(lineEdit(dialog, 286), QStringLiteral("PI"));
            typeInto(lineEdit(dialog, 287), QStringLiteral("newname12"));
            pressOk(dialog);
        });
        QVERIFY(dvx::ui::openBlockDialog(block, false, nullptr));
        // The library's doubles change as one edit.
        const auto* change = dynamic_cast<const dvx::ui::AddonParameterChange*>(dvx::lastAppliedEdit());
        QVERIFY(change);
        QCOMPARE(change->target, values);
        QCOMPARE(group, QStringLiteral("Change mylib.Filter parameters"));
        QCOMPARE(shownText, QStringLiteral("abc"));
        QCOMPARE(values[0], 3.141592653589793);
        QCOMPARE(QString::fromStdString(dvx::unpackParameterText(values[1])), QStringLiteral("newname1"));

        QString library, function;
        onNextModal([&](QWidget* dialog) {
            library = lineEdit(dialog, dvx::ui::kDllLibrary)->text();
            function = lineEdit(dialog, dvx::ui::kDllFunction)->text();
            typeInto(lineEdit(dialog, dvx::ui::kDllLibrary), QStringLiteral("other"));
            pressOk(dialog);
        });
        QVERIFY(dvx::ui::openBlockDialog(block, true, nullptr));   // CTRL: DLL Setup
        QVERIFY(dynamic_cast<const dvx::ui::DllSetupChange*>(dvx::lastAppliedEdit()));
        QCOMPARE(library, QStringLiteral("mylib"));
        QCOMPARE(function, QStringLiteral("Filter"));
        QCOMPARE(QByteArray(block->name), QByteArray("other.Filter"));
        // One call in total: the OK of "DLL Setup" runs the library's setup, while the OK of the
        // parameter dialog before it does not.
        QCOMPARE(setups, 1);
    }

    // The OK of "Change Parameters" and of the rename dialog hands the model
    // one edit (the values, the name) instead of writing the block; the
    // step the canvas commits after the dialog is undone and redone.
    void dialogsProduceEdits() {
        dvx::startHistory();
        Node* block = make("gain");
        dvx::commitEdit("Place");
        const int id = block->id;
        const int n = dvx::blockParamCount(block);
        const double before = block->params[n];
        onNextModal([&](QWidget* dialog) {
            typeInto(lineEdit(dialog, 286), QStringLiteral("2.5"));
            pressOk(dialog);
        });
        QVERIFY(dvx::ui::openBlockDialog(block, false, nullptr));
        const auto* change = dynamic_cast<const dvx::ParameterChange*>(dvx::lastAppliedEdit());
        QVERIFY(change);
        QCOMPARE(change->block, block);
        // The edit carries the set values without the working ones, so its first entry is the gain
        // itself. Applying it fills both places in the block, as the two checks below show.
        QCOMPARE(change->values.front(), 2.5);
        dvx::commitEdit("Parameters");
        QCOMPARE(block->params[n], 2.5);
        QCOMPARE(block->params[0], 2.5);
        QVERIFY(dvx::undoEdit());
        QCOMPARE(dvx::blockById(id)->params[n], before);
        QVERIFY(dvx::redoEdit());
        QCOMPARE(dvx::blockById(id)->params[n], 2.5);

        // A variable's name is its rename dialog's text.
        block = make("variable");
        dvx::commitEdit("Place");
        const int varId = block->id;
        onNextModal([&](QWidget* dialog) {
            // Sets the text directly, since this part is about the edit the OK produces and not
            // about typing.
            asFieldDialog(dialog)->setText(dvx::ui::kRenameText, QStringLiteral("amplifier"));
            pressOk(dialog);
        });
        QVERIFY(dvx::ui::renameBlock(block, nullptr));
        const auto* rename = dynamic_cast<const dvx::RenameBlock*>(dvx::lastAppliedEdit());
        QVERIFY(rename);
        QCOMPARE(rename->block, block);
        QCOMPARE(QString::fromStdString(rename->text), QStringLiteral("amplifier"));
        dvx::commitEdit("Rename");
        QCOMPARE(QByteArray(block->name), QByteArray("amplifier"));
        QCOMPARE(QString::fromStdString(dvx::undoName()), QStringLiteral("Rename"));
        QVERIFY(dvx::undoEdit());
        const Node* undone = dvx::blockById(varId);
        // The old name may be missing altogether, so null is read as empty. It is enough that the
        // new name is gone.
        QVERIFY(QByteArray(undone->name ? undone->name : "") != QByteArray("amplifier"));
        QVERIFY(dvx::redoEdit());
        QCOMPARE(QByteArray(dvx::blockById(varId)->name), QByteArray("amplifier"));
        dvx::stopHistory();
    }

    // The setup dialogs (data files, linear systems, neural nets, exchange
    // links, DLL setup; the plot, strip chart and meter setups and "Plot
    // Labels") once wrote the block's record themselves: nothing refused a
    // change that adds or removes connectors during a run, and the change
    // was no edit of its own. Each OK now hands the model its edit; the
    // step the gesture commits is undone to exactly the settings before
    // and redone to the ones the dialog gave.
    void setupDialogsProduceOneUndoableEdit_data() {
        QTest::addColumn<int>("row");
        // The index is passed as the data because Qt Test can carry an int; the case itself is
        // fetched by it in the test.
        for (int i = 0; i < int(setupCases().size()); ++i) QTest::newRow(setupCases()[i].tag) << i;
    }
    void setupDialogsProduceOneUndoableEdit() {
        QFETCH(int, row);
        const SetupCase& c = setupCases()[row];
        QTemporaryDir dir;
        writeSetupFiles(dir);
        // These hooks must be set before the dialogs open. The neural net gets its real functions,
        // the add-on setup does nothing so that the invented library names need not be loaded, and
        // the link hook opens the dialog the "dde link ranges" case casts to.
        dvx::installNeuralNetDialogHooks();
        dvx::blockDialogHooks().userFunction.setup = [](Node*) {};
        dvx::blockDialogHooks().ddeLink = [](Node* b) { return dvx::ui::openDdeLinkDialog(b, nullptr); };
        dvx::startHistory();
        Node* block = make(c.type);
        QVERIFY(block);
        // An empty prepare means that the block needs nothing. What it does falls into the "Place"
        // step, so undoing the dialog's step returns to the prepared block and not to a bare one.
        if (c.prepare && !c.prepare(block, dir)) QSKIP("what the block needs is not beside the test program");
        dvx::commitEdit("Place");
        const int id = block->id;
        const QStringList before = c.settings(block);
        onNextModal([&](QWidget* dialog) {
            // Each case just fills in its fields; the OK is pressed here for all of them.
            c.fill(dialog, dir);
            pressOk(dialog);
        });
        QVERIFY(dvx::ui::openBlockDialog(block, c.ctrl, nullptr));
        QVERIFY(c.isItsEdit(dvx::lastAppliedEdit()));
        QVERIFY(!dvx::lastEditRefused());
        dvx::commitEdit("Parameters");   // as the level view does after the OK
        const QStringList after = c.settings(block);
        QCOMPARE(after, c.expected(dir));
        // Guards the case itself: if the typed values happened to equal the initial ones, the undo
        // and redo checks below would pass without proving anything.
        QVERIFY(after != before);
        QCOMPARE(dvx::undoSteps(), 2);   // Place, Parameters
        QCOMPARE(QString::fromStdString(dvx::undoName()), QStringLiteral("Parameters"));
        QVERIFY(dvx::undoEdit());
        QCOMPARE(c.settings(dvx::blockById(id)), before);
        QVERIFY(dvx::redoEdit());
        QCOMPARE(c.settings(dvx::blockById(id)), after);
        dvx::stopHistory();
    }

    // During a run a setup that would add or remove connectors (a map
    // turned 2-D, an exchange block's wider range, a neural net's Reset)
    // once went through while the step loop held the old connectors. The
    // apply path refuses it: the beep and the status line, the dialog stays
    // open, the block keeps its connectors. A setup that leaves the
    // connectors goes through as it always did.
    void structuralSetupIsRefusedDuringARun() {
        QTemporaryDir dir;
        writeSetupFiles(dir);
        Node* map = make("map");
        // The table is set before the run begins, so the one change the dialog brings is the
        // switch to 2-D, which adds an input.
        dvx::setBlockName(map, dir.filePath(QStringLiteral("table.map")).toUtf8().constData());
        Node* import = make("import");
        const QByteArray mapName(map->name);
        const std::uint8_t mapFlags = dvx::dataFileRecord(map)->flags;
        // Makes the model believe that a run is active without starting one. The destructor puts
        // the real query back, also when a failed check leaves the function early, so later tests
        // are not refused their edits.
        struct Running {
            Running() { dvx::setRunActiveQuery([] { return true; }); }
            ~Running() { dvx::setRunActiveQuery(dvx::runActive); }
        } running;
        const int beeps = recordingHost().beeps;
        bool stayedOpen = false;
        onNextModal([&](QWidget* dialog) {
            clickButton(qobject_cast<QRadioButton*>(asFieldDialog(dialog)->control(dvx::ui::kMapTwoDimensional)));
            pressOk(dialog);
            // Noted before Cancel, as the dialog closes then in either case.
            stayedOpen = dialog->isVisible();
            pressCancel(dialog);
        });
        QVERIFY(!dvx::ui::openBlockDialog(map, false, nullptr));
        QVERIFY(stayedOpen);
        // A refused edit is still reported as the last one; lastEditRefused() tells that it was
        // not carried out. Both are needed to know that the right edit was refused.
        QVERIFY(dynamic_cast<const dvx::ui::DataFileSetup*>(dvx::lastAppliedEdit()));
        QVERIFY(dvx::lastEditRefused());
        QCOMPARE(recordingHost().beeps, beeps + 1);
        QCOMPARE(QString::fromStdString(recordingHost().notes.back()),
                 QStringLiteral("Stop the simulation before changing the diagram"));
        // Inputs, flags and name are all compared with the state before, since a refusal must not
        // leave a part of the setup behind.
        QCOMPARE(int(map->inputs.curSize), 1);
        QCOMPARE(dvx::dataFileRecord(map)->flags, mapFlags);
        QCOMPARE(QByteArray(map->name), mapName);

        onNextModal([&](QWidget* dialog) {
            // Changes the interval alone. It adds or removes no connector, so the same OK that was
            // refused for the map goes through here while the run is still active.
            clickButton(asFieldDialog(dialog)->control(dvx::ui::kFileCtlFixedInterval));
            typeInto(lineEdit(dialog, dvx::ui::kFileCtlInterval), QStringLiteral("0.25"));
            pressOk(dialog);
        });
        QVERIFY(dvx::ui::openBlockDialog(import, false, nullptr));
        QVERIFY(!dvx::lastEditRefused());
        QCOMPARE(dvx::dataFileRecord(import)->interval, 0.25);

        // An exchange block's ranges: a receive range of three columns
        // would give a second and third output; a new topic alone keeps
        // the one output and goes through.
        dvx::blockDialogHooks().ddeLink = [](Node* b) { return dvx::ui::openDdeLinkDialog(b, nullptr); };
        Node* receive = make("DDEreceive");
        const QByteArray receiveItem(dvx::ddeRecord(receive)->receiveItem);
        onNextModal([&](QWidget* dialog) {
            // Three columns would need three outputs where the block has one, so this range
            // changes the connectors.
            typeInto(static_cast<dvx::ui::DdeLinkDialog*>(dialog)->receiveItemField(), QStringLiteral("R1C1:R1C3"));
            pressOk(dialog);
            stayedOpen = dialog->isVisible();
            pressCancel(dialog);
        });
        QVERIFY(!dvx::ui::openBlockDialog(receive, false, nullptr));
        QVERIFY(stayedOpen);
        QVERIFY(dvx::lastEditRefused());
        QCOMPARE(int(receive->outputs.curSize), 1);
        QCOMPARE(QByteArray(dvx::ddeRecord(receive)->receiveItem), receiveItem);
        onNextModal([&](QWidget* dialog) {
            typeInto(static_cast<dvx::ui::DdeLinkDialog*>(dialog)->serverTopicField(), QStringLiteral("Sheet|book2"));
            pressOk(dialog);
        });
        // The same block and dialog as before, this time with a change of text alone. It shows
        // that the refusal depends on the connectors and not on the kind of block.
        QVERIFY(dvx::ui::openBlockDialog(receive, false, nullptr));
        QVERIFY(!dvx::lastEditRefused());
        QCOMPARE(QByteArray(dvx::ddeRecord(receive)->serverTopic), QByteArray("Sheet|book2"));
        QCOMPARE(int(receive->outputs.curSize), 1);

        // A neural net's "Reset" rebuilds the network at once: refused
        // during a run as a rebuild on OK is.
        int resets = 0;
        dvx::blockDialogHooks().neuralNet.load = [](Node*, dvx::NeuralNetForm&) {};
        dvx::blockDialogHooks().neuralNet.store = [](Node*, const dvx::NeuralNetForm&, bool) {};
        // Counts the calls instead of rebuilding anything, so the count of 0 below proves that the
        // refusal came before the hook was reached.
        dvx::blockDialogHooks().neuralNet.reset = [&](Node*, const dvx::NeuralNetForm&) { ++resets; };
        Node* net = make("neuralNet");
        onNextModal([&](QWidget* dialog) {
            // Reset acts on the click and not on the OK, so the refusal has to happen here. The
            // dialog is then simply cancelled.
            clickButton(asFieldDialog(dialog)->control(dvx::ui::kNetReset));
            pressCancel(dialog);
        });
        QVERIFY(!dvx::ui::openBlockDialog(net, false, nullptr));
        QVERIFY(dynamic_cast<const dvx::ui::NeuralNetReset*>(dvx::lastAppliedEdit()));
        QVERIFY(dvx::lastEditRefused());
        QCOMPARE(resets, 0);
    }
};

// Runs the tests of the class in order and returns what qExec returns, which is 0 when nothing
// failed. The arguments are passed on, so Qt Test's own options, such as the name of a single test
// function, can be used.
int runBlockDialogTests(int argc, char** argv) {
    BlockDialogTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "block_dialogs_test.moc"
