// "Data File Import", "Data File Export" and "Map Block Setup": the data
// file record of the import, export and map blocks.
#pragma once

#include <string>

#include "ui/dialogs/field_dialog.h"

class QLabel;

namespace dvx {
struct Node;
struct DataFileRecord;
}

namespace dvx::ui {

enum DataFileControl : int {
    kFileCtlName = 501,
    kFileCtlSelect,
    kFileCtlBrowse,
    kFileCtlFixedInterval,
    kFileCtlInterval,
    kFileCtlTimeColumnMode,
    kFileCtlTimeColumn,
    kFileCtlStart,
    kFileCtlEnd,
    kFileCtlPointCount,
    kFileCtlMaxPoints,
    kFileCtlPeriodicFlush,
    kFileCtlFlushInterval,
    kFileCtlNoHeader,
    kFileCtlPrecision,
    kFileCtlAppend,
    kMapOneDimensional,
    kMapTwoDimensional,
    kMapSummary1,
    kMapSummary2,
};

class DataFileDialog : public FieldDialog {
    Q_OBJECT
public:
    DataFileDialog(Node* block, QWidget* parent = nullptr);

    // The effect of a file chosen with "&Select File..." (the file dialog's
    // result): the name and, for import and map, the file's summary.
    void fileChosen(const QString& path);

public slots:
    void reject() override;

protected:
    bool store() override;

private:
    void buildName(class QVBoxLayout* layout);
    void buildTimeOptions(class QVBoxLayout* layout, bool editableTimes);
    void buildImportInfo(class QVBoxLayout* layout);
    void buildExportOptions(class QVBoxLayout* layout);
    void buildMapOptions(class QVBoxLayout* layout);
    void readSummary();
    void updateEnabling();
    void intervalEdited();
    void maxPointsEdited();

    Node* block_;
    int kind_;
    std::string originalName_;
    bool nameTried_ = false;   // a chosen file was read under the block's name
    // The export's interval setup of the open dialog, undone by Cancel.
    double savedStart_ = 0, savedEnd_ = 0, savedInterval_ = 0;
    unsigned savedDecimation_ = 0;
};

}  // namespace dvx::ui
