// The link dialog of the exchange blocks: "DDE Link Configure" (DDE),
// "DDE Send Link Configure" (DDEsend), "DDE Receive Link Configure"
// (DDEreceive). Its "&Copy Link" and "Paste &Link" exchange a link with
// other programs through the clipboard's "Link" data, carried under the
// MIME type kLinkMimeType.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "ui/dialogs/field_dialog.h"

class QLineEdit;
class QPushButton;

namespace dvx {
struct Node;
}

namespace dvx::ui {

inline constexpr const char* kLinkMimeType = "application/x-dravex-link";

// The clipboard's link data, when it holds some.
std::optional<std::string> clipboardLinkData();
void setClipboardLinkData(const std::string& data);

class DdeLinkDialog : public FieldDialog {
public:
    DdeLinkDialog(Node* block, QWidget* parent = nullptr);

    static QString titleFor(const Node* block);

    QLineEdit* serverTopicField() const { return serverTopic_; }
    QLineEdit* sendItemField() const { return sendItem_; }
    QLineEdit* receiveItemField() const { return receiveItem_; }
    QLineEdit* timeoutField() const { return timeout_; }
    QLineEdit* pictureField() const { return picture_; }
    QPushButton* copyLinkButton() const { return copyLink_; }
    QPushButton* pasteLinkButton() const { return pasteLink_; }

    void copyLink();
    void pasteLink();
    void selectBitmap();
    // Enables "&Copy Link" and "Paste &Link" from the fields and the clipboard.
    void updateLinkButtons();

protected:
    bool store() override;

private:
    Node* block_;
    QLineEdit* serverTopic_ = nullptr;
    QLineEdit* sendItem_ = nullptr;
    QLineEdit* receiveItem_ = nullptr;
    QLineEdit* timeout_ = nullptr;
    QLineEdit* picture_ = nullptr;
    QPushButton* copyLink_ = nullptr;
    QPushButton* pasteLink_ = nullptr;
    bool pictureChanged_ = false;
};

// The parameter gesture on an exchange block: runs the dialog; true on OK.
bool openDdeLinkDialog(Node* block, QWidget* parent);

// "Paste &Link" (the command): makes `block` (a DDEreceive block just
// created for placement) follow the clipboard's link, when it holds one.
bool applyClipboardLink(Node* block);

}  // namespace dvx::ui
