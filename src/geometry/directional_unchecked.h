// The steps of some directional operations without their tests of the
// floating-point flags, for a pass that tests the flags once per record: it
// keeps the results only when no flag was raised and otherwise clears the
// flags and takes the record again with the checked operations, which stop
// where the error arises. Each gives the same values as its checked
// operation; false means that the checked operation must be taken.
#pragma once

#include "geometry/directional_operations.h"

namespace pelvaro::unchecked {

TMatrix3 EulerMatrix(float first, float second, float third);
TVec3 MulMatVec(const TMatrix3& m, const TVec3& v);
// RealMod(a, 360) where its short route applies (false elsewhere).
bool RealMod360(float a, float& result);
// VecToAzPl(v) of a vector of nonzero length (false for a zero one, where the
// checked operation shows its message).
bool VecToAzPl(const TVec3& v, TAnglePair& result);

}  // namespace pelvaro::unchecked
