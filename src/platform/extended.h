// Extended-precision arithmetic: values are stored in single precision and
// carried between stores in the x87 80-bit format (64-bit significand, round to
// nearest even). Invalid operations, divisions by zero and overflows, also an
// overflow on the rounding to single, end the running command as exceptions;
// underflow and inexact results stay silent.
#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>

static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 extended type with a 64-bit significand");
static_assert(FLT_MANT_DIG == 24, "float must be IEEE 754 single precision");

namespace pelvaro {

using Extended = long double;

// pi/180 and 180/pi rounded to extended precision.
inline constexpr Extended kRadPerDeg = 0x8EFA351294E9C8AEp-69L;
inline constexpr Extended kDegPerRad = 0xE52EE0D31E0FBDC3p-58L;

// Puts the x87 unit in extended precision and round to nearest, with every
// exception masked (we test the flags instead of trapping), and clears the flags.
void InitFloatingPoint();

// Clears the sticky invalid, division-by-zero and overflow flags.
void ClearFloatingPointErrors();

// Raises EInvalidOp, EZeroDivide or EOverflow for a flag raised since the flags
// were last cleared, and clears them.
[[noreturn]] void RaiseFloatingPointError();

// True when an error flag is raised (left as it is); for a caller that tests
// several steps at once and takes them again one by one when it is. `after`
// makes the compiler finish the arithmetic that leads to it before the test.
template <class T>
inline bool FloatingPointErrorRaised(const T& after) {
    asm volatile("" : : "m"(after) : "memory");
    std::uint16_t x87Status;
    std::uint32_t sseStatus;
    asm volatile("fnstsw %0" : "=am"(x87Status));
    asm volatile("stmxcsr %0" : "=m"(sseStatus));
    // Invalid operation (bit 0), division by zero (2), overflow (3): the same
    // bits in both status registers.
    return ((x87Status | sseStatus) & 0x0D) != 0;
}

// The sticky flags are tested, not trapped: an operation computes its results
// with RoundToSingle and then calls CheckFloatingPointErrors(result) once, before
// anything is stored where a caller sees it.
template <class T>
inline void CheckFloatingPointErrors(const T& after) {
    if (FloatingPointErrorRaised(after)) RaiseFloatingPointError();
}
inline void CheckFloatingPointErrors() {
    const int none = 0;
    CheckFloatingPointErrors(none);
}

// The rounding of a store to single precision, not yet checked.
inline float RoundToSingle(Extended e) { return static_cast<float>(e); }

// Rounds e to single precision and reports any error of the arithmetic that
// led to e or of the rounding itself.
inline float Single(Extended e) {
    const float s = RoundToSingle(e);
    CheckFloatingPointErrors(s);
    return s;
}

inline Extended Rad(Extended degrees) { return degrees * kRadPerDeg; }
inline Extended Deg(Extended radians) { return radians * kDegPerRad; }

// Sine and cosine in extended precision; 0 for a magnitude of 2^63 or more.
Extended Sin(Extended x);
Extended Cos(Extended x);
// Both at once; the same values as Sin and Cos.
void SinCos(Extended x, Extended& sine, Extended& cosine);
// RoundToSingle of Sin(x) and of Cos(x); with doubleRoute most arguments take
// a quicker series in double precision, giving the same singles.
void SinCosToSingle(Extended x, float& sine, float& cosine, bool doubleRoute);
// sin x and cos x in double precision, within about 2e-16 (the same bits in
// every build); NaN for a NaN or infinite x.
void SinCosDouble(Extended x, double& sine, double& cosine);
Extended ArcTan2(Extended y, Extended x);
Extended Sqrt(Extended x);
// acos(q) = atan2(sqrt(1 - q*q), q), each step rounded to extended; the
// first side of that arc tangent on its own.
Extended ArcCos(Extended q);
inline Extended ArcCosSide(Extended q) {
    const Extended qq = q * q;
    const Extended rest = 1.0L - qq;
    return Sqrt(rest);
}

// Raises EInvalidOp and clears the error flags: an operand of the failed
// conversion (the infinite quotient of a division by zero) may have raised
// one of its own, and none may reach the next operation.
[[noreturn]] void RaiseInvalidOperation();

namespace extended_detail {
// An integral extended value into int64, without touching the control word.
inline std::int64_t StoreIntegral(Extended integral) {
    long long result;
    asm("fistpll %0" : "=m"(result) : "t"(integral) : "st");
    return result;
}

// The single nearest to v when every value within 2^-45 |v| of v rounds to
// that same single; false when one may not, and for |v| below 2^-40 (where
// the reduction's own error counts too). The double-precision route of
// SinCosToSingle takes its singles so, its results lying within 2^-45 of
// their size. In a binade of the doubles the midpoints between singles are
// the doubles whose 29 lowest significand bits are 2^28, and 2^-45 |v| is
// below 2^8 units of v's last place; the margin is twice that.
[[gnu::always_inline]] inline bool CertainSingle(double v, float& single) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    const unsigned exponent = static_cast<unsigned>(bits >> 52) & 0x7FFu;
    if (exponent < 1023 - 40 || exponent >= 1023 + 128) return false;
    const std::int64_t fromMidpoint = static_cast<std::int64_t>(bits & ((std::uint64_t{1} << 29) - 1)) - (std::int64_t{1} << 28);
    if (fromMidpoint >= -(1 << 9) && fromMidpoint <= (1 << 9)) return false;
    single = static_cast<float>(v);
    return true;
}

inline Extended RoundToIntegral(Extended x) {
    Extended r;
    asm("frndint" : "=t"(r) : "0"(x));  // by the control word: nearest, ties to even
    return r;
}
}  // namespace extended_detail

// Truncation toward zero into a signed 64-bit integer; EInvalidOp outside it.
inline std::int64_t Trunc(Extended x) {
    if (!(x >= -0x1p63L && x < 0x1p63L)) RaiseInvalidOperation();
    Extended r = extended_detail::RoundToIntegral(x);
    // Step back where rounding to nearest went away from zero.
    if (x >= 0 ? r > x : r < x) r -= x >= 0 ? 1.0L : -1.0L;
    return extended_detail::StoreIntegral(r);
}

// Rounding to the nearest integer, ties to even; EInvalidOp outside int64.
inline std::int64_t Round(Extended x) {
    const Extended r = extended_detail::RoundToIntegral(x);
    if (!(r >= -0x1p63L && r < 0x1p63L)) RaiseInvalidOperation();
    return extended_detail::StoreIntegral(r);
}

}  // namespace pelvaro
