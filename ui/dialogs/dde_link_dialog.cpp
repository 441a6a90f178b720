/*
 * Edits the link record of the three exchange block kinds and moves links to and from the
 * clipboard. The constructor fills the fields from the record and disables those the kind does not
 * use. Copying, pasting and choosing a bitmap work on the field texts, and store() later hands
 * them over as one DdeLinkSetup edit. Two free functions serve callers outside the dialog: one
 * runs it, the other applies the clipboard's link straight to a block. Texts pass between Qt and
 * the record in the local 8-bit encoding, so both directions must keep to it.
 */
#include "ui/dialogs/dde_link_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "app/dialog_rules/block_dialog_hooks.h"
#include "app/dialog_rules/rename_rules.h"
#include "blocks/dde_record.h"
#include "dde/dde_link.h"
#include "model/blocks.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/block_type.h"
#include "model/extensions.h"
#include "model/node.h"
#include "ui/dialogs/file_choice.h"
#include "ui/dialogs/setup_edits.h"

namespace dvx::ui {

namespace {

// Numbered upwards from 0x150, so the picture field is 0x154; a new entry put in the middle would
// shift those after it.
enum Control {
    kServerTopicControl = 0x150,
    kSendItemControl,
    kReceiveItemControl,
    kTimeoutControl,
    kPictureControl,
};

// One less than the slot's capacity, which leaves room for the terminating zero.
constexpr int kTextChars = kDdeTextCapacity - 1;

QString fromSlot(const char* slot) { return QString::fromLocal8Bit(slot); }

// A disabled field counts as empty whatever text it shows, so store() needs no test of the block's
// kind.
std::string toSlotText(const QLineEdit* field) {
    return field->isEnabled() ? field->text().toLocal8Bit().toStdString() : std::string();
}

}  // namespace

// Returns nothing when the clipboard has no data in the link format, which differs from a string
// of length 0. The size is passed along with the bytes, so a zero byte inside the data does not
// cut it short.
std::optional<std::string> clipboardLinkData() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(QString::fromLatin1(kLinkMimeType))) return std::nullopt;
    const QByteArray bytes = data->data(QString::fromLatin1(kLinkMimeType));
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

void setClipboardLinkData(const std::string& data) {
    // Not deleted here: setMimeData() hands the object over to the clipboard.
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kLinkMimeType), QByteArray(data.data(), static_cast<qsizetype>(data.size())));
    QGuiApplication::clipboard()->setMimeData(mime);
}

QString DdeLinkDialog::titleFor(const Node* block) {
    const char* title = block ? behaviorOf(block).dialogTitle : nullptr;
    return title ? QString::fromUtf8(title) : QStringLiteral("DDE Link Configure");
}

DdeLinkDialog::DdeLinkDialog(Node* block, QWidget* parent) : FieldDialog(titleFor(block), parent), block_(block) {
    const DdeLinkRecord* r = ddeRecord(block);
    // When both are false the block links in both directions, and it alone uses the time-out as
    // well as the two items.
    const bool sending = block->kind == kKindDdeSend;
    const bool receiving = block->kind == kKindDdeReceive;

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    serverTopic_ = textEdit(kServerTopicControl, kTextChars);
    sendItem_ = textEdit(kSendItemControl, kTextChars);
    receiveItem_ = textEdit(kReceiveItemControl, kTextChars);
    timeout_ = numberEdit(kTimeoutControl);
    serverTopic_->setMinimumWidth(serverTopic_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 32);
    addRow(grid, 0, QStringLiteral("Server|&Topic:"), serverTopic_);
    addRow(grid, 1, QStringLiteral("&Send Item:"), sendItem_);
    addRow(grid, 2, QStringLiteral("&Receive Item:"), receiveItem_);
    addRow(grid, 3, QStringLiteral("&Data Timeout:"), timeout_);
    layout->addLayout(grid);

    auto* bitmap = new QGroupBox(QStringLiteral("Bitmap"), this);
    auto* bitmapGrid = new QGridLayout(bitmap);
    picture_ = textEdit(kPictureControl, kTextChars);
    addRow(bitmapGrid, 0, QStringLiteral("&Name:"), picture_);
    auto* select = new QPushButton(QStringLiteral("Select &Bitmap"), bitmap);
    bitmapGrid->addWidget(select, 0, 2);
    layout->addWidget(bitmap);

    auto* links = new QHBoxLayout;
    copyLink_ = new QPushButton(QStringLiteral("&Copy Link"), this);
    pasteLink_ = new QPushButton(QStringLiteral("Paste &Link"), this);
    for (QPushButton* b : {copyLink_, pasteLink_}) b->setAutoDefault(false);
    select->setAutoDefault(false);
    links->addWidget(copyLink_);
    links->addWidget(pasteLink_);
    links->addStretch(1);
    layout->addLayout(links);
    addButtons(layout, QString::fromStdString(blockHelpTopic(block)));

    if (r) {
        serverTopic_->setText(fromSlot(r->serverTopic));
        if (!receiving) sendItem_->setText(fromSlot(r->sendItem));
        if (!sending) receiveItem_->setText(fromSlot(r->receiveItem));
        if (!sending && !receiving) {
            char text[40];
            // Fourteen digits keep rounding noise out of the field: 0.1 shows as 0.1, not
            // 0.10000000000000001. The longest result, with sign, point and a three-digit
            // exponent, is 21 characters and fits the buffer.
            std::snprintf(text, sizeof text, "%.14g", r->dataTimeout);
            timeout_->setText(QString::fromLatin1(text));
        }
        picture_->setText(fromSlot(r->pictureName));
    }
    // The fields a kind does not use stay blank and disabled.
    receiveItem_->setEnabled(!sending);
    timeout_->setEnabled(!sending && !receiving);
    sendItem_->setEnabled(!receiving);
    (sending ? sendItem_ : serverTopic_)->setFocus();

    // Connected after the fields are filled, so filling them triggers nothing. textChanged also
    // fires when pasteLink() sets the text, which keeps the Copy Link button in step.
    connect(serverTopic_, &QLineEdit::textChanged, this, [this] { updateLinkButtons(); });
    // textEdited reports typing but not setText(), so selectBitmap() has to set the flag itself.
    connect(picture_, &QLineEdit::textEdited, this, [this] { pictureChanged_ = true; });
    connect(select, &QPushButton::clicked, this, [this] { selectBitmap(); });
    connect(copyLink_, &QPushButton::clicked, this, [this] { copyLink(); });
    connect(pasteLink_, &QPushButton::clicked, this, [this] { pasteLink(); });
    // The clipboard outlives the dialog; giving this as the context object ends the connection
    // when the dialog is destroyed.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { updateLinkButtons(); });
    // Sets the first state of both buttons, as no signal has reached them yet.
    updateLinkButtons();
}

void DdeLinkDialog::updateLinkButtons() {
    copyLink_->setEnabled(!serverTopic_->text().isEmpty());
    pasteLink_->setEnabled(clipboardLinkData().has_value());
}

void DdeLinkDialog::selectBitmap() {
    const QString path = selectFile(this, FileKind::bitmap, picture_->text());
    // An empty path means that no file was chosen; the name and the changed flag stay as they
    // were.
    if (path.isEmpty()) return;
    picture_->setText(QString::fromStdString(pictureNameForText(path.toStdString(), diagramFolder())));
    pictureChanged_ = true;
}

void DdeLinkDialog::copyLink() {
    itemLayoutFromRange(block_, block_->inputs.curSize, block_->outputs.curSize);
    const QString link = serverTopic_->text();
    // Just the part after the first bar goes to the clipboard as the topic: for "App|Sheet1" the
    // bar is at 3 and mid(4) gives "Sheet1". Without a bar indexOf() returns -1, and the clipboard
    // keeps what it had.
    const qsizetype bar = link.indexOf(QLatin1Char('|'));
    if (sendItem_->text().isEmpty() || bar < 0) return;
    setClipboardLinkData(linkClipboardData(link.mid(bar + 1).toLocal8Bit().toStdString(),
                                           sendItem_->text().toLocal8Bit().toStdString()));
}

// Changes the fields alone; the block follows on OK, and Cancel drops the pasted link. Clipboard
// data that is absent or cannot be parsed leaves the fields as they are.
void DdeLinkDialog::pasteLink() {
    const auto data = clipboardLinkData();
    if (!data) return;
    const auto link = parseLinkClipboardData(*data);
    if (!link) return;
    // An exact "dravex" is respelled "Dravex"; other service names pass through unchanged. With
    // topic "Model" the field then reads "Dravex|Model", the form that copyLink() splits at the
    // bar.
    const std::string service = link->service == "dravex" ? "Dravex" : link->service;
    serverTopic_->setText(QString::fromLocal8Bit((service + "|" + link->topic).c_str()));
    receiveItem_->setText(QString::fromLocal8Bit(link->item.c_str()));
}

bool DdeLinkDialog::store() {
    if (!ddeRecord(block_)) return true;
    DdeLinkSetup::Fields f;
    // The picture name is passed on only after a change by typing or by Select Bitmap; otherwise
    // the edit leaves pictureChanged unset.
    if (pictureChanged_) {
        f.pictureChanged = true;
        f.pictureName = picture_->text().toLocal8Bit().toStdString();
    }
    // Every field is stored: the disabled ones empty, the time-out as 0.
    f.serverTopic = toSlotText(serverTopic_);
    f.sendItem = toSlotText(sendItem_);
    f.receiveItem = toSlotText(receiveItem_);
    f.dataTimeout = timeout_->isEnabled() ? numberOr(kTimeoutControl, 0) : 0;
    // Ranges that change the connectors are refused during a run: the
    // dialog stays open.
    applyNew<DdeLinkSetup>(block_, std::move(f));
    // Asked straight after applyNew(), since it reports on the latest edit.
    return !lastEditRefused();
}

// False means either a block without a link record, for which no dialog is shown, or a dialog that
// was cancelled. exec() blocks until the dialog closes, so it can live on the stack.
bool openDdeLinkDialog(Node* block, QWidget* parent) {
    if (!ddeRecord(block)) return false;
    DdeLinkDialog dialog(block, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool applyClipboardLink(Node* block) {
    const auto data = clipboardLinkData();
    // The data is tested first, so applyPastedLink() is not called without any. The block is sized
    // after the link has been applied, and a failure returns before that step.
    if (!data || !applyPastedLink(block, *data)) return false;
    sizeBlock(block);
    return true;
}

}  // namespace dvx::ui
