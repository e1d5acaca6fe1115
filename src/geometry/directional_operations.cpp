// Directional operations. The casts to Extended mark where a single value is
// widened; products of two singles are exact there.
#include "geometry/directional_operations.h"

#include <cstdint>

#include "platform/extended.h"
#include "platform/messages.h"

namespace pelvaro {

namespace {
inline Extended X(float v) { return static_cast<Extended>(v); }

// Sine and cosine of an extended angle, each rounded to single and widened back.
inline void SinCosSingle(Extended radians, Extended& sine, Extended& cosine) {
    Extended s, c;
    SinCos(radians, s, c);
    sine = X(Single(s));
    cosine = X(Single(c));
}
}  // namespace

float RealMod(float a, float b) {
    const float t = Single(2.0L * X(b) + X(a));
    const Extended q = X(t) / X(b);
    const std::int64_t k = Trunc(q);
    return Single(X(t) - static_cast<Extended>(k) * X(b));
}

TAnglePair MakePair(float a, float b) { return TAnglePair{a, b}; }

TAnglePair PolarToAzPl(TAnglePair p) { return TAnglePair{Single(90.0L - X(p.second)), Single(X(p.first) - 90.0L)}; }

TAnglePair AzPlToPolar(TAnglePair p) { return TAnglePair{Single(X(p.second) + 90.0L), Single(90.0L - X(p.first))}; }

float DotProduct(const TVec3& a, const TVec3& b) {
    return Single(X(a.x) * X(b.x) + X(a.y) * X(b.y) + X(a.z) * X(b.z));
}

TAnglePair VecToPolar(const TVec3& v) {
    const float r = Single(Sqrt(X(DotProduct(v, v))));
    if (r == 0.0f) {
        ShowMessage(kZeroDivideMessage);
        return TAnglePair{0.0f, 0.0f};
    }
    const float theta = Single(Deg(ArcCos(X(v.z) / X(r))));
    const float phi = Single(Deg(ArcTan2(X(v.y), X(v.x))));
    return TAnglePair{theta, phi};
}

TAnglePair VecToAzPl(const TVec3& v) { return PolarToAzPl(VecToPolar(v)); }

TVec3 AzPlToVec(TAnglePair p) {
    const TAnglePair polar = AzPlToPolar(p);
    const float thetaR = Single(Rad(X(polar.first)));
    const float phiR = Single(Rad(X(polar.second)));
    const Extended sinTheta = Sin(X(thetaR));
    return TVec3{Single(sinTheta * Cos(X(phiR))), Single(sinTheta * Sin(X(phiR))), Single(Cos(X(thetaR)))};
}

TVec3 MulMatVec(const TMatrix3& m, const TVec3& v) {
    TVec3 r;
    r.x = Single(X(m[0]) * X(v.x) + X(m[1]) * X(v.y) + X(m[2]) * X(v.z));
    r.y = Single(X(m[3]) * X(v.x) + X(m[4]) * X(v.y) + X(m[5]) * X(v.z));
    r.z = Single(X(m[6]) * X(v.x) + X(m[7]) * X(v.y) + X(m[8]) * X(v.z));
    return r;
}

TMatrix3 EulerMatrix(float first, float second, float third) {
    Extended c1, s1, c2, s2, c3, s3;
    SinCosSingle(Rad(X(first)), s1, c1);
    SinCosSingle(Rad(X(second)), s2, c2);
    SinCosSingle(Rad(X(third)), s3, c3);
    TMatrix3 r;
    r[0] = Single(c3 * c2 - (c1 * s2) * s3);
    r[1] = Single((-s3) * c2 - (c1 * s2) * c3);
    r[2] = Single(s1 * s2);
    r[3] = Single(c3 * s2 + (c1 * c2) * s3);
    r[4] = Single((-s3) * s2 + (c1 * c2) * c3);
    r[5] = Single((-s1) * c2);
    r[6] = Single(s1 * s3);
    r[7] = Single(s1 * c3);
    r[8] = Single(c1);
    return r;
}

TVec3 NegateVec(const TVec3& v) { return TVec3{-v.x, -v.y, -v.z}; }

}  // namespace pelvaro
