// The exchange in the window: the link dialog of each exchange block kind
// (fields, Copy Link and Paste Link through the clipboard, OK), the Paste
// Link command, and requests from another process answered through the
// window's event loop. On the offscreen platform and a private bus.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

#include "blocks/dde_record.h"
#include "dde/dde_link.h"
#include "model/blocks.h"
#include "model/catalogue/block_params.h"
#include "model/connect.h"
#include "model/wart_lookup.h"
#include "model/catalogue/catalogue.h"
#include "model/util/command_numbers.h"
#include "peer_process.h"
#include "ui/dialogs/dde_link_dialog.h"
#include "ui/shell/exchange_pump.h"
#include "ui_shell/window_fixture.h"

namespace dvx::test {
namespace {

class DdeWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        session = new ui::ExchangeSession(*window);
        ASSERT_TRUE(ddeStarted());
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        delete session;
        WindowTest::TearDown();
    }
    static Node* block(const char* type) { return createBlockOfType(findBlockType(type), 10, 10); }

    // Saves a picture of the dialog for a look (DRAVEX_DDE_PNG_DIR).
    static void picture(QWidget* w, const char* name) {
        const QByteArray dir = qgetenv("DRAVEX_DDE_PNG_DIR");
        if (dir.isEmpty()) return;
        w->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
    }

    ui::ExchangeSession* session = nullptr;
};

TEST_F(DdeWindowTest, TheDialogOfEachKindShowsItsFields) {
    struct Case {
        const char* type;
        const char* title;
        bool sendItem, receiveItem, timeout;
        const char* png;
    };
    for (const Case& c : {Case{"DDE", "DDE Link Configure", true, true, true, "dde_link.png"},
                          Case{"DDEsend", "DDE Send Link Configure", true, false, false, "dde_send_link.png"},
                          Case{"DDEreceive", "DDE Receive Link Configure", false, true, false, "dde_receive_link.png"}}) {
        Node* b = block(c.type);
        setDdeText(ddeRecord(b)->serverTopic, "Dravex|Diagram1");
        ddeRecord(b)->dataTimeout = 2.5;
        ui::DdeLinkDialog dialog(b, window.get());
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QCoreApplication::processEvents();
        picture(&dialog, c.png);
        EXPECT_EQ(dialog.windowTitle().toStdString(), c.title);
        EXPECT_EQ(dialog.serverTopicField()->text(), QStringLiteral("Dravex|Diagram1"));
        EXPECT_EQ(dialog.sendItemField()->isEnabled(), c.sendItem) << c.type;
        EXPECT_EQ(dialog.receiveItemField()->isEnabled(), c.receiveItem) << c.type;
        EXPECT_EQ(dialog.timeoutField()->isEnabled(), c.timeout) << c.type;
        EXPECT_EQ(dialog.sendItemField()->text(), c.sendItem ? QStringLiteral("simDataIn") : QString()) << c.type;
        EXPECT_EQ(dialog.receiveItemField()->text(), c.receiveItem ? QStringLiteral("simDataOut") : QString());
        EXPECT_EQ(dialog.timeoutField()->text(), c.timeout ? QStringLiteral("2.5") : QString());
        // The focus starts in the send item of a send block, else in Server|Topic.
        EXPECT_EQ(dialog.focusWidget(), std::string(c.type) == "DDEsend" ? dialog.sendItemField()
                                                                         : dialog.serverTopicField());
        EXPECT_TRUE(dialog.copyLinkButton()->isEnabled());
        EXPECT_FALSE(dialog.pasteLinkButton()->isEnabled());  // the clipboard holds no link
        dialog.serverTopicField()->clear();
        EXPECT_FALSE(dialog.copyLinkButton()->isEnabled());
        dialog.reject();
    }
}

// Copy Link in a send block's dialog, Paste Link in a receive block's
// dialog, OK: the receive block follows the send block; the fields it does
// not use are stored empty.
TEST_F(DdeWindowTest, CopyLinkAndPasteLinkThroughTheClipboard) {
    Node* send = block("DDEsend");
    ASSERT_STREQ(ddeRecord(send)->serverTopic, "Dravex|Diagram1");
    {
        ui::DdeLinkDialog dialog(send, window.get());
        dialog.sendItemField()->setText(QStringLiteral("R1C1:R3C1"));
        dialog.copyLinkButton()->click();
        dialog.reject();
    }
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime && mime->hasFormat(QString::fromLatin1(ui::kLinkMimeType)));
    const QByteArray bytes = mime->data(QString::fromLatin1(ui::kLinkMimeType));
    EXPECT_EQ(std::string(bytes.constData(), static_cast<size_t>(bytes.size())),
              std::string("dravex\0Diagram1\0R1C1:R3C1\0\0", 27));

    Node* receive = block("DDEreceive");
    ui::DdeLinkDialog dialog(receive, window.get());
    EXPECT_TRUE(dialog.pasteLinkButton()->isEnabled());
    dialog.pasteLinkButton()->click();
    EXPECT_EQ(dialog.serverTopicField()->text(), QStringLiteral("Dravex|Diagram1"));
    EXPECT_EQ(dialog.receiveItemField()->text(), QStringLiteral("R1C1:R3C1"));
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const DdeLinkRecord* r = ddeRecord(receive);
    EXPECT_STREQ(r->serverTopic, "Dravex|Diagram1");
    EXPECT_STREQ(r->receiveItem, "R1C1:R3C1");
    EXPECT_STREQ(r->sendItem, "");
    EXPECT_EQ(r->dataTimeout, 0);
    EXPECT_EQ(receive->outputs.curSize, 3);
    EXPECT_NE(r->topicHandle, 0u);
}

// OK in a DDE block's dialog: a single-column send range gives the inputs
// and the "\r\n" layout; the time-out is read as a number.
TEST_F(DdeWindowTest, OkStoresTheFieldsAndTheRanges) {
    Node* b = block("DDE");
    ui::DdeLinkDialog dialog(b, window.get());
    dialog.serverTopicField()->setText(QStringLiteral("Sheet|book1"));
    dialog.sendItemField()->setText(QStringLiteral("R1C1:R5C1"));
    dialog.receiveItemField()->setText(QStringLiteral("R1C1:R1C2"));
    dialog.timeoutField()->setText(QStringLiteral("3.5"));
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const DdeLinkRecord* r = ddeRecord(b);
    EXPECT_EQ(b->inputs.curSize, 5);
    EXPECT_EQ(b->outputs.curSize, 2);
    EXPECT_EQ(r->itemLayout, 1);
    EXPECT_EQ(r->dataTimeout, 3.5);
    EXPECT_STREQ(r->serverTopic, "Sheet|book1");
}

// "Paste Link" makes a DDEreceive block ready for placement, linked to the
// clipboard's link when there is one.
TEST_F(DdeWindowTest, PasteLinkCommandPlacesALinkedReceiveBlock) {
    ui::setClipboardLinkData(linkClipboardData("tank", "R1C1:R1C4"));
    ASSERT_EQ(dispatchCommand(kCmdPasteLink), CommandResult::kHandled);
    ASSERT_FALSE(ddeBlocks().empty());
    Node* placed = ddeBlocks().back();
    EXPECT_EQ(placed->kind, kKindDdeReceive);
    EXPECT_STREQ(ddeRecord(placed)->serverTopic, "Dravex|tank");
    EXPECT_STREQ(ddeRecord(placed)->receiveItem, "R1C1:R1C4");
    EXPECT_EQ(placed->outputs.curSize, 4);
    EXPECT_EQ(placed->inputs.curSize, 0);

    QGuiApplication::clipboard()->clear();
    ASSERT_EQ(dispatchCommand(kCmdPasteLink), CommandResult::kHandled);
    Node* plain = ddeBlocks().back();
    EXPECT_STREQ(ddeRecord(plain)->receiveItem, "simDataOut");
    EXPECT_EQ(plain->outputs.curSize, 1);
}

// Another program's request is answered by the window's event loop alone.
TEST_F(DdeWindowTest, RequestsAreAnsweredThroughTheEventLoop) {
    block("DDEsend");
    Peer peer({"request", "Diagram1", "simDataIn", "TEXT"}, [] { QCoreApplication::processEvents(); });
    EXPECT_EQ(peer.line(), "ok 0\\r\\n");
}

// A run in the window: a DDE block waits at every step for its partner's
// poke, which the window answers while the run pumps its messages; the
// block's output follows the partner's values (2v+1 of its input 2).
TEST_F(DdeWindowTest, ARunInTheWindowGetsItsPartnersPokes) {
    Node* source = block("const");
    ASSERT_TRUE(storeSetValue(source, 0, 2.0));
    Node* dde = block("DDE");
    setDdeText(ddeRecord(dde)->serverTopic, "Dravex|loop");
    ddeRecord(dde)->dataTimeout = 20;
    Node* display = block("display");
    ASSERT_EQ(connectWarts(outputWart(source, 1), inputWart(dde, 1)), 1);
    ASSERT_EQ(connectWarts(outputWart(dde, 1), inputWart(display, 1)), 1);
    simSettings().startTime = 0;
    simSettings().endTime = 0.2;
    simSettings().stepSize = 0.1;
    Peer partner({"echo", "loop", "simDataIn", "simDataOut", "3"}, [] { QCoreApplication::processEvents(); });
    ASSERT_EQ(partner.line(), "ready");
    answerNextBox(QStringLiteral("OK"));  // the end-of-run message, if any
    const auto start = std::chrono::steady_clock::now();
    dispatchCommand(kCmdGo);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(partner.line(), "advise simDataIn TEXT 2\\r\\n");
        EXPECT_EQ(partner.line(), "poked 5\\r\\n");
    }
    EXPECT_EQ(dde->out.v.record->elems[0].v.d, 5.0);
}

}  // namespace
}  // namespace dvx::test
