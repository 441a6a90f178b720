// The OK of the display setup dialogs as edits: the dialog reads and checks
// its fields, the edit carries what they say and applyEdit makes the change
// and names the step "Parameters" (left to the commit of the gesture or
// window around the dialog). None of them adds or removes connectors, so
// each is allowed during a run as the dialogs always were: a run draws with
// the new settings at its next step.
#pragma once

#include <array>
#include <optional>
#include <cstdint>
#include <string>

#include "blocks/meter_record.h"
#include "blocks/plot_record.h"
#include "model/edits/diagram_edit.h"

namespace dvx {
struct Node;
}

namespace dvx::ui {

// "Plot Setup" and "Strip Chart Setup": every field as the dialog read it.
class PlotSetupChange : public DiagramEdit {
public:
    struct Fields {
        bool strip = false;
        bool fixed = false, markers = false, grid = false, points = false, discrete = false;
        bool logY = false, frequency = false;
        std::int16_t markerCount = 0;
        // A plot's own fields.
        bool xy = false, overPlot = false, logX = false, decibel = false;
        std::uint8_t xTrace = 0;
        std::int32_t maxPoints = 0;
        std::int16_t plotCount = 1;
        // A strip chart's widths.
        double displayedWidth = 0, totalWidth = 0;
        Bounds x{}, y{}, otherX{}, otherY{};
        std::string title, subtitle, xLabel, yLabel;
    };
    PlotSetupChange(Node* block, Fields fields) : block(block), fields(std::move(fields)) {
        refusedDuringRun = false;
        record = Record::name;
    }
    const char* name() const override { return "Parameters"; }
    bool apply() override;
    Node* const block;
    const Fields fields;
};

// "Plot Labels": the four trace labels.
class PlotLabelsChange : public DiagramEdit {
public:
    PlotLabelsChange(Node* block, std::array<std::string, kPlotTraces> labels)
        : block(block), labels(std::move(labels)) {
        refusedDuringRun = false;
        record = Record::name;
    }
    const char* name() const override { return "Parameters"; }
    bool apply() override;
    Node* const block;
    const std::array<std::string, kPlotTraces> labels;
};

// "Meter Setup": the style, the window title (the block's name; none: the
// name stays) and the label and bounds of each meter the dialog shows.
constexpr int kMeterSetupMeters = 4;
class MeterSetupChange : public DiagramEdit {
public:
    struct Meter {
        std::string label;
        double lower = 0, upper = 0;
    };
    MeterSetupChange(Node* block, bool bar, std::optional<std::string> title,
                     std::array<Meter, kMeterSetupMeters> meters)
        : block(block), bar(bar), title(std::move(title)), meters(std::move(meters)) {
        refusedDuringRun = false;
        record = Record::name;
    }
    const char* name() const override { return "Parameters"; }
    bool apply() override;
    Node* const block;
    const bool bar;
    const std::optional<std::string> title;
    const std::array<Meter, kMeterSetupMeters> meters;
};

}  // namespace dvx::ui
