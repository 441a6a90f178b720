/*
 * Shows and edits the data file record of an import, export or map block, with the block's kind
 * choosing which controls are built. The constructor brings the record up to date, builds the
 * controls and then fills them by number, in that order, since filling looks the controls up.
 * Choosing a file for import or map renames the block at once so that the file's summary can be
 * shown. The other fields wait in their controls until store() gathers them into one DataFileSetup
 * edit. Cancel therefore has work to do: reject() puts back the name and the export times that the
 * open dialog may have changed.
 */
#include "ui/dialogs/data_file_dialogs.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/dialog_rules/block_dialog_hooks.h"
#include "app/dialog_rules/data_file_setup_rules.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/block_type.h"
#include "blocks/data_file.h"
#include "engine/sim_settings.h"
#include "model/blocks.h"
#include "model/connect.h"
#include "model/node.h"
#include "ui/dialogs/file_choice.h"
#include "ui/dialogs/setup_edits.h"

namespace dvx::ui {

namespace {

// The title comes from the block's catalogue behaviour; a null block or a null title falls back to
// the map title. As a free function it can run for the base class initializer, before the dialog's
// own members exist.
QString titleFor(const Node* block) {
    const char* title = block ? behaviorOf(block).dialogTitle : nullptr;
    return title ? QString::fromUtf8(title) : QStringLiteral("Map Block Setup");
}

// A value shown from the file or the run: not edited, so drawn on the
// dialog's own background.
QLineEdit* readOnly(QLineEdit* e) {
    e->setReadOnly(true);
    // Without focus the field drops out of the tab order, so Tab moves through the editable
    // fields.
    e->setFocusPolicy(Qt::NoFocus);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    e->setPalette(p);
    return e;
}

}  // namespace

DataFileDialog::DataFileDialog(Node* block, QWidget* parent)
    : FieldDialog(titleFor(block), parent), block_(block), kind_(block->kind),
      originalName_(block->name ? block->name : "") {
    // A block without a record still gets its controls, left unfilled; each use of r below is
    // guarded.
    DataFileRecord* r = dataFileRecord(block);
    if (kind_ == kKindExport && r) {
        // Taken before setupExportInterval() can change the record, because reject() writes these
        // four values back. Saved after that call, they would make Cancel keep the changes.
        savedStart_ = r->startTime;
        savedEnd_ = r->endTime;
        savedInterval_ = r->interval;
        savedDecimation_ = r->decimation;
        setupExportInterval(block);
    } else if (r && !originalName_.empty()) {
        // An import or map block that has a name gets its file read now, so the summary filled in
        // below belongs to that file.
        readDataFile(block, false);
    }
    auto* layout = new QVBoxLayout(this);
    buildName(layout);
    if (kind_ == kKindMap) {
        buildMapOptions(layout);
    } else {
        buildTimeOptions(layout, kind_ == kKindExport);
        if (kind_ == kKindImport) buildImportInfo(layout);
        else buildExportOptions(layout);
    }
    addButtons(layout, QString::fromStdString(blockHelpTopic(block)));
    if (r) {
        setText(kFileCtlName, QString::fromStdString(originalName_));
        if (kind_ == kKindMap) {
            setChecked((r->flags & kDataTwoDimensional) ? kMapTwoDimensional : kMapOneDimensional, true);
        } else {
            // The flag picks one radio button, but both the interval and the column are filled, so
            // switching the mode shows the record's value for the other one.
            setChecked((r->flags & dvx::kDataTimeColumn) ? kFileCtlTimeColumnMode : kFileCtlFixedInterval, true);
            setNumber(kFileCtlInterval, r->interval);
            setText(kFileCtlTimeColumn, QString::number(shownTimeColumn(r->timeColumn)));
            setNumber(kFileCtlStart, r->startTime);
            setNumber(kFileCtlEnd, r->endTime);
        }
        // These controls are made by buildExportOptions(), which runs for an export block alone.
        if (kind_ == kKindExport) {
            setText(kFileCtlMaxPoints, QString::number(r->maxDataPoints));
            setChecked(kFileCtlPeriodicFlush, r->flags & dvx::kDataPeriodicFlush);
            setText(kFileCtlFlushInterval, QString::number(r->flushInterval));
            setChecked(kFileCtlNoHeader, r->flags & kDataHeaderSuppressed);
            setText(kFileCtlPrecision, QString::number(r->precision));
            setChecked(kFileCtlAppend, r->flags & dvx::kDataAppend);
        }
        readSummary();
    }
    // Called outright because toggled fires on a change of state: a flush box that stays unchecked
    // emits nothing, and its interval field would be left enabled.
    updateEnabling();
    // With an empty message no box is shown; the call just puts the focus into the name with its
    // text selected, so typing replaces it.
    refuse(control(kFileCtlName), QString());
}

void DataFileDialog::buildName(QVBoxLayout* layout) {
    auto* grid = new QGridLayout;
    QLineEdit* name = textEdit(kFileCtlName, 64);
    name->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
    addRow(grid, 0, kind_ == kKindMap ? QStringLiteral("&Map File Name") : QStringLiteral("Data &File Name"),
           name);
    layout->addLayout(grid);
    auto* row = new QHBoxLayout;
    auto* select = new QPushButton(QStringLiteral("&Select File..."), this);
    auto* browse = new QPushButton(QStringLiteral("&Browse Data..."), this);
    for (QPushButton* b : {select, browse}) {
        // Keeps Enter in a field for the OK button; a push button in a QDialog is otherwise
        // auto-default and could take it.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    row->addStretch(1);
    registerControl(kFileCtlSelect, select);
    registerControl(kFileCtlBrowse, browse);
    layout->addLayout(row);
    connect(select, &QPushButton::clicked, this, [this] {
        const FileKind kind = kind_ == kKindMap ? FileKind::map : FileKind::data;
        const QString path = selectFile(this, kind, text(kFileCtlName));
        // An empty path means that no file was chosen, and the name stays as it was.
        if (!path.isEmpty()) fileChosen(path);
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString name = text(kFileCtlName).trimmed();
        if (name.isEmpty()) return;
        // dataFilePath() takes the block, so the typed name is lent to the block just long enough
        // to resolve it. The old name is copied into a string first, so that restoring it does not
        // depend on a pointer that setBlockName() may have replaced. It goes back before the
        // editor opens, and the dialog's own name field is not touched.
        std::string keep = block_->name ? block_->name : "";
        setBlockName(block_, name.toUtf8().constData());
        const QString path = QString::fromStdString(dataFilePath(block_));
        setBlockName(block_, keep.c_str());
        openInEditor(path);
    });
}

void DataFileDialog::buildTimeOptions(QVBoxLayout* layout, bool exportTimes) {
    auto* group = new QGroupBox(QStringLiteral("Time"), this);
    auto* grid = new QGridLayout(group);
    QRadioButton* fixed = radioButton(kFileCtlFixedInterval, QStringLiteral("Fixed &Interval"));
    QRadioButton* column = radioButton(kFileCtlTimeColumnMode, QStringLiteral("&Time Data Column"));
    grid->addWidget(fixed, 0, 0);
    grid->addWidget(numberEdit(kFileCtlInterval), 0, 1);
    grid->addWidget(column, 1, 0);
    grid->addWidget(integerEdit(kFileCtlTimeColumn, 1, kDataColumns), 1, 1);
    // One switch of mode toggles both buttons, so updateEnabling() runs twice. That does no harm,
    // as it just derives the enabling from the present state.
    for (QRadioButton* b : {fixed, column}) connect(b, &QRadioButton::toggled, this, [this] { updateEnabling(); });
    addRow(grid, 2, QStringLiteral("Start Time"), readOnly(numberEdit(kFileCtlStart)));
    addRow(grid, 3, QStringLiteral("End Time"), readOnly(numberEdit(kFileCtlEnd)));
    if (exportTimes) {
        // The handler also reads the maximum point count, a control that buildExportOptions()
        // makes later. This order works because the signal comes from the user's editing, after
        // the constructor is done.
        connect(static_cast<QLineEdit*>(control(kFileCtlInterval)), &QLineEdit::editingFinished, this,
                &DataFileDialog::intervalEdited);
    }
    layout->addWidget(group);
}

void DataFileDialog::buildImportInfo(QVBoxLayout* layout) {
    // Below the start and end time of the file's header, in their columns.
    auto* group = findChild<QGroupBox*>();
    // Relies on buildTimeOptions() having run: its Time box is then the one group box in the
    // dialog, so the search by type finds it.
    auto* grid = group ? qobject_cast<QGridLayout*>(group->layout()) : nullptr;
    if (!grid) {
        grid = new QGridLayout;
        layout->addLayout(grid);
    }
    // Time fills rows 0 to 3, so rowCount() gives 4 and the count lands directly under End Time.
    addRow(grid, grid->rowCount(), QStringLiteral("Data Point Count"), readOnly(textEdit(kFileCtlPointCount, 0)));
}

void DataFileDialog::buildExportOptions(QVBoxLayout* layout) {
    auto* grid = new QGridLayout;
    // The upper limit is the largest signed 32-bit value, which matches the cast to std::int32_t
    // in store().
    QLineEdit* maxPoints = integerEdit(kFileCtlMaxPoints, 0, 2147483647);
    addRow(grid, 0, QStringLiteral("Max &Data Points:"), maxPoints);
    // This handler and intervalEdited() each write the other's field. They do not set each other
    // off, because changing a line edit's text from code does not emit editingFinished.
    connect(maxPoints, &QLineEdit::editingFinished, this, &DataFileDialog::maxPointsEdited);
    QCheckBox* flush = checkBox(kFileCtlPeriodicFlush, QStringLiteral("&Periodic Data Flush"));
    grid->addWidget(flush, 1, 0, 1, 2);
    connect(flush, &QCheckBox::toggled, this, [this] { updateEnabling(); });
    addRow(grid, 2, QStringLiteral("F&lush Interval:"), integerEdit(kFileCtlFlushInterval, 0, 2147483647));
    grid->addWidget(checkBox(kFileCtlNoHeader, QStringLiteral("&No File Header")), 3, 0, 1, 2);
    addRow(grid, 4, QStringLiteral("Digits of pre&cision:"), integerEdit(kFileCtlPrecision, -32768, 32767));
    grid->addWidget(checkBox(kFileCtlAppend, QStringLiteral("&Append To File")), 5, 0, 1, 2);
    layout->addLayout(grid);
}

void DataFileDialog::buildMapOptions(QVBoxLayout* layout) {
    auto* group = new QGroupBox(QStringLiteral("Mapping"), this);
    auto* grid = new QGridLayout(group);
    // Adding both buttons to the group box's layout makes the box their parent, and radio buttons
    // with the same parent exclude each other.
    grid->addWidget(radioButton(kMapOneDimensional, QStringLiteral("&1-D Mapping")), 0, 0);
    grid->addWidget(radioButton(kMapTwoDimensional, QStringLiteral("&2-D Mapping")), 1, 0);
    auto* s1 = new QLabel(this);
    auto* s2 = new QLabel(this);
    // Registered so that readSummary() can set the labels by number, as it does the edit fields.
    registerControl(kMapSummary1, s1);
    registerControl(kMapSummary2, s2);
    grid->addWidget(s1, 0, 1);
    grid->addWidget(s2, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(group);
}

void DataFileDialog::readSummary() {
    const DataFileRecord* r = dataFileRecord(block_);
    if (!r) return;
    if (kind_ == kKindImport) {
        setNumber(kFileCtlStart, r->startTime);
        setNumber(kFileCtlEnd, r->endTime);
        setText(kFileCtlPointCount, QString::number(r->rowCount));
    } else if (kind_ == kKindMap) {
        // The record's flag decides which line is filled, not the radio buttons. The other line is
        // blanked, so that text from an earlier file does not stay beside it.
        const bool two = r->flags & kDataTwoDimensional;
        setText(kMapSummary1, two ? QString() : QString::fromStdString(mapSummary(*r, false)));
        setText(kMapSummary2, two ? QString::fromStdString(mapSummary(*r, true)) : QString());
    }
}

void DataFileDialog::fileChosen(const QString& path) {
    setText(kFileCtlName, path);
    // For an export block the new name stays in the field until OK; the block and its record are
    // not touched.
    if (kind_ == kKindExport) return;
    // The summary of the chosen file: it is read under the block's name
    // (Cancel puts the old name back and has the file read again).
    setBlockName(block_, path.toUtf8().constData());
    // Tells reject() to restore the old name. The stamp is invalidated before the read so that
    // data read under the old name is not taken as current.
    nameTried_ = true;
    invalidateDataFileStamp(block_);
    readDataFile(block_, false);
    readSummary();
}

void DataFileDialog::updateEnabling() {
    // A map block has none of the controls below, so the lookups would find nothing to enable.
    if (kind_ == kKindMap) return;
    const bool fixed = isChecked(kFileCtlFixedInterval);
    control(kFileCtlInterval)->setEnabled(fixed);
    control(kFileCtlTimeColumn)->setEnabled(!fixed);
    if (kind_ == kKindExport) control(kFileCtlFlushInterval)->setEnabled(isChecked(kFileCtlPeriodicFlush));
}

// Makes the point limit follow a newly typed interval, using the run's step size. While either
// field holds no number, nothing is changed. Start and End cannot be typed into, so they are read
// without a test.
void DataFileDialog::intervalEdited() {
    const std::optional<double> interval = number(kFileCtlInterval);
    const std::optional<double> maxPoints = number(kFileCtlMaxPoints);
    if (!interval || !maxPoints) return;
    const SimSettings& s = simSettings();
    setText(kFileCtlMaxPoints, QString::number(maxPointsForInterval(
                                static_cast<std::int32_t>(*maxPoints), *number(kFileCtlStart),
                                *number(kFileCtlEnd), *interval, s.stepSize)));
}

// The reverse of intervalEdited(): the interval follows the point limit. The present interval is
// passed in as well, and the step size plays no part in the call.
void DataFileDialog::maxPointsEdited() {
    const std::optional<double> interval = number(kFileCtlInterval);
    const std::optional<double> maxPoints = number(kFileCtlMaxPoints);
    if (!interval || !maxPoints) return;
    setNumber(kFileCtlInterval, intervalForMaxPoints(*interval, *number(kFileCtlStart), *number(kFileCtlEnd),
                                                  static_cast<std::int32_t>(*maxPoints)));
}

void DataFileDialog::reject() {
    DataFileRecord* r = dataFileRecord(block_);
    if (nameTried_) {
        setBlockName(block_, originalName_.c_str());
        invalidateDataFileStamp(block_);
    }
    // Done whether or not a field was edited, since the constructor has already run
    // setupExportInterval() on the record. The block above does not apply here, because
    // fileChosen() returns for export before it sets nameTried_.
    if (kind_ == kKindExport && r) {
        r->startTime = savedStart_;
        r->endTime = savedEnd_;
        r->interval = savedInterval_;
        r->decimation = static_cast<std::uint16_t>(savedDecimation_);
    }
    FieldDialog::reject();
}

bool DataFileDialog::store() {
    const DataFileRecord* r = dataFileRecord(block_);
    // Without a record there is nothing to store, and true lets the dialog close.
    if (!r) return true;
    // Starting from the current settings keeps the values that are not set below, such as the
    // interval while the time column mode is chosen.
    DataFileSetup::Settings s = DataFileSetup::current(block_, *r);
    s.name = text(kFileCtlName).trimmed().toUtf8().constData();
    auto setFlag = [&s](std::uint8_t flag, bool on) {
        // Changes one bit and leaves the others: with flags 5, switching on flag 2 gives 7, and
        // switching off flag 1 gives 4. The cast is needed because the bit operators work in int.
        s.flags = static_cast<std::uint8_t>(on ? s.flags | flag : s.flags & ~flag);
    };
    if (kind_ == kKindMap) {
        const bool two = isChecked(kMapTwoDimensional);
        setFlag(kDataTwoDimensional, two);
        s.mapInputs = mapInputCount(two);
    } else {
        const bool column = isChecked(kFileCtlTimeColumnMode);
        setFlag(dvx::kDataTimeColumn, column);
        // Only the enabled field of the pair is read. The check on OK covers enabled number
        // fields, so the disabled one may be blank, and dereferencing its empty optional would be
        // undefined.
        if (!column) s.interval = *number(kFileCtlInterval);
        else s.timeColumn = static_cast<std::uint8_t>(*number(kFileCtlTimeColumn));
    }
    if (kind_ == kKindExport) {
        setFlag(dvx::kDataPeriodicFlush, isChecked(kFileCtlPeriodicFlush));
        setFlag(kDataHeaderSuppressed, isChecked(kFileCtlNoHeader));
        setFlag(dvx::kDataAppend, isChecked(kFileCtlAppend));
        s.maxDataPoints = static_cast<std::int32_t>(*number(kFileCtlMaxPoints));
        if (isChecked(kFileCtlPeriodicFlush)) s.flushInterval = static_cast<std::int32_t>(*number(kFileCtlFlushInterval));
        // The field accepts -32768 to 32767 but the setting is one byte, so the value is clamped
        // before it is narrowed; a plain cast would wrap 256 to 0.
        s.precision = static_cast<std::uint8_t>(clampPrecision(static_cast<long>(*number(kFileCtlPrecision))));
        const SimSettings& sim = simSettings();
        // Worked out from the simulation's own start, end and step, not from the times shown in
        // the dialog, together with the point limit just read.
        s.decimation = recordingDivisor(sim.startTime, sim.endTime, sim.stepSize, s.maxDataPoints);
    }
    // Refused during a run (a map's inputs would change): the dialog stays
    // open, nothing changed; Cancel puts back a file tried under the name.
    applyNew<DataFileSetup>(block_, std::move(s));
    // Has to follow applyNew() directly, as it reports on the latest edit.
    return !lastEditRefused();
}

}  // namespace dvx::ui
