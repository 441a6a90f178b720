#include "ui/displays/display_factory.h"

#include "model/catalogue/block_type.h"
#include "blocks/meter_record.h"
#include "blocks/plot_record.h"
#include "model/node.h"
#include "ui/canvas/level_view.h"
#include "ui/displays/meter_setup_dialog.h"
#include "ui/displays/meter_widget.h"
#include "ui/displays/plot_setup_dialog.h"
#include "ui/displays/plot_widget.h"
#include "ui/displays/strip_chart_widget.h"

namespace dvx::ui {

QWidget* createDisplayWidget(Node* block, QWidget* parent) {
    if (PlotRecord* r = plotRecord(block)) {
        if (r->strip) {
            auto* w = new StripChartWidget(block, parent);
            QObject::connect(w, &StripChartWidget::setupRequested, w,
                             [w](Node* b) { openDisplaySetup(b, w, w->window()); });
            return w;
        }
        auto* w = new PlotWidget(block, parent);
        QObject::connect(w, &PlotWidget::setupRequested, w, [w](Node* b) { openDisplaySetup(b, w, w->window()); });
        return w;
    }
    if (meterRecord(block)) {
        auto* w = new MeterWidget(block, parent);
        QObject::connect(w, &MeterWidget::setupRequested, w, [w](Node* b) { openDisplaySetup(b, w, w->window()); });
        return w;
    }
    return nullptr;
}

bool openDisplaySetup(Node* block, QWidget* display, QWidget* parent) {
    if (plotRecord(block)) {
        PlotSetupDialog dialog(block, parent);
        if (dialog.exec() != QDialog::Accepted) return true;
        if (auto* strip = qobject_cast<StripChartWidget*>(display)) {
            strip->relayout(true);
            if (dialog.readCoordinatesRequested()) strip->startReadout();
        } else if (auto* plot = qobject_cast<PlotWidget*>(display)) {
            plot->invalidatePicture();
            if (dialog.readCoordinatesRequested()) plot->startReadout();
        }
        return true;
    }
    if (meterRecord(block)) {
        MeterSetupDialog dialog(block, parent);
        if (dialog.exec() == QDialog::Accepted && display) display->update();
        return true;
    }
    return false;
}

void installDisplayFactory() { setDisplayContentFactory(createDisplayWidget); }

}  // namespace dvx::ui
