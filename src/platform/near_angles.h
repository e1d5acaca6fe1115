// Results of the passes' extended steps from a nearby angle whose sine and
// cosine are known as the sides of a pair: the singles of the sine and
// cosine of an angle in degrees (SinCosToSingle of the extended radians),
// and of an arc tangent in degrees (fpatan, then Deg). The auxiliary planes'
// angles come from the arc tangents of such pairs, and their slip lines lie
// along the given planes' normals, so these need no series. Double precision
// only, written to be inlined; each gives up where it cannot be sure.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/double_trigonometry.h"
#include "platform/extended.h"

namespace pelvaro {

namespace near_angles_detail {

// pi/180 in extended precision as Hi + Lo exactly, Hi of 29 significant bits:
// a single's degrees times Hi is exact in double precision.
inline constexpr double kRadPerDegHi =
    static_cast<double>(static_cast<long double>(static_cast<long long>(kRadPerDeg * 0x1p34L + 0.5L)) * 0x1p-34L);
inline constexpr double kRadPerDegLo = static_cast<double>(kRadPerDeg - kRadPerDegHi);
static_assert(static_cast<long double>(kRadPerDegHi) + kRadPerDegLo == kRadPerDeg);

// The single nearest to v when every value within 2^kError of v has that
// same nearest single; false when one may not, and for v's exponent e
// outside [kLowest, kHighest]. In v's binade 2^kError is 2^(kError + 52 - e)
// units of v's last place; the margin is twice that.
template <int kError, int kLowest, int kHighest>
[[gnu::always_inline]] inline bool CertainSingleWithin(double v, float& single) {
    static_assert(kError + 53 - kLowest < 28, "the margin must stay below the distance between midpoints");
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FFu) - 1023;
    if (exponent < kLowest || exponent > kHighest) return false;
    const std::int64_t fromMidpoint =
        static_cast<std::int64_t>(bits & ((std::uint64_t{1} << 29) - 1)) - (std::int64_t{1} << 28);
    const std::int64_t margin = std::int64_t{1} << (kError + 53 - exponent);
    if (fromMidpoint >= -margin && fromMidpoint <= margin) return false;
    single = static_cast<float>(v);
    return true;
}

// Sines and cosines within 2^-48, from 2^-20 up to 2; degrees within 2^-42,
// from 2^-16 up to 2^11.
[[gnu::always_inline]] inline bool CertainSingleNear(double v, float& single) {
    return CertainSingleWithin<-48, -20, 0>(v, single);
}
[[gnu::always_inline]] inline bool CertainSingleWithinDegrees(double v, float& single) {
    return CertainSingleWithin<-42, -16, 10>(v, single);
}

}  // namespace near_angles_detail

// The reference angle is turnHi + turnLo + theta (radians), a constant turn
// as the sum of two doubles and theta from a double arc tangent, within
// 2^-49 of the angle of the pair (cosine, sine) modulo 2 pi (for pi/2 minus
// an arc tangent t: the turn pi/2, theta -t and the pair of t with its sides
// exchanged). inverseLength is within 2^-31 of 1 / |(cosine, sine)|; one
// Newton step makes it exact to a few units of its last place.
//
// With x the extended radians of degrees and d = x - reference: sin x =
// (sine cos d + cosine sin d) / h and cos x = (cosine cos d - sine sin d) / h,
// h the pair's length. x is Hi d + Lo d (exact, then within 2^-62 of its
// rounding to extended); d is formed exactly but for the last additions of
// small terms. The error of theta goes into the results as it is (2^-49);
// the length, the products and sums add less than 2^-50, cos d = 1 - d^2 / 2
// and sin d = d (|d| < 2^-20) below 2^-60, and the extended route's sine and
// cosine are within 2^-63 of the true ones: 2^-48 in all, which
// CertainSingleNear allows for twice. False, and nothing stored, where that
// does not settle the singles.
[[gnu::always_inline]] inline bool SinCosOfDegreesNear(float degrees, double turnHi, double turnLo, double theta,
                                                       double cosine, double sine, double inverseLength,
                                                       float& sineSingle, float& cosineSingle) {
    using namespace near_angles_detail;
    const double deg = degrees;
    const double p = deg * kRadPerDegHi;  // exact
    // p - theta as s + e exactly (Knuth's two-sum).
    const double s = p - theta;
    const double thetaPart = s - p;
    const double e = (p - (s - thetaPart)) + (-theta - thetaPart);
    // s is within a factor of two of the turn wherever d is small, so s -
    // turnHi is exact.
    const double d = ((s - turnHi) + e) + (deg * kRadPerDegLo - turnLo);
    if (!(std::fabs(d) < 0x1p-20)) return false;
    const double hh = cosine * cosine + sine * sine;
    const double g = inverseLength;
    const double gg = hh * g * g;
    if (!(std::fabs(gg - 1.0) < 0x1p-30)) return false;
    const double inverse = g * (1.5 - 0.5 * gg);
    const double cd = 1.0 - 0.5 * d * d;
    float sn, cs;
    if (!CertainSingleNear((sine * cd + cosine * d) * inverse, sn)) return false;
    if (!CertainSingleNear((cosine * cd - sine * d) * inverse, cs)) return false;
    sineSingle = sn;
    cosineSingle = cs;
    return true;
}

// RoundToSingle(Deg(ArcTan2(y, x))) from the angle nearAngle (radians, in
// (-pi, pi]) within 2^-49 of the angle of the pair (nearCos, nearSin): the
// arc tangent is nearAngle + atan(w), w = (y nearCos - x nearSin) / (x
// nearCos + y nearSin), for |w| below 2^-12 (the pair within a quarter turn).
// The rounding of x and y to double moves the angle by 2^-53 at most, w is
// within 2^-52, atan(w) = w - w^3 / 3 within 2^-62, the sum within 2^-51.3:
// 2^-48.4 radians; in degrees, with the factor's rounding, below 2^-42, and
// fpatan and Deg are within 2^-55 of the true value. False, and nothing
// stored, where that does not settle the single, and near the cut at pi,
// where the arc tangent's range ends.
[[gnu::always_inline]] inline bool ArcTanDegreesNear(Extended y, Extended x, double nearAngle, double nearCos,
                                                     double nearSin, float& degrees) {
    using namespace near_angles_detail;
    const double yd = static_cast<double>(y), xd = static_cast<double>(x);
    const double along = xd * nearCos + yd * nearSin;
    const double across = yd * nearCos - xd * nearSin;
    if (!(along > 0 && std::fabs(across) < 0x1p-12 * along)) return false;
    const double w = across / along;
    constexpr double third = 1.0 / 3;  // a constant: see ArcTan2Double
    const double angle = nearAngle + (w - w * w * w * third);
    if (!(std::fabs(angle) < 3.14159)) return false;
    return CertainSingleWithinDegrees(angle * kDegreesPerRadian, degrees);
}

}  // namespace pelvaro
