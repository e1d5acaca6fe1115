// The x87 unit as the core uses it, on top of the C library's long double math.
#include "platform/extended.h"

#include <cfenv>
#include <cmath>

#include "platform/errors.h"

namespace pelvaro {

namespace {

constexpr int kErrorFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
constexpr Extended kTwo63 = 0x1p63L;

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

Extended Sin(Extended x) { return std::fabs(x) >= kTwo63 ? 0.0L : sinl(x); }

Extended Cos(Extended x) { return std::fabs(x) >= kTwo63 ? 0.0L : cosl(x); }

void SinCos(Extended x, Extended& sine, Extended& cosine) {
    if (std::fabs(x) >= kTwo63) {
        sine = 0.0L;
        cosine = 0.0L;
        return;
    }
    sincosl(x, &sine, &cosine);
}

Extended ArcTan2(Extended y, Extended x) { return atan2l(y, x); }

Extended Sqrt(Extended x) { return sqrtl(x); }

Extended ArcCos(Extended q) {
    Extended qq = q * q;
    Extended rest = 1.0L - qq;
    return ArcTan2(Sqrt(rest), q);
}

void RaiseInvalidOperation() {
    ClearFloatingPointErrors();
    throw EInvalidOp();
}

}  // namespace pelvaro
