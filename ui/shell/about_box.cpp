/*
 * Builds the about box on the stack each time it is asked for and runs it modally, so nothing
 * outlives the call. The version line comes from aboutText, which other code can use as well.
 */
#include "ui/shell/about_box.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "model/util/messages.h"
#include "ui/shell/program_icon.h"

namespace dvx::ui {

QString aboutText() { return QString::asprintf("%s Version 1.5", kProductName); }

void showAboutBox(QWidget* parent) {
    QDialog box(parent);
    box.setObjectName("AboutBox");
    box.setWindowTitle(QString("About ") + kProductName);
    auto* icon = new QLabel(&box);
    icon->setPixmap(programIcon().pixmap(64, 64));
    auto* name = new QLabel(QString("<b>%1</b>").arg(kProductName), &box);
    QFont big = name->font();
    // Scales the label's own font, so the name follows the user's font size: 10 points become 16.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    name->setFont(big);
    auto* version = new QLabel(aboutText(), &box);
    version->setObjectName("aboutVersion");
    auto* blurb = new QLabel("Simulation of dynamic systems drawn as block diagrams.", &box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(version);
    text->addWidget(blurb);
    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addSpacing(12);
    row->addLayout(text);
    // Only this layout is given the dialog; the row and text layouts get their owner when they are
    // added to it.
    auto* all = new QVBoxLayout(&box);
    all->addLayout(row);
    all->addWidget(buttons);
    box.exec();
}

}  // namespace dvx::ui
