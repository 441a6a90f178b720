// The drawing of a plot: the full drawing (titles, label column, axes, grid
// or tick marks, logarithmic minor lines, legend, border and traces), the
// drawing of new samples only, and the mapping between plot values and
// pixels that the readout and the zoom use. The same drawing serves the
// screen, printing and the reference images of the tests.
#pragma once

#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QString>

#include "blocks/plot_record.h"
#include "ui/displays/display_style.h"

namespace dvx {
struct Node;
}

namespace dvx::ui {

// One axis as the drawing uses it: its bounds rescaled with its log flag,
// and for a log axis the exponents of its ends.
struct AxisMap {
    Bounds bounds{};
    bool log = false;
    double lowUnit = 0;     // lower bound in axis units (log10 for a log axis)
    double scale = 1;       // plot units per axis unit

    static AxisMap of(Bounds b, bool log);
    // Plot units (0 .. 20480) of a value, clamped to the bounds.
    double units(double value) const;
    // The value at plot units u (for a log axis the exponent, not 10^).
    double valueAt(double u) const { return u / scale + lowUnit; }
};

// Where the last full drawing put the plot area, and the axes it used.
struct PlotGeometry {
    QRect area;             // the plot area (border included)
    AxisMap x, y;
    bool valid = false;

    QPointF toPixel(double u, double v) const;
    // Plot units of a pixel, clamped to 0 .. 20480.
    QPointF toUnits(QPoint pixel) const;
};

// Mode 0: the full drawing in `rect` (the window's client rectangle).
PlotGeometry paintPlot(QPainter& p, const dvx::Node* block, QRect rect, const DisplayStyle& style);

// Mode 1: the samples recorded since the last drawing, on top of a full
// drawing made with `geometry`; advances the record's drawn counts.
void paintNewSamples(QPainter& p, dvx::Node* block, const PlotGeometry& geometry, const DisplayStyle& style);

// The readout line for plot units (u, v): "X= %#6.4g  Y= %#6.4g", and the
// root-locus variants with K (and w, z when X <= 0).
QString readoutText(const dvx::Node* block, const PlotGeometry& geometry, QPointF units);

// The text of tick label `value` on an axis (log: the exponent).
QString tickText(double value, bool log, bool decibel);

// The trace's marker (0..3) centred at `centre`, sized in plot units
// through the geometry's pixel scale.
void paintMarker(QPainter& p, int trace, QPointF centre, const PlotGeometry& geometry, const DisplayStyle& style);

}  // namespace dvx::ui
