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
    const double ss = std::sin(s * kRad), cs = std::cos(s * kRad);
    const double sd = std::sin(d * kRad), cd = std::cos(d * kRad);
    const double sr = std::sin(r * kRad), cr = std::cos(r * kRad);
    return {{-sd * ss, sd * cs, -cd}, {cr * cs + cd * sr * ss, cr * ss - cd * sr * cs, -sr * sd}};
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

double PlaneDifferenceDegrees(double strike1, double dip1, double rake1, double strike2, double dip2, double rake2) {
    const TPair a = NormalAndSlip(strike1, dip1, rake1);
    const TPair b = NormalAndSlip(strike2, dip2, rake2);
    const double n = Dot(a.N, b.N), u = Dot(a.U, b.U);
    // The larger angle of a pair has the smaller cosine; of the pair as it
    // is and the pair reversed, the nearer one counts.
    const double nearest = std::max(std::min(n, u), std::min(-n, -u));
    return std::acos(std::clamp(nearest, -1.0, 1.0)) / kRad;
}

}  // namespace pelvaro::formats
