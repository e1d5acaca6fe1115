// Exact comparisons of single values with the decimals of a table.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pelvaro::testing {

inline std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// True when `actual`, rounded to as many significant digits as `expected`
// shows, is the decimal `expected` exactly. "90.0" asks for exactly 90 when
// written with one decimal of zero; use Bits() for a bit-exact check.
inline ::testing::AssertionResult MatchesDecimal(float actual, const std::string& expected) {
    int significant = 0;
    bool seenNonZero = false;
    for (char c : expected) {
        if (c == 'e' || c == 'E') break;
        if (c >= '1' && c <= '9') seenNonZero = true;
        if (c >= '0' && c <= '9' && seenNonZero) ++significant;
    }
    if (significant == 0) {
        if (actual == 0.0f) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected 0, got " << actual;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*Le", significant - 1, static_cast<long double>(actual));
    if (std::strtold(buf, nullptr) == std::strtold(expected.c_str(), nullptr)) return ::testing::AssertionSuccess();
    char full[64];
    std::snprintf(full, sizeof full, "%.9g", actual);
    return ::testing::AssertionFailure() << "expected " << expected << ", got " << full;
}

}  // namespace pelvaro::testing
