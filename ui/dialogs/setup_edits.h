// The OK of the block setup dialogs as edits: the dialog reads and checks
// its fields, the edit carries what they say and applyEdit makes the change
// (the run refusal, the history step). Each is named "Parameters", as the
// parameter gesture's step is, and left to the gesture's commit. A change
// that adds or removes connectors (a map block turned 1-D or 2-D, a neural
// net rebuilt) is refused during a run; the others a run takes up at its
// next step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/dialog_rules/linear_system_rules.h"
#include "app/dialog_rules/neural_setup_rules.h"
#include "model/edits/diagram_edit.h"

namespace dvx {
struct Node;
struct DataFileRecord;
}

namespace dvx::ui {

// "Data File Import", "Data File Export", "Map Block Setup": the file name
// and the data file record's settings.
class DataFileSetup : public DiagramEdit {
public:
    struct Settings {
        std::string name;
        std::uint8_t flags = 0;
        double interval = 0;
        std::uint8_t timeColumn = 0;
        std::int32_t maxDataPoints = 0;
        std::int32_t flushInterval = 0;
        std::uint8_t precision = 0;
        std::uint16_t decimation = 0;
        int mapInputs = -1;   // a map block's inputs; -1: not a map
    };
    // The record's settings as they stand (the fields a dialog leaves).
    static Settings current(const Node* block, const DataFileRecord& r);

    DataFileSetup(Node* block, Settings settings);
    const char* name() const override { return "Parameters"; }
    bool apply() override;
    Node* const block;
    const Settings settings;
};

// "Transfer Function Setup" and "State Space Setup": a file-specified
// system reads its file (false when it cannot be read: nothing changes),
// then the form is stored (the counts read from the file go into `form`).
class LinearSystemSetup : public DiagramEdit {
public:
    LinearSystemSetup(Node* block, LinearSystemForm form) : block(block), form(std::move(form)) {
        refusedDuringRun = false;   // the connectors follow the system when the run ends
        record = Record::name;
    }
    const char* name() const override { return "Parameters"; }
    bool apply() override;
    Node* const block;
    LinearSystemForm form;
};

// "Neural Net Setup": the form stored, the network built again when
// `rebuild` (its connectors follow the new counts: refused during a run).
class NeuralNetSetup : public DiagramEdit {
public:
    NeuralNetSetup(Node* block, const NeuralNetForm& form, bool rebuild) : block(block), form(form), rebuild(rebuild) {
        refusedDuringRun = rebuild;
        record = Record::name;
    }
    const char* name() const override { return "Parameters"; }
    bool apply() override;
    Node* const block;
    const NeuralNetForm form;
    const bool rebuild;
};

// The dialog's "Reset": the form stored and the network built again at
// once (the dialog may still be cancelled; the rebuilt network stays).
// Refused during a run, as a rebuild on OK is.
class NeuralNetReset : public DiagramEdit {
public:
    NeuralNetReset(Node* block, const NeuralNetForm& form) : block(block), form(form) { record = Record::name; }
    const char* name() const override { return "Parameters"; }
    bool apply() override;
    Node* const block;
    const NeuralNetForm form;
};

// An add-on block's parameters edited with the built-in dialog: the
// doubles the library gave (`target`) take the values.
class AddonParameterChange : public DiagramEdit {
public:
    AddonParameterChange(Node* block, double* target, std::vector<double> values)
        : block(block), target(target), values(std::move(values)) {
        refusedDuringRun = false;
        record = Record::name;
    }
    const char* name() const override { return "Parameters"; }
    bool apply() override;
    Node* const block;
    double* const target;
    const std::vector<double> values;
};

// "DLL Setup": the block's library and function name, bound again (the
// old library is let go, the connectors and the parameter block follow the
// new one: refused during a run).
class DllSetupChange : public DiagramEdit {
public:
    DllSetupChange(Node* block, std::string joinedName) : block(block), joinedName(std::move(joinedName)) {
        record = Record::name;
    }
    const char* name() const override { return "Parameters"; }
    bool apply() override;
    Node* const block;
    const std::string joinedName;
};

// "DDE Link Configure" and its send and receive forms: the link's texts and
// time-out (a kind's unused fields empty, a time-out it has not 0) and,
// when it was edited, the bitmap shown on the block (its file name is the
// block's text). The item ranges set the connector counts (refused during
// a run when they change them); the item handles are made again for the
// new link.
class DdeLinkSetup : public DiagramEdit {
public:
    struct Fields {
        std::string serverTopic, sendItem, receiveItem;
        double dataTimeout = 0;
        bool pictureChanged = false;
        std::string pictureName;
    };
    DdeLinkSetup(Node* block, Fields fields);
    const char* name() const override { return "Parameters"; }
    bool apply() override;
    Node* const block;
    const Fields fields;
};

}  // namespace dvx::ui
