// Directional operations. The casts to Extended mark where a single value is
// widened; products of two singles are exact there. Each operation rounds its
// stores with RoundToSingle and tests the floating-point flags once before it
// hands its result back.
#include "geometry/directional_operations.h"

#include <array>
#include <bit>
#include <cstdint>

#include "platform/extended.h"
#include "platform/fast_paths.h"
#include "platform/messages.h"

namespace pelvaro {

namespace {

inline Extended X(float v) { return static_cast<Extended>(v); }

// Sine and cosine of a single angle in degrees, taken of its extended radian
// value and each rounded to single. They depend on the angle's bits alone, and
// catalogues repeat a few thousand angles (whole degrees or one decimal), so
// a small cache per thread saves most of the library calls.
inline void SinCosOfDegrees(float degrees, Extended& sine, Extended& cosine) {
    struct Entry {
        std::uint64_t tag = 0;  // angle bits with bit 32 set once filled
        float sine = 0, cosine = 0;
    };
    constexpr int kBits = 14;
    thread_local std::array<Entry, std::size_t{1} << kBits> cache;

    if (!fastPaths.SineCache) {
        Extended s, c;
        SinCos(Rad(X(degrees)), s, c);
        sine = X(RoundToSingle(s));
        cosine = X(RoundToSingle(c));
        return;
    }
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(degrees);
    const std::uint64_t tag = bits | (std::uint64_t{1} << 32);
    Entry& entry = cache[(bits * 0x9E3779B1u) >> (32 - kBits)];
    if (entry.tag != tag) {
        Extended s, c;
        SinCos(Rad(X(degrees)), s, c);
        entry.sine = RoundToSingle(s);
        entry.cosine = RoundToSingle(c);
        entry.tag = tag;
    }
    sine = X(entry.sine);
    cosine = X(entry.cosine);
}

// kCheck false: the steps of the unchecked operations, whose caller tests the
// flags once for all of them.
template <bool kCheck = true, class T>
inline T Checked(const T& result) {
    if constexpr (kCheck) CheckFloatingPointErrors(result);
    return result;
}

template <bool kCheck>
inline float SingleOf(Extended e) {
    if constexpr (kCheck) return Single(e);
    return RoundToSingle(e);
}

template <bool kCheck>
TAnglePair PolarToAzPlOf(TAnglePair p) {
    return Checked<kCheck>(TAnglePair{RoundToSingle(90.0L - X(p.second)), RoundToSingle(X(p.first) - 90.0L)});
}

template <bool kCheck>
float DotProductOf(const TVec3& a, const TVec3& b) {
    return SingleOf<kCheck>(X(a.x) * X(b.x) + X(a.y) * X(b.y) + X(a.z) * X(b.z));
}

template <bool kCheck>
TVec3 MulMatVecOf(const TMatrix3& m, const TVec3& v) {
    TVec3 r;
    r.x = RoundToSingle(X(m[0]) * X(v.x) + X(m[1]) * X(v.y) + X(m[2]) * X(v.z));
    r.y = RoundToSingle(X(m[3]) * X(v.x) + X(m[4]) * X(v.y) + X(m[5]) * X(v.z));
    r.z = RoundToSingle(X(m[6]) * X(v.x) + X(m[7]) * X(v.y) + X(m[8]) * X(v.z));
    return Checked<kCheck>(r);
}

template <bool kCheck>
TMatrix3 EulerMatrixOf(float first, float second, float third) {
    Extended c1, s1, c2, s2, c3, s3;
    SinCosOfDegrees(first, s1, c1);
    SinCosOfDegrees(second, s2, c2);
    SinCosOfDegrees(third, s3, c3);
    TMatrix3 r;
    r[0] = RoundToSingle(c3 * c2 - (c1 * s2) * s3);
    r[1] = RoundToSingle((-s3) * c2 - (c1 * s2) * c3);
    r[2] = RoundToSingle(s1 * s2);
    r[3] = RoundToSingle(c3 * s2 + (c1 * c2) * s3);
    r[4] = RoundToSingle((-s3) * s2 + (c1 * c2) * c3);
    r[5] = RoundToSingle((-s1) * c2);
    r[6] = RoundToSingle(s1 * s3);
    r[7] = RoundToSingle(s1 * c3);
    r[8] = RoundToSingle(c1);
    return Checked<kCheck>(r);
}

// Every angle of the passes comes to the modulo with B = 360 and t from 0 to
// 2^24, where its extended steps are exact: q rounded to extended stays below
// the next whole number (t lies at least ulp(t) / 360 below a multiple of
// 360, far more than the rounding error), and t - k * 360 is a multiple of
// ulp(t) below 360. The same steps in double precision are exact as well,
// raise no error flag, and take a fraction of the time.
inline bool IsShortModulo(float t) { return t >= 0.0f && t < 0x1p24f; }
inline float ShortModulo360(float t) {
    const double k = static_cast<double>(static_cast<std::int32_t>(static_cast<double>(t) / 360.0));
    return static_cast<float>(static_cast<double>(t) - k * 360.0);
}

}  // namespace

float RealMod(float a, float b) {
    const float t = Single(2.0L * X(b) + X(a));
    if (fastPaths.ShortModulo && b == 360.0f && IsShortModulo(t)) return ShortModulo360(t);
    const Extended q = X(t) / X(b);
    const std::int64_t k = Trunc(q);
    return Single(X(t) - static_cast<Extended>(k) * X(b));
}

TAnglePair MakePair(float a, float b) { return TAnglePair{a, b}; }

TAnglePair PolarToAzPl(TAnglePair p) { return PolarToAzPlOf<true>(p); }

TAnglePair AzPlToPolar(TAnglePair p) {
    return Checked(TAnglePair{RoundToSingle(X(p.second) + 90.0L), RoundToSingle(90.0L - X(p.first))});
}

float DotProduct(const TVec3& a, const TVec3& b) { return DotProductOf<true>(a, b); }

TAnglePair VecToPolar(const TVec3& v) {
    const float r = Single(Sqrt(X(DotProduct(v, v))));
    if (r == 0.0f) {
        ShowMessage(kZeroDivideMessage);
        return TAnglePair{0.0f, 0.0f};
    }
    const float theta = RoundToSingle(Deg(ArcCos(X(v.z) / X(r))));
    const float phi = RoundToSingle(Deg(ArcTan2(X(v.y), X(v.x))));
    return Checked(TAnglePair{theta, phi});
}

TAnglePair VecToAzPl(const TVec3& v) { return PolarToAzPl(VecToPolar(v)); }

TVec3 AzPlToVec(TAnglePair p) {
    const TAnglePair polar = AzPlToPolar(p);
    const float thetaR = RoundToSingle(Rad(X(polar.first)));
    const float phiR = RoundToSingle(Rad(X(polar.second)));
    Extended sinTheta, cosTheta, sinPhi, cosPhi;
    SinCos(X(thetaR), sinTheta, cosTheta);
    SinCos(X(phiR), sinPhi, cosPhi);
    return Checked(TVec3{RoundToSingle(sinTheta * cosPhi), RoundToSingle(sinTheta * sinPhi), RoundToSingle(cosTheta)});
}

TVec3 MulMatVec(const TMatrix3& m, const TVec3& v) { return MulMatVecOf<true>(m, v); }

TMatrix3 EulerMatrix(float first, float second, float third) { return EulerMatrixOf<true>(first, second, third); }

TVec3 NegateVec(const TVec3& v) { return TVec3{-v.x, -v.y, -v.z}; }

namespace unchecked {

TMatrix3 EulerMatrix(float first, float second, float third) { return EulerMatrixOf<false>(first, second, third); }

TVec3 MulMatVec(const TMatrix3& m, const TVec3& v) { return MulMatVecOf<false>(m, v); }

bool RealMod360(float a, float& result) {
    const float t = RoundToSingle(720.0L + X(a));
    if (!IsShortModulo(t)) return false;
    result = ShortModulo360(t);
    return true;
}

bool VecToAzPl(const TVec3& v, TAnglePair& result) {
    const float r = RoundToSingle(Sqrt(X(DotProductOf<false>(v, v))));
    if (r == 0.0f) return false;
    const float theta = RoundToSingle(Deg(ArcCos(X(v.z) / X(r))));
    const float phi = RoundToSingle(Deg(ArcTan2(X(v.y), X(v.x))));
    result = PolarToAzPlOf<false>(TAnglePair{theta, phi});
    return true;
}

}  // namespace unchecked

}  // namespace pelvaro
