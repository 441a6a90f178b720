/*
 * Creates the widget that shows a plot, strip chart or meter block, and runs the setup dialog
 * belonging to such a block. A setup request from a widget passes the widget itself along, while
 * setupDisplayBlock() starts from a block alone and first searches for its widget. Both routes
 * meet in runDisplaySetup(), which refreshes the display after OK.
 */
#include "ui/displays/display_factory.h"

#include <QApplication>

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

// Returns null for a block with neither a plot nor a meter record. The widget is also the context
// object of its connection, so the connection ends with the widget and the captured pointer is not
// used afterwards.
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

namespace {

// The dialog of a display block: -1 for other blocks, else whether it was
// left with OK (or "Read Coordinates").
int runDisplaySetup(Node* block, QWidget* display, QWidget* parent) {
    if (plotRecord(block)) {
        PlotSetupDialog dialog(block, parent);
        if (dialog.exec() != QDialog::Accepted) return 0;
        // A null display fails both casts, so a block that is not on screen can still be set up;
        // only the refresh and the coordinate readout are skipped.
        if (auto* strip = qobject_cast<StripChartWidget*>(display)) {
            strip->relayout(true);
            if (dialog.readCoordinatesRequested()) strip->startReadout();
        } else if (auto* plot = qobject_cast<PlotWidget*>(display)) {
            plot->invalidatePicture();
            if (dialog.readCoordinatesRequested()) plot->startReadout();
        }
        return 1;
    }
    if (meterRecord(block)) {
        MeterSetupDialog dialog(block, parent);
        if (dialog.exec() != QDialog::Accepted) return 0;
        if (display) display->update();
        return 1;
    }
    return -1;
}

// Searches all widgets of the application and returns the first of the given class that shows this
// very block.
template <class Widget>
Widget* widgetShowing(Node* block) {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* display = qobject_cast<Widget*>(w); display && display->block() == block) return display;
    return nullptr;
}

}  // namespace

// True means the block has a setup dialog, even if it was cancelled: a result of 0 counts here,
// while setupDisplayBlock() accepts only 1.
bool openDisplaySetup(Node* block, QWidget* display, QWidget* parent) {
    return runDisplaySetup(block, display, parent) >= 0;
}

QWidget* displayWidgetOf(Node* block) {
    if (!block) return nullptr;
    if (auto* w = widgetShowing<StripChartWidget>(block)) return w;
    if (auto* w = widgetShowing<PlotWidget>(block)) return w;
    return widgetShowing<MeterWidget>(block);
}

bool setupDisplayBlock(Node* block, QWidget* parent) {
    return runDisplaySetup(block, displayWidgetOf(block), parent) == 1;
}

void installDisplayFactory() { setDisplayContentFactory(createDisplayWidget); }

}  // namespace dvx::ui
