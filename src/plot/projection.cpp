// Projections of the net and the curves drawn on it.
#include "plot/projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pelvaro::plot {

namespace {

constexpr double kRad = std::numbers::pi / 180.0;

// The scale that takes the horizontal part of a lower unit vector with down
// component d to its point: r / sin(theta) for the angle theta from the
// vertical.
double Scale(TNet net, double d) {
    return net == TNet::Schmidt ? 1.0 / std::sqrt(1.0 + d) : 1.0 / (1.0 + d);
}
// Its derivative with respect to d.
double ScaleSlope(TNet net, double d) {
    return net == TNet::Schmidt ? -0.5 / ((1.0 + d) * std::sqrt(1.0 + d)) : -1.0 / ((1.0 + d) * (1.0 + d));
}

}  // namespace

TDir3 LineVector(double trend, double plunge) {
    const double t = trend * kRad, p = plunge * kRad;
    return {std::cos(p) * std::cos(t), std::cos(p) * std::sin(t), std::sin(p)};
}

TDir3 PoleVector(double dipDirection, double dip) { return LineVector(dipDirection + 180.0, 90.0 - dip); }

double NetRadius(TNet net, double plunge) {
    const double theta = (90.0 - plunge) * kRad;
    return net == TNet::Schmidt ? std::sqrt(2.0) * std::sin(theta / 2.0) : std::tan(theta / 2.0);
}

TPoint2 ProjectUnflipped(TNet net, const TDir3& v) {
    // Close to straight up the formulas have no finite limit.
    const double d = std::max(v.d, -1.0 + 1e-12);
    const double s = Scale(net, d);
    return {v.e * s, v.n * s};
}

TPoint2 Project(TNet net, const TDir3& v) {
    return ProjectUnflipped(net, v.d < 0 ? TDir3{-v.n, -v.e, -v.d} : v);
}

TPoint2 Project(TNet net, double trend, double plunge) { return Project(net, LineVector(trend, plunge)); }

TDir3 InverseProject(TNet net, TPoint2 p) {
    double r = std::hypot(p.x, p.y);
    if (r == 0) return {0, 0, 1};
    double d;
    if (net == TNet::Schmidt) {
        r = std::min(r, std::sqrt(2.0));
        d = 1.0 - r * r;
    } else {
        const double theta = 2.0 * std::atan(r);
        d = std::cos(theta);
    }
    const double h = std::sqrt(std::max(0.0, 1.0 - d * d));
    const double len = std::hypot(p.x, p.y);
    return {p.y / len * h, p.x / len * h, d};
}

TGreatCircle GreatCircle(TNet net, double dipDirection, double dip) {
    // Lines of the plane: cos(t) along the strike plus sin(t) down the dip,
    // t from 0 to pi; each piece is the cubic with the curve's end points and
    // end tangents.
    const TDir3 s = LineVector(dipDirection - 90.0, 0.0);
    const TDir3 m = LineVector(dipDirection, dip);
    const double step = std::numbers::pi / kGreatCirclePieces;
    auto pointAndSlope = [&](double t, TPoint2& point, TPoint2& slope) {
        const double c = std::cos(t), sn = std::sin(t);
        const TDir3 v{c * s.n + sn * m.n, c * s.e + sn * m.e, c * s.d + sn * m.d};
        const TDir3 dv{-sn * s.n + c * m.n, -sn * s.e + c * m.e, -sn * s.d + c * m.d};
        const double g = Scale(net, v.d), dg = ScaleSlope(net, v.d) * dv.d;
        point = {v.e * g, v.n * g};
        slope = {dv.e * g + v.e * dg, dv.n * g + v.n * dg};
    };
    TGreatCircle pieces;
    TPoint2 p0, d0;
    pointAndSlope(0.0, p0, d0);
    for (int i = 0; i < kGreatCirclePieces; ++i) {
        TPoint2 p3, d3;
        pointAndSlope(step * (i + 1), p3, d3);
        const double k = step / 3.0;
        pieces[i] = {p0, {p0.x + d0.x * k, p0.y + d0.y * k}, {p3.x - d3.x * k, p3.y - d3.y * k}, p3};
        p0 = p3;
        d0 = d3;
    }
    return pieces;
}

TPoint2 HangingWallMotion(const TPlotPlane& plane) {
    const TDir3 line = LineVector(plane.SlipAzimuth, plane.SlipPlunge);
    const TDir3 strike = LineVector(plane.DipDirection - 90.0, 0.0);
    const double alongStrike = line.n * strike.n + line.e * strike.e;
    // +1: the hanging wall moves towards the plotted (lower) end of the line.
    double sign = 1.0;
    switch (plane.Sense) {
        case 'R': sign = line.d > 1e-9 ? -1.0 : 1.0; break;
        case 'S': sign = alongStrike < -1e-9 ? -1.0 : 1.0; break;
        case 'D': sign = alongStrike > 1e-9 ? -1.0 : 1.0; break;
        default: break;
    }
    TPoint2 dir{sign * line.e, sign * line.n};
    double len = std::hypot(dir.x, dir.y);
    if (len < 1e-9) {
        // A vertical line: towards the dip direction when the hanging wall
        // goes down, as for a plane a little less steep.
        const TDir3 dd = LineVector(plane.DipDirection, 0.0);
        const double down = plane.Sense == 'R' ? -1.0 : 1.0;
        dir = {down * dd.e, down * dd.n};
        len = 1.0;
    }
    return {dir.x / len, dir.y / len};
}

}  // namespace pelvaro::plot
