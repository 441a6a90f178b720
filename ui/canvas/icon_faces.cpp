// The icons of the signal producers, random generators and nonlinear
// operators, drawn with the icon pen in the body (w, h) with the margin
// m = charHeight / 5 and the baseline b = h - m - 1.
#include <QPen>
#include <cmath>
#include <vector>

#include "ui/canvas/face_painters.h"

namespace dvx::ui {
namespace {

struct Icon {
    int w, h, m, b;
};

// The drawing function is a template argument, so each icon gets its own plain function to
// register, with pen and measures set up in one place. With charHeight 16 and a body 40 high, m is
// 3 and b is 36.
template <void (*draw)(QPainter&, const Icon&)>
void paintIcon(QPainter& p, const FaceBody& f) {
    p.setPen(f.r.iconPen);
    p.setBrush(Qt::NoBrush);
    const int m = f.m.charHeight / 5;
    draw(p, Icon{f.w, f.h, m, f.h - m - 1});
}

void ramp(QPainter& p, const Icon& i) { drawPolyline(p, {{i.m, i.b}, {i.w / 2, i.b}, {i.w - i.m, i.m}}); }

void step(QPainter& p, const Icon& i) {
    drawPolyline(p, {{i.m, i.b}, {i.w / 3, i.b}, {i.w / 3, i.m}, {i.w - i.m, i.m}});
}

void sinusoid(QPainter& p, const Icon& i) {
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // left arc is therefore an upper half and the right one, starting at 180 degrees, a lower
    // half; the right one begins a pixel early so that the two join.
    p.drawArc(QRect(QPoint(i.m, i.m), QPoint(i.w / 2, i.b)), 0, 180 * 16);
    p.drawArc(QRect(QPoint(i.w / 2 - 1, i.m), QPoint(i.w - i.m, i.b)), 180 * 16, 180 * 16);
}

void parabola(QPainter& p, const Icon& i) {
    const int m = i.m, w = i.w, h = i.h;
    // The ellipse reaches far above the body, so only its flat bottom shows. For h = 30 and m = 3
    // it spans y = -60 to 27.
    QRect e(QPoint(m, -2 * h), QPoint(w - m, h - m));
    // The lower arc from (m, m) to (w - m, m).
    double cx = e.center().x(), cy = e.center().y();
    double rx = e.width() / 2.0, ry = e.height() / 2.0;
    // Offsets are divided by the radii to allow for the ellipse's shape, and y is negated because
    // screen y grows downwards while the angles grow counter-clockwise. With w = 60, h = 30 and m
    // = 3 the two angles are about -156 and -24 degrees, a span of about 132.
    auto angle = [&](double x, double y) {
        return std::atan2(-(y - cy) / ry, (x - cx) / rx) * 180.0 / M_PI;
    };
    // Counter-clockwise from the left radial to the right one: the
    // part of the ellipse below its centre, inside the body.
    double a0 = angle(m, m), a1 = angle(w - m, m);
    double start = a0, span = a1 - a0;
    // A negative span would draw clockwise, over the other side of the ellipse.
    if (span < 0) span += 360;
    p.drawArc(e, static_cast<int>(start * 16), static_cast<int>(span * 16));
}

void noise(QPainter& p, const Icon& i) {
    // Fractions of the body height, measured from the top. The table is fixed, so repaints give
    // the same picture.
    static const double n[11] = {0.5, 0.11, 0.93, 0.8, 0.05, 0.6, 0.3, 0.8, 0.6, 0.75, 0.2};
    QPoint pts[11];
    for (int k = 0; k < 11; ++k)
        pts[k] = QPoint(i.m + k * (i.w - 2 * i.m) / 10, static_cast<int>(i.h * n[k]));
    p.drawPolyline(pts, 11);
}

void gaussian(QPainter& p, const Icon& i) {
    // Heights above the baseline as fractions of it, hence the 1 - g below: with a baseline of 36,
    // 0.43 lands at y = 20. Multiplying by k before dividing by 10 puts the last point exactly on
    // the right margin.
    static const double g[11] = {0.03, 0.04, 0.07, 0.17, 0.38, 0.43, 0.37, 0.18, 0.08, 0.04, 0.03};
    QPoint pts[11];
    for (int k = 0; k < 11; ++k)
        pts[k] = QPoint(i.m + k * (i.w - 2 * i.m) / 10, static_cast<int>((i.h - i.m - 1) * (1 - g[k])));
    p.drawPolyline(pts, 11);
}

void pulseTrain(QPainter& p, const Icon& i) {
    std::vector<QPoint> v{{i.m, i.b}};
    // Spikes stand at the quarters of the width: for w = 60 at x = 15, 30 and 45, each 4 pixels
    // wide at its foot.
    int q = i.w / 4;
    for (int k = 1; k <= 3; ++k) {
        v.push_back({k * q - 2, i.b});
        v.push_back({k * q, i.m});
        v.push_back({k * q + 2, i.b});
    }
    v.push_back({i.w - i.m, i.b});
    p.drawPolyline(v.data(), static_cast<int>(v.size()));
}

void deadband(QPainter& p, const Icon& i) {
    drawPolyline(p, {{i.m, i.b}, {i.w / 3, i.h / 2}, {2 * i.w / 3, i.h / 2}, {i.w - i.m, i.m}});
}

void limit(QPainter& p, const Icon& i) {
    drawPolyline(p, {{i.m, i.b}, {i.w / 3, i.b}, {2 * i.w / 3, i.m}, {i.w - i.m, i.m}});
}

void quantize(QPainter& p, const Icon& i) {
    std::vector<QPoint> v{{i.m, i.b}};
    // Four treads and three risers. With w = 46, m = 3 and b = 36 they are 10 and 11, ending at
    // (43, 3), the upper right margin. Integer division can leave the stairs a few pixels short of
    // it at other sizes.
    int tread = (i.w - 2 * i.m) / 4, riser = (i.b - i.m) / 3;
    int x = i.m, y = i.b;
    for (int k = 0; k < 4; ++k) {
        x += tread;
        v.push_back({x, y});
        if (k < 3) {
            y -= riser;
            v.push_back({x, y});
        }
    }
    p.drawPolyline(v.data(), static_cast<int>(v.size()));
}

void relay(QPainter& p, const Icon& i) {
    drawPolyline(p, {{i.m, i.b}, {i.w / 2, i.b}, {i.w / 2, i.m}, {i.w - i.m, i.m}});
}

}  // namespace

// The painters above have internal linkage, so other code reaches them only through the names
// registered here.
void registerIconFaces() {
    // Signal producers and random generators.
    registerFacePainter("ramp", {paintBoxFrame, paintIcon<ramp>});
    registerFacePainter("step", {paintBoxFrame, paintIcon<step>});
    registerFacePainter("sinusoid", {paintBoxFrame, paintIcon<sinusoid>});
    registerFacePainter("parabola", {paintBoxFrame, paintIcon<parabola>});
    registerFacePainter("noise", {paintBoxFrame, paintIcon<noise>});
    registerFacePainter("gaussian", {paintBoxFrame, paintIcon<gaussian>});
    registerFacePainter("pulseTrain", {paintBoxFrame, paintIcon<pulseTrain>});
    // Nonlinear operators.
    registerFacePainter("deadband", {paintBoxFrame, paintIcon<deadband>});
    registerFacePainter("limit", {paintBoxFrame, paintIcon<limit>});
    registerFacePainter("quantize", {paintBoxFrame, paintIcon<quantize>});
    registerFacePainter("relay", {paintBoxFrame, paintIcon<relay>});
}

}  // namespace dvx::ui
