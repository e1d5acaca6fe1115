// Directional operations: the steps of directional_steps.h, each testing the
// floating-point flags before it hands its result back.
#include "geometry/directional_operations.h"

#include "geometry/directional_steps.h"

namespace pelvaro {

using namespace directional_steps;

float RealMod(float a, float b) {
    float result = 0;
    RealModOf<TCheckEachStep>(a, b, result);
    return result;
}

TAnglePair MakePair(float a, float b) { return TAnglePair{a, b}; }

TAnglePair PolarToAzPl(TAnglePair p) { return PolarToAzPlOf<TCheckEachStep>(p); }

TAnglePair AzPlToPolar(TAnglePair p) { return AzPlToPolarOf<TCheckEachStep>(p); }

float DotProduct(const TVec3& a, const TVec3& b) { return DotProductOf<TCheckEachStep>(a, b); }

TAnglePair VecToPolar(const TVec3& v) {
    TAnglePair result;
    VecToPolarOf<TCheckEachStep>(v, result);
    return result;
}

TAnglePair VecToAzPl(const TVec3& v) {
    TAnglePair result;
    VecToAzPlOf<TCheckEachStep>(v, result);
    return result;
}

TVec3 AzPlToVec(TAnglePair p) { return AzPlToVecOf<TCheckEachStep>(p); }

TVec3 MulMatVec(const TMatrix3& m, const TVec3& v) { return MulMatVecOf<TCheckEachStep>(m, v); }

TMatrix3 EulerMatrix(float first, float second, float third, TRoutes routes) {
    return EulerMatrixOf<TCheckEachStep>(first, second, third, routes);
}

TVec3 NegateVec(const TVec3& v) { return TVec3{-v.x, -v.y, -v.z}; }

}  // namespace pelvaro
