// Lower-hemisphere projections of directions onto the net, in net units: the
// primitive circle has radius 1, x points east and y north. Great circles
// come as cubic Bezier pieces, so every output draws the same smooth curve.
#pragma once

#include <array>

#include "plot/plot_data.h"

namespace pelvaro::plot {

struct TPoint2 {
    double x = 0;
    double y = 0;
};

// A direction as a unit vector: north, east and down components.
struct TDir3 {
    double n = 0;
    double e = 0;
    double d = 0;
};

// The unit vector of a line given by trend and plunge (degrees).
TDir3 LineVector(double trend, double plunge);
// The unit normal of a plane at its lower end: the pole.
TDir3 PoleVector(double dipDirection, double dip);

// Distance from the centre of a line of the given plunge: the equal-area
// radius sqrt(2) sin((90 - plunge) / 2) or the equal-angle radius
// tan(45 - plunge / 2).
double NetRadius(TNet net, double plunge);

// The point of a direction; a direction pointing upwards is taken at its
// other, lower end.
TPoint2 Project(TNet net, const TDir3& v);
TPoint2 Project(TNet net, double trend, double plunge);
// The same formula without the flip: an upward direction lands outside the
// primitive circle (used to carry densities smoothly across it).
TPoint2 ProjectUnflipped(TNet net, const TDir3& v);
// The direction whose unflipped projection is p; outside the primitive
// circle it points upwards. Points beyond the equal-area limit sqrt(2) are
// taken at that limit.
TDir3 InverseProject(TNet net, TPoint2 p);

struct TCubic {
    TPoint2 p0, p1, p2, p3;
};

// The great circle of a plane from one end of its strike to the other, as
// pieces that follow the projected curve within a small fraction of the
// net's radius. A horizontal plane's great circle is the primitive circle
// itself, which callers draw as a circle.
inline constexpr int kGreatCirclePieces = 12;
using TGreatCircle = std::array<TCubic, kGreatCirclePieces>;
TGreatCircle GreatCircle(TNet net, double dipDirection, double dip);

// The direction (unit, net units) in which the hanging wall of the plane
// moves as seen from above: the horizontal part of its slip vector. The slip
// vector is the plotted slip line or its opposite, chosen by the sense
// letter (N: downwards, R: upwards, S: along the strike, D: against it). For
// a vertical slip line it is the dip direction (N) or its opposite (R).
TPoint2 HangingWallMotion(const TPlotPlane& plane);

}  // namespace pelvaro::plot
