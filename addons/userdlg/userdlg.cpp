// userdlg: the USERDLG block, whose parameters are edited in a dialog of the
// library's own, "Custom Change Params".
//
// The parameter block holds two 16-bit integers, the inference method and
// the defuzzification method (1 to 3 each, both 1 at first). The library
// declares no parameters for the program's built-in dialog: USERDLGPC shows
// its own dialog and returns null. The dialog is shown only when the
// program runs with a display (a Qt application with a window system); in
// a batch run the gesture changes nothing. The evaluation, run start and
// end of run do nothing.
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dravex.h"

#define ADDON_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct UserDlgParams {
    int16_t inference;        // 1 Max/Min, 2 Sum/Product, 3 Bounded Sum/Product
    int16_t defuzzification;  // 1 Yager's Level-Set, 2 Center of Gravity, 3 Maximum Height
};

int16_t choiceOrFirst(int16_t value) { return value >= 1 && value <= 3 ? value : 1; }

QGroupBox* radioGroup(const char* title, const char* const labels[3], QButtonGroup& buttons, int16_t chosen) {
    auto* box = new QGroupBox(QString::fromUtf8(title));
    auto* column = new QVBoxLayout(box);
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(labels[i]), box);
        buttons.addButton(radio, i + 1);
        column->addWidget(radio);
        if (i + 1 == chosen) radio->setChecked(true);
    }
    return box;
}

bool hasDisplay() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QGuiApplication::platformName() != QLatin1String("offscreen") &&
           QGuiApplication::platformName() != QLatin1String("minimal");
}

// The dialog; true and the choices stored on OK.
bool changeParams(UserDlgParams& p) {
    static const char* const inference[3] = {"&Max/Min", "&Sum/Product", "&Bounded Sum/Product"};
    static const char* const defuzzification[3] = {"&Yager's Level-Set", "&Center of Gravity",
                                                   "Maximum &Height"};
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Custom Change Params"));
    QButtonGroup inferenceButtons, defuzzificationButtons;
    auto* groups = new QHBoxLayout;
    groups->addWidget(radioGroup("Inference Method", inference, inferenceButtons, choiceOrFirst(p.inference)));
    groups->addWidget(radioGroup("Defuzzification Method", defuzzification, defuzzificationButtons,
                                 choiceOrFirst(p.defuzzification)));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(groups);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return false;
    p.inference = static_cast<int16_t>(inferenceButtons.checkedId());
    p.defuzzification = static_cast<int16_t>(defuzzificationButtons.checkedId());
    return true;
}

}  // namespace

ADDON_EXPORT int USERDLGPA(DvxParamInfo* info) {
    info->flags = 0;  // no parameters for the built-in dialog
    return static_cast<int>(sizeof(UserDlgParams));
}

ADDON_EXPORT void USERDLGPI(void* params) {
    auto* p = static_cast<UserDlgParams*>(params);
    if (!p) return;
    p->inference = 1;
    p->defuzzification = 1;
}

ADDON_EXPORT const char* USERDLGPC(void* params) {
    auto* p = static_cast<UserDlgParams*>(params);
    if (p && hasDisplay()) changeParams(*p);
    return nullptr;  // the library showed its own dialog
}

ADDON_EXPORT void USERDLG(void*, const double*, double*) {}

ADDON_EXPORT int USERDLGSS(void*, int32_t*) { return 0; }

ADDON_EXPORT int USERDLGSE(void*, int32_t*) { return 0; }
