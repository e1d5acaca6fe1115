// The steps of the directional operations, inlined into the passes where
// that is faster. Each step tests the floating-point flags before it hands
// its result back (Single, CheckFloatingPointErrors), so an error ends the
// step where it arises. The casts to Extended mark where a single value is
// widened; products of two singles are exact there. The matrix, the product
// and the angles of a vector stay calls of their own: inlined into the slip
// step they make it slower.
//
// A pass may run a record's steps unchecked first (kChecked false) and test
// the flags once for the whole record (see TakeCheckedOnce): the arithmetic
// is the same, only the tests are left out. An unchecked step that meets
// something a checked one would report without a flag (a vector of zero
// length) throws TUncheckedStepGaveUp instead, so that the record is taken
// again step by step.
#pragma once

#include <cstdint>

#include "geometry/directional_operations.h"
#include "platform/errors.h"
#include "platform/extended.h"
#include "platform/messages.h"
#include "platform/single_cache.h"

namespace pelvaro::directional_steps {

inline Extended X(float v) { return static_cast<Extended>(v); }

struct TUncheckedStepGaveUp {};

// A step's store to single and its test of the flags, left out unchecked.
template <bool kChecked>
inline float StoreOf(Extended e) {
    if constexpr (kChecked) return Single(e);
    return RoundToSingle(e);
}
template <bool kChecked, class T>
inline void CheckOf(const T& after) {
    if constexpr (kChecked) CheckFloatingPointErrors(after);
}

// Sine and cosine of a single angle in degrees, taken of its extended radian
// value and each rounded to single. They depend on the angle's bits alone, so
// a cache per thread saves most of the library calls; the others mostly take
// the double-precision route (see SinCosToSingle).
struct TSingleSinCos {
    float Sine = 0, Cosine = 0;
};
using TSingleSinCosCache = TSingleCache<TSingleSinCos, 14>;

inline void SinCosOfDegrees(float degrees, Extended& sine, Extended& cosine) {
    const auto make = [](float angle, TSingleSinCos& v) { SinCosToSingle(Rad(X(angle)), v.Sine, v.Cosine, true); };
    const TSingleSinCos& v = TSingleSinCosCache::ThisThread().Get(degrees, make);
    sine = X(v.Sine);
    cosine = X(v.Cosine);
}

// Always inlined: the passes call it with B = 360, which then folds into the
// steps.
template <bool kChecked = true>
[[gnu::always_inline]] inline float RealModOf(float a, float b) {
    const float t = StoreOf<kChecked>(2.0L * X(b) + X(a));
    const Extended q = X(t) / X(b);
    const std::int64_t k = Trunc(q);
    return StoreOf<kChecked>(X(t) - static_cast<Extended>(k) * X(b));
}

template <bool kChecked = true>
inline TAnglePair PolarToAzPlOf(TAnglePair p) {
    const TAnglePair r{RoundToSingle(90.0L - X(p.second)), RoundToSingle(X(p.first) - 90.0L)};
    CheckOf<kChecked>(r);
    return r;
}

inline TAnglePair AzPlToPolarOf(TAnglePair p) {
    const TAnglePair r{RoundToSingle(X(p.second) + 90.0L), RoundToSingle(90.0L - X(p.first))};
    CheckFloatingPointErrors(r);
    return r;
}

template <bool kChecked = true>
inline float DotProductOf(const TVec3& a, const TVec3& b) {
    return StoreOf<kChecked>(X(a.x) * X(b.x) + X(a.y) * X(b.y) + X(a.z) * X(b.z));
}

// A vector of zero length shows its message and gives (0, 0).
template <bool kChecked = true>
[[gnu::always_inline]] inline TAnglePair VecToPolarOf(const TVec3& v) {
    const float r = StoreOf<kChecked>(Sqrt(X(DotProductOf<kChecked>(v, v))));
    if (r == 0.0f) {
        if constexpr (!kChecked) throw TUncheckedStepGaveUp{};
        ShowMessage(kZeroDivideMessage);
        return TAnglePair{0.0f, 0.0f};
    }
    const Extended q = X(v.z) / X(r);
    const TAnglePair result{RoundToSingle(Deg(ArcCos(q))), RoundToSingle(Deg(ArcTan2(X(v.y), X(v.x))))};
    CheckOf<kChecked>(result);
    return result;
}

template <bool kChecked = true>
[[gnu::noinline]] inline TAnglePair VecToAzPlOf(const TVec3& v) {
    return PolarToAzPlOf<kChecked>(VecToPolarOf<kChecked>(v));
}

inline TVec3 AzPlToVecOf(TAnglePair p) {
    const TAnglePair polar = AzPlToPolarOf(p);
    const float thetaR = RoundToSingle(Rad(X(polar.first)));
    const float phiR = RoundToSingle(Rad(X(polar.second)));
    Extended sinTheta, cosTheta, sinPhi, cosPhi;
    SinCos(X(thetaR), sinTheta, cosTheta);
    SinCos(X(phiR), sinPhi, cosPhi);
    const TVec3 r{RoundToSingle(sinTheta * cosPhi), RoundToSingle(sinTheta * sinPhi), RoundToSingle(cosTheta)};
    CheckFloatingPointErrors(r);
    return r;
}

template <bool kChecked = true>
[[gnu::noinline]] inline TVec3 MulMatVecOf(const TMatrix3& m, const TVec3& v) {
    TVec3 r;
    r.x = RoundToSingle(X(m[0]) * X(v.x) + X(m[1]) * X(v.y) + X(m[2]) * X(v.z));
    r.y = RoundToSingle(X(m[3]) * X(v.x) + X(m[4]) * X(v.y) + X(m[5]) * X(v.z));
    r.z = RoundToSingle(X(m[6]) * X(v.x) + X(m[7]) * X(v.y) + X(m[8]) * X(v.z));
    CheckOf<kChecked>(r);
    return r;
}

template <bool kChecked = true>
[[gnu::noinline]] inline TMatrix3 EulerMatrixOf(float first, float second, float third) {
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
    CheckOf<kChecked>(r);
    return r;
}

// Takes a record's steps as take<false>(record) once, unchecked, on a copy,
// and tests the flags once: clear, the copy is the record. A record whose
// steps raised a flag or gave up is taken again step by step,
// take<true>(record), from the flags cleared: it fails at the step where the
// flag arises, keeping what the steps before it stored, and shows its
// messages once. A flag already raised before the record (by code that ran
// between two records) ends it at its first step, as a test at each step
// would. Testing each step costs more than all the rest of most steps (the
// test waits for the arithmetic before it), so the pass tests a record once.
template <class TRecord, class TTake>
[[gnu::always_inline]] inline void TakeCheckedOnce(TRecord& record, const TTake& take) {
    if (!FloatingPointErrorRaised(record)) {
        TRecord taken = record;
        try {
            take.template operator()<false>(taken);
            if (!FloatingPointErrorRaised(taken)) {
                record = taken;
                return;
            }
        } catch (const TUncheckedStepGaveUp&) {
        } catch (const EPelvaroError&) {
        }
        // Every flag raised now is this record's own.
        ClearFloatingPointErrors();
    }
    take.template operator()<true>(record);
}

}  // namespace pelvaro::directional_steps
