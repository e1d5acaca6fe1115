// Arc tangent in double precision, the same code in every build, for results
// that are rounded to single without prescribed extended steps (the focal
// mechanisms): about 1e-15 relative, a fraction of the time of the x87
// instruction or a C library's routine, and no library's own last bits.
#pragma once

#include <cmath>

namespace pelvaro {

namespace double_trigonometry_detail {

// atan(i / 64) for i = 0..64 as sums Hi + Lo of two doubles.
struct TArcTanEntry {
    double Hi, Lo;
};
extern const TArcTanEntry kArcTanTable[65];

inline constexpr double kPiOver2Hi = 0x1.921fb54442d18p+0, kPiOver2Lo = 0x1.1a62633145c07p-54;
inline constexpr double kPiHi = 0x1.921fb54442d18p+1, kPiLo = 0x1.1a62633145c07p-53;

}  // namespace double_trigonometry_detail

inline constexpr double kDegreesPerRadian = 0x1.ca5dc1a63c1f8p+5;

// The angle of (x, y) in radians, in [-pi, pi], with the signs of the C
// library's atan2 for zeros and infinities.
inline double ArcTan2Double(double y, double x) {
    using namespace double_trigonometry_detail;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    double ax = std::fabs(x), ay = std::fabs(y);
    const bool steep = ay > ax;
    double n = steep ? ax : ay, d = steep ? ay : ax;
    double hi = 0, lo = 0;
    if (d == 0) {
        // Both zero: the quadrant steps give +-0 or +-pi.
    } else if (n == d) {
        hi = kArcTanTable[64].Hi;  // also both infinite
        lo = kArcTanTable[64].Lo;
    } else if (n != 0 && !std::isinf(d)) {
        // Scaled, exactly, so that d + c n stays finite and c d keeps all
        // its bits.
        if (d > 0x1p1000) {
            n *= 0x1p-600;
            d *= 0x1p-600;
        } else if (d < 0x1p-900) {
            n *= 0x1p600;
            d *= 0x1p600;
        }
        // atan(n/d) = atan(c) + atan(r), c = i/64 nearest to n/d, and
        // r = (n - c d) / (d + c n) within 1/128: the series to r^7 leaves
        // less than 2e-18 of r.
        const int i = static_cast<int>(n / d * 64.0 + 0.5);
        const double c = i * 0x1p-6;
        const double r = (n - c * d) / (d + c * n);
        // Constants, as -frounding-math leaves a quotient of literals in an
        // expression to run time.
        constexpr double third = 1.0 / 3, fifth = 1.0 / 5, seventh = 1.0 / 7;
        const double z = r * r;
        hi = kArcTanTable[i].Hi;
        lo = kArcTanTable[i].Lo + (r + r * z * (-third + z * (fifth - z * seventh)));
    }
    // atan(n/d) in [0, pi/4] is hi + lo; the quadrant, and the signs of
    // zeros as the C library gives them.
    if (steep) {
        hi = kPiOver2Hi - hi;
        lo = kPiOver2Lo - lo;
    }
    if (std::signbit(x)) {
        hi = kPiHi - hi;
        lo = kPiLo - lo;
    }
    const double a = hi + lo;
    return std::signbit(y) ? -a : a;
}

}  // namespace pelvaro
