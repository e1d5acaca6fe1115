// The x87 unit as the core uses it; sine, cosine and arc tangent are in
// trigonometry.cpp.
#include "platform/extended.h"

#include <cfenv>
#include <cmath>

#include "platform/errors.h"

namespace pelvaro {

namespace {

constexpr int kErrorFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

}  // namespace

void InitFloatingPoint() {
    // Precision control 11 (64-bit significand), rounding control 00 (nearest),
    // all six exceptions masked.
    std::uint16_t control = 0x037F;
    asm volatile("fldcw %0" : : "m"(control));
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);
}

void ClearFloatingPointErrors() { std::feclearexcept(kErrorFlags); }

void RaiseFloatingPointError() {
    const int flags = std::fetestexcept(kErrorFlags);
    std::feclearexcept(kErrorFlags);
    if (flags & FE_INVALID) throw EInvalidOp();
    if (flags & FE_DIVBYZERO) throw EZeroDivide();
    throw EOverflow();
}

// The x87 square root, correctly rounded and raising the invalid flag for a
// negative argument on every C library (glibc's sqrtl is this instruction).
Extended Sqrt(Extended x) {
    Extended r;
    asm("fsqrt" : "=t"(r) : "0"(x));
    return r;
}

Extended ArcCos(Extended q) { return ArcTan2(ArcCosSide(q), q); }

void RaiseInvalidOperation() {
    ClearFloatingPointErrors();
    throw EInvalidOp();
}

}  // namespace pelvaro
