/*
 * Lets the user choose the diagram font and the screen colours, and restores the stored font. Both
 * dialogs start from the values in effect and change nothing until OK, when the run functions call
 * apply. The font dialog refreshes a sample on each change, while the colour dialog marks the
 * swatch that matches the selected element. Both offer the same palette, so an index means the
 * same colour in the names, the combo box and the swatches.
 */
#include "ui/shell/appearance_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QVBoxLayout>

#include "files/diagram_font.h"
#include "files/settings.h"
#include "ui/shell/user_colour_store.h"

namespace dvx::ui {

namespace {

// Settings keys of the diagram font.
constexpr const char* kFontFaceKey = "font";
constexpr const char* kFontSizeSettingKey = "fontSize";
// Applied both when the face is stored and when it is read back, so the two limits must stay
// equal.
constexpr int kFontFaceMaxChars = 31;

// Listed in the order of the palette indices: entry i names paletteColour(i).
const char* const kColourNames[16] = {"Black", "White",  "Red",         "Green",     "Blue",      "Yellow",
                                      "Magenta", "Cyan", "Grey",        "Light Yellow", "Dark Red", "Dark Green",
                                      "Navy",  "Olive",  "Purple",      "Teal"};

QIcon swatchIcon(const QColor& c) {
    QPixmap p(16, 12);
    p.fill(c);
    QPainter painter(&p);
    painter.setPen(Qt::black);
    // A one-pixel outline reaches one pixel beyond the given width and height, so 15 and 11 trace
    // the edge of the 16 x 12 picture.
    painter.drawRect(0, 0, 15, 11);
    return QIcon(p);
}

// Gives the first palette entry with the same RGB value, or -1 for a colour outside the palette.
int paletteIndexOf(const QColor& c) {
    for (int i = 0; i < kPaletteSize; ++i)
        if (paletteColour(i).rgb() == c.rgb()) return i;
    return -1;
}

QDialogButtonBox* okCancel(QDialog* d) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return buttons;
}

}  // namespace

// ---- Fonts --------------------------------------------------------------

FontsDialog::FontsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("FONTDLG");
    setWindowTitle("Fonts");
    face_ = new QComboBox(this);
    face_->setObjectName("fontFace");
    face_->addItem("System");
    face_->addItems(QFontDatabase::families());
    const QString current = QString::fromStdString(diagramFont().face);
    // A face that is not installed here is added to the list, so that pressing OK without a choice
    // does not replace it.
    if (face_->findText(current) < 0) face_->addItem(current);
    face_->setCurrentText(current);
    size_ = new QSpinBox(this);
    size_->setObjectName("fontSize");
    size_->setRange(2, 60);
    size_->setSuffix(" pt");
    // The font's size can be negative, as apply stores it, while the box shows points from 2 to
    // 60: -12 shows as 12, and -72 as 60.
    size_->setValue(std::clamp(std::abs(diagramFont().sizeValue), 2, 60));
    colour_ = new QComboBox(this);
    colour_->setObjectName("fontColour");
    const QColor text = userColourInEffect(kTextColourIndex);
    int chosen = -1;
    for (int i = 0; i < kPaletteSize; ++i) {
        colour_->addItem(swatchIcon(paletteColour(i)), kColourNames[i]);
        if (paletteColour(i).rgb() == text.rgb()) chosen = i;
    }
    // A text colour outside the palette gets an extra last entry. Its index is kPaletteSize, which
    // updateSample and apply recognise as no palette colour.
    if (chosen < 0) {
        colour_->addItem(swatchIcon(text), "Current");
        chosen = colour_->count() - 1;
    }
    colour_->setCurrentIndex(chosen);
    sample_ = new QLabel("AaBbYyZz 0123", this);
    sample_->setObjectName("fontSample");
    sample_->setFrameShape(QFrame::StyledPanel);
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setMinimumSize(260, 70);
    auto* form = new QFormLayout;
    form->addRow("&Font:", face_);
    form->addRow("&Size:", size_);
    form->addRow("&Color:", colour_);
    auto* group = new QGroupBox("Sample", this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(sample_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(group);
    layout->addWidget(okCancel(this));
    connect(face_, &QComboBox::currentTextChanged, this, &FontsDialog::updateSample);
    connect(size_, &QSpinBox::valueChanged, this, &FontsDialog::updateSample);
    connect(colour_, &QComboBox::currentIndexChanged, this, &FontsDialog::updateSample);
    // The boxes were filled before the signals were connected, so the first sample has to be drawn
    // by hand.
    updateSample();
}

void FontsDialog::updateSample() {
    // "System" is not a family name; it is turned into an empty one, which leaves the choice to
    // Qt.
    QFont f(face_->currentText() == "System" ? QString() : face_->currentText());
    f.setPointSize(size_->value());
    sample_->setFont(f);
    const int i = colour_->currentIndex();
    const QColor c = i < kPaletteSize ? paletteColour(i) : userColourInEffect(kTextColourIndex);
    sample_->setStyleSheet(QString("color: %1; background: white;").arg(c.name()));
}

// Puts the font into effect and stores it under the keys loadStoredDiagramFont reads. A size of 12
// is kept as -12. The text colour changes only for a palette entry, so "Current" leaves it alone.
void FontsDialog::apply() {
    const std::string face = face_->currentText().toStdString().substr(0, kFontFaceMaxChars);
    const int stored = -size_->value();
    setDiagramFont(stored, face);
    writeSettingText(kFontFaceKey, face);
    writeSettingInt(kFontSizeSettingKey, stored);
    const int i = colour_->currentIndex();
    if (i < kPaletteSize) changeUserColour(kTextColourIndex, paletteColour(i));
}

// Starts from the font in effect, so a missing or empty stored face keeps the present one.
void loadStoredDiagramFont() {
    std::string face = diagramFont().face;
    int size = diagramFont().sizeValue;
    std::string stored;
    if (readSettingText(kFontFaceKey, stored, kFontFaceMaxChars) > 0) face = stored;
    readSettingInt(kFontSizeSettingKey, size);
    setDiagramFont(size, face);
}

bool runFontsDialog(QWidget* parent) {
    FontsDialog d(parent);
    if (d.exec() != QDialog::Accepted) return false;
    d.apply();
    return true;
}

// ---- Colours --------------------------------------------------------------

ColourSwatch::ColourSwatch(const QColor& colour, QWidget* parent) : QAbstractButton(parent), colour_(colour) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
}

void ColourSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, colour_);
    p.setPen(Qt::black);
    // Pulled in by one pixel because the outline would otherwise fall outside the widget at the
    // right and bottom.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (isChecked()) {
        // The mark: a 3-pixel frame in the inverse of the swatch's colour.
        const QColor inverse(255 - colour_.red(), 255 - colour_.green(), 255 - colour_.blue());
        QPen pen(inverse, 3);
        // Mitred joins keep the corners of the thick frame square. On red (255, 0, 0) the frame is
        // cyan (0, 255, 255).
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.drawRect(r.adjusted(1, 1, -2, -2));
    }
}

ColoursDialog::ColoursDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("COLORSEL");
    setWindowTitle("Colors");
    names_ = new QListWidget(this);
    names_->setObjectName("colourNames");
    // The row number doubles as the user colour index in nameChosen and apply, so the list must
    // keep this order and stay unsorted.
    for (int i = 0; i < kUserColourEntries; ++i) names_->addItem(QString::fromUtf8(userColourKey(i)));
    names_->setMaximumHeight(names_->sizeHintForRow(0) * 4 + 2 * names_->frameWidth() + 4);
    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    auto* group = new QButtonGroup(this);
    group->setExclusive(false);
    for (int i = 0; i < kPaletteSize; ++i) {
        swatches_[i] = new ColourSwatch(paletteColour(i), this);
        swatches_[i]->setObjectName(QString("swatch%1").arg(i));
        swatches_[i]->setToolTip(kColourNames[i]);
        // Eight swatches to a row: index 10 lands in row 1, column 2, counted from 0.
        grid->addWidget(swatches_[i], i / 8, i % 8);
        // A click toggles the swatch first, so the handler sets all of them anew. Clicking the
        // marked swatch again therefore leaves it marked.
        connect(swatches_[i], &QAbstractButton::clicked, this, [this, i] {
            for (int j = 0; j < kPaletteSize; ++j) swatches_[j]->setChecked(j == i);
        });
    }
    auto* layout = new QVBoxLayout(this);
    auto* nameLabel = new QLabel("&Screen element:", this);
    nameLabel->setBuddy(names_);
    layout->addWidget(nameLabel);
    layout->addWidget(names_);
    layout->addWidget(new QLabel("Color:", this));
    layout->addLayout(grid);
    layout->addWidget(okCancel(this));
    connect(names_, &QListWidget::currentRowChanged, this, &ColoursDialog::nameChosen);
    // Comes after the connection, so that selecting the first name also marks its swatch.
    names_->setCurrentRow(0);
}

void ColoursDialog::nameChosen(int row) {
    // For no row, or a colour outside the palette, this is -1, which equals no index and clears
    // all marks.
    const int marked = row < 0 ? -1 : paletteIndexOf(userColourInEffect(row));
    for (int j = 0; j < kPaletteSize; ++j) swatches_[j]->setChecked(j == marked);
}

int ColoursDialog::markedSwatch() const {
    for (int j = 0; j < kPaletteSize; ++j)
        if (swatches_[j]->isChecked()) return j;
    return -1;
}

// Changes only the element selected at OK; a swatch clicked for another name is forgotten when the
// selection moves on. Without a mark nothing is changed, so a colour outside the palette survives
// an OK.
void ColoursDialog::apply() {
    const int row = names_->currentRow();
    const int marked = markedSwatch();
    if (row < 0 || marked < 0) return;
    changeUserColour(row, paletteColour(marked));
}

bool runColoursDialog(QWidget* parent) {
    ColoursDialog d(parent);
    if (d.exec() != QDialog::Accepted) return false;
    d.apply();
    return true;
}

}  // namespace dvx::ui
