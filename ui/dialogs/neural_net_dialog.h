// "Neural Net Setup": the neural net block's settings, filled and read with
// a field table; the learning method decides the third rate's label and
// which fields are enabled. "Reset", "Read" and "Find" act at once.
#pragma once

#include "app/dialog_rules/neural_setup_rules.h"
#include "ui/dialogs/field_dialog.h"

namespace dvx {
struct Node;
}

namespace dvx::ui {

enum NeuralNetControl : int {
    kNetInputs = 601,
    kNetOutputs,
    kNetCategories,
    kNetHiddenLayers,
    kNetNeurons,
    kNetMaxEpochs,
    kNetLearnRate,
    kNetRate2,
    kNetWeightRange,
    kNetLearn,
    kNetSaveAtEnd,
    kNetReadAtStart,
    kNetWeightFile,
    kNetReset,
    kNetRead,
    kNetFind,
    kNetRate2Label,
    kNetFirstMethod = 620,   // 620..624: the five methods in order
};

class NeuralNetDialog : public FieldDialog {
    Q_OBJECT
public:
    NeuralNetDialog(Node* block, const NeuralNetForm& form, QWidget* parent = nullptr);

    // The form as the fields hold it now.
    NeuralNetForm currentForm() const;

protected:
    bool store() override;

private:
    void methodChanged();

    Node* block_;
    NeuralNetForm original_;
};

}  // namespace dvx::ui
