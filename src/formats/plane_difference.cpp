// The distance of two plane-and-slip descriptions.
#include "formats/plane_difference.h"

#include <algorithm>
#include <cmath>

namespace pelvaro::formats {

namespace {

constexpr double kRad = 3.14159265358979323846 / 180;

struct TPair {
    double N[3], U[3];
};

// Normal (into the hanging wall) and slip of the hanging wall, north, east, down.
TPair NormalAndSlip(double s, double d, double r) {
    s *= kRad, d *= kRad, r *= kRad;
    return {{-std::sin(d) * std::sin(s), std::sin(d) * std::cos(s), -std::cos(d)},
            {std::cos(r) * std::cos(s) + std::cos(d) * std::sin(r) * std::sin(s),
             std::cos(r) * std::sin(s) - std::cos(d) * std::sin(r) * std::cos(s), -std::sin(r) * std::sin(d)}};
}

double Angle(const double a[3], const double b[3], double sign) {
    const double dot = sign * (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
    return std::acos(std::clamp(dot, -1.0, 1.0)) / kRad;
}

}  // namespace

double PlaneDifferenceDegrees(double strike1, double dip1, double rake1, double strike2, double dip2, double rake2) {
    const TPair a = NormalAndSlip(strike1, dip1, rake1);
    const TPair b = NormalAndSlip(strike2, dip2, rake2);
    const double same = std::max(Angle(a.N, b.N, 1), Angle(a.U, b.U, 1));
    const double reversed = std::max(Angle(a.N, b.N, -1), Angle(a.U, b.U, -1));
    return std::min(same, reversed);
}

}  // namespace pelvaro::formats
