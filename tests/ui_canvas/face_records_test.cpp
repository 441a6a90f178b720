// Faces and dialogs come from the types' records: every painter a record
// names is registered, and a type whose record alone (one file, one
// registration) names a face and a dialog is sized, drawn and opened by
// them without a case of its own anywhere in the window. (The faces were
// chosen by switches on the kind code, so a new type silently drew the
// plain box.)
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <string>

#include "app/dialog_rules/dialog_choice.h"
#include "canvas_fixture.h"
#include "model/catalogue/block_behavior.h"
#include "ui/canvas/block_face.h"
#include "ui/canvas/face_painters.h"

namespace dvx::test {
namespace {

using FaceRecordTest = CanvasTest;

TEST_F(FaceRecordTest, EveryPainterARecordNamesIsRegistered) {
    int named = 0;
    auto check = [&](const BlockType* type) {
        if (!isCreatableType(type)) return;
        const char* key = blockBehavior(type).face.painter;
        ASSERT_NE(key, nullptr) << type->name;
        EXPECT_TRUE(ui::hasFacePainter(key)) << type->name << ": " << key;
        ++named;
    };
    for (int i = 0; i < kMainCatalogueSize; ++i) check(&mainCatalogue()[i]);
    for (int i = 0; i < vectorCatalogueSize(); ++i) check(&vectorCatalogue()[i]);
    check(&compoundBlockType());
    EXPECT_GT(named, 80);
    EXPECT_FALSE(ui::hasFacePainter("no such painter"));
}

// The body of `b`'s face, painted alone.
QImage bodyPicture(const Node* b, const ui::PaintOptions& o, const ui::CanvasMetrics& m) {
    QImage img(ui::blockRect(b).size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    ui::paintBlockFace(p, b, o);
    p.end();
    return img.copy(ui::bodyRect(b, m));
}

TEST_F(FaceRecordTest, ATypeRegisteredFromItsOwnFileOnlyGetsItsFaceAndDialog) {
    // "sign" given the ramp's icon and the Boolean retype, in its record only.
    const BlockType* sign = findBlockType("sign");
    const BlockBehavior saved = blockBehavior(sign);
    BlockBehavior own = saved;
    own.face = {FaceSize::icon, "ramp"};
    own.dialog = BlockDialog::logicRetype;
    ASSERT_TRUE(registerBlockBehavior("sign", own));

    Node* s = place("sign", {100, 100});
    Node* ramp = place("ramp", {300, 100});
    // The icon's size rule: the connector columns and an aspect-scaled
    // one and a half rows; the body the ramp's.
    const int columns = 4 * m.charWidth;   // one input and one output
    EXPECT_EQ(ui::blockRect(s).width(), columns + m.aspect(3 * m.charHeight / 2));
    EXPECT_EQ(ui::bodyRect(s, m).size(), ui::bodyRect(ramp, m).size());
    EXPECT_TRUE(bodyPicture(s, view->paintOptions(), m) == bodyPicture(ramp, view->paintOptions(), m));
    EXPECT_EQ(chooseBlockDialog(s, false, false), BlockDialog::logicRetype);

    // Put back, the type is a labelled box again.
    ASSERT_TRUE(registerBlockBehavior("sign", saved));
    EXPECT_EQ(chooseBlockDialog(s, false, false), BlockDialog::noParameters);
    EXPECT_FALSE(bodyPicture(s, view->paintOptions(), m) == bodyPicture(ramp, view->paintOptions(), m));
}

// The child widgets of views and the gestures on particular types were
// chosen by tests of the kind code in the window, so a type could not have
// them from its own record. "sign" given the comment's editor and the
// plot's zoom gesture, in its record only, gets both; a block of another
// type of the same family gets neither.
TEST_F(FaceRecordTest, ATypeRegisteredFromItsOwnFileOnlyGetsItsWidgetAndGesture) {
    const BlockType* sign = findBlockType("sign");
    const BlockBehavior saved = blockBehavior(sign);
    BlockBehavior own = saved;
    own.widget = BlockWidget::commentEditor;
    own.gestures = kCtrlDragZooms;
    ASSERT_TRUE(registerBlockBehavior("sign", own));

    Node* abs = place("abs", {300, 100});
    EXPECT_EQ(view->surface()->findChild<QPlainTextEdit*>(), nullptr);
    press(bodyPoint(abs), Qt::ControlModifier);
    release(bodyPoint(abs), Qt::ControlModifier);
    EXPECT_EQ(view->gesture(), ui::Gesture::Idle);

    Node* s = place("sign", {100, 100});
    QPlainTextEdit* editor = view->surface()->findChild<QPlainTextEdit*>();
    ASSERT_NE(editor, nullptr);
    press(bodyPoint(s), Qt::ControlModifier);
    release(bodyPoint(s), Qt::ControlModifier);
    EXPECT_EQ(view->gesture(), ui::Gesture::PlotZoom);

    // Put back, a new sign block has neither.
    ASSERT_TRUE(registerBlockBehavior("sign", saved));
    press(bodyPoint(s), Qt::NoModifier, Qt::RightButton);  // ends the zoom
    release(bodyPoint(s), Qt::NoModifier, Qt::RightButton);
    ASSERT_EQ(view->gesture(), ui::Gesture::Idle);
    Node* plain = place("sign", {100, 300});
    press(bodyPoint(plain), Qt::ControlModifier);
    release(bodyPoint(plain), Qt::ControlModifier);
    EXPECT_EQ(view->gesture(), ui::Gesture::Idle);
    EXPECT_EQ(view->surface()->findChildren<QPlainTextEdit*>().size(), 1);
}

}  // namespace
}  // namespace dvx::test
