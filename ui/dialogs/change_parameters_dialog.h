// "Change Parameters": the numeric parameters of a block under their
// catalogue labels (labels at 270 + i, values at 286 + i); more than three
// use the larger "Set User Block Parameters" layout with up to twelve. The
// same dialog edits an add-on block's parameter block under the labels the
// add-on gives.
#pragma once

#include <QStringList>

#include "ui/dialogs/field_dialog.h"

namespace dvx {
struct Node;
}

namespace dvx::ui {

class ChangeParametersDialog : public FieldDialog {
    Q_OBJECT
public:
    // A built-in block: edits the set values and copies them into the
    // working values on OK.
    ChangeParametersDialog(Node* block, QWidget* parent = nullptr);
    // An add-on block: edits `count` doubles of its parameter block.
    ChangeParametersDialog(Node* block, const QStringList& labels, double* values, int count,
                           QWidget* parent = nullptr);
    // An add-on block's fields without the block at hand (the add-on
    // host's parameter gesture): `groupTitle` names the block.
    ChangeParametersDialog(const QString& groupTitle, const QStringList& labels, double* values, int count,
                           QWidget* parent = nullptr);

    int fieldCount() const { return count_; }

protected:
    bool store() override;

private:
    void build(const QString& groupTitle, const QStringList& labels, const double* values);

    Node* block_;
    double* addonValues_ = nullptr;
    int count_ = 0;
};

}  // namespace dvx::ui
