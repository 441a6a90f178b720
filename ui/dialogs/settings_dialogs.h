// The small settings dialogs filled and read with field tables:
// "Optimization Setup" (the optimizer's settings) and "Page Setup" (the
// printing margins).
#pragma once

#include "engine/optimization_settings.h"
#include "files/page_settings.h"
#include "ui/dialogs/field_dialog.h"

namespace dvx::ui {

enum OptimizationControl : int {
    kOptIterations = 660,
    kOptTolerance = 661,
    kOptEnabled = 662,
    kOptPowell = 664,
    kOptPolakRibiere = 665,
    kOptFletcherReeves = 666,
};

class OptimizationSetupDialog : public FieldDialog {
    Q_OBJECT
public:
    OptimizationSetupDialog(OptimizationSettings& settings, QWidget* parent = nullptr);

protected:
    bool store() override;

private:
    OptimizationSettings& settings_;
};

enum PageSetupControl : int {
    kPageLeft = 301,
    kPageRight = 302,
    kPageTop = 303,
    kPageBottom = 304,
};

class PageSetupDialog : public FieldDialog {
    Q_OBJECT
public:
    PageSetupDialog(PageSettings& settings, QWidget* parent = nullptr);

protected:
    bool store() override;

private:
    PageSettings& settings_;
};

}  // namespace dvx::ui
