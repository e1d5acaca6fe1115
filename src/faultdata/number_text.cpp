// Number text rules.
//
// The rounding decision is taken on the first 18 significant digits of the
// value, then half away from zero at the last kept digit: the first decimal, or
// the P-th significant digit where that lies further left (P = 5 in the table,
// 18 in the file).
#include "faultdata/number_text.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/decimal_separator.h"

namespace pelvaro {

namespace {

constexpr int kGridPrecision = 5;
constexpr int kFilePrecision = 18;

constexpr std::uint64_t kPow10[] = {1ULL,
                                    10ULL,
                                    100ULL,
                                    1000ULL,
                                    10000ULL,
                                    100000ULL,
                                    1000000ULL,
                                    10000000ULL,
                                    100000000ULL,
                                    1000000000ULL,
                                    10000000000ULL,
                                    100000000000ULL,
                                    1000000000000ULL,
                                    10000000000000ULL,
                                    100000000000000ULL,
                                    1000000000000000ULL,
                                    10000000000000000ULL,
                                    100000000000000000ULL,
                                    1000000000000000000ULL,
                                    10000000000000000000ULL};

int DigitCount(std::uint64_t n) {
    int d = 1;
    while (d < 20 && n >= kPow10[d]) ++d;
    return d;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

}  // namespace

std::size_t WriteDigits(std::uint64_t n, char* out) {
    const std::size_t len = static_cast<std::size_t>(DigitCount(n));
    char* p = out + len;
    while (n >= 100) {
        const std::size_t pair = static_cast<std::size_t>(n % 100) * 2;
        n /= 100;
        *--p = kDigitPairs[pair + 1];
        *--p = kDigitPairs[pair];
    }
    if (n >= 10) {
        *--p = kDigitPairs[n * 2 + 1];
        *--p = kDigitPairs[n * 2];
    } else {
        *--p = static_cast<char>('0' + n);
    }
    return len;
}

namespace {

std::size_t WriteSpecial(float value, char* out) {
    const char* text = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    std::size_t len = std::strlen(text);
    std::memcpy(out, text, len);
    return len;
}

// Fixed form of a magnitude of `tenths` tenths.
std::size_t WriteFixedTenths(bool negative, std::uint64_t tenths, char* out) {
    std::size_t len = 0;
    if (negative && tenths != 0) out[len++] = '-';
    len += WriteDigits(tenths / 10, out + len);
    out[len++] = DecimalSeparator();
    out[len++] = static_cast<char>('0' + tenths % 10);
    return len;
}

// Right-aligns the text of length len in out to width characters.
std::size_t AlignRight(char* out, std::size_t len, int width) {
    if (width <= 0 || len >= static_cast<std::size_t>(width)) return len;
    std::size_t pad = static_cast<std::size_t>(width) - len;
    std::memmove(out + pad, out, len);
    std::memset(out, ' ', pad);
    return static_cast<std::size_t>(width);
}

// For |value| below 2^53 with a fraction of at most 60 bits: the value's
// tenths rounded half away from zero, taken on the exact binary value. For
// single values this gives the same decision as the 18-digit rounding: the
// distance of a fraction from one half is at least one unit in the last place,
// which is far larger than half a unit of the 18th significant digit.
bool FastTenths(float value, std::uint64_t& tenths) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value) & 0x7FFFFFFFu;
    const int biased = static_cast<int>(bits >> 23);
    if (biased == 0xFF) return false;
    std::uint64_t m = bits & 0x7FFFFFu;
    int shift = 149;  // value = m / 2^shift
    if (biased != 0) {
        m |= 0x800000u;
        shift = 150 - biased;
    }
    if (shift < -29) return false;  // 2^53 or more
    if (shift <= 0) {
        tenths = (m << -shift) * 10;
        return true;
    }
    if (shift > 60) {
        tenths = 0;  // below 2^-36: far from a twentieth
        return true;
    }
    const std::uint64_t scaled = m * 10;
    tenths = scaled >> shift;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
    if (rest >= (std::uint64_t{1} << (shift - 1))) ++tenths;
    return true;
}

}  // namespace

namespace number_text_detail {

std::size_t FormatRoundedGeneral(float value, int precision, bool grid, char* out) {
    if (!std::isfinite(value)) return WriteSpecial(value, out);
    const bool negative = std::signbit(value);

    // The first 18 significant digits, rounded to nearest from the exact value.
    std::uint64_t digits = 0;
    int exp10 = 0;
    {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(static_cast<long double>(value)));
        for (const char* p = buf; *p != 'e'; ++p)
            if (*p >= '0' && *p <= '9') digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
        exp10 = std::atoi(std::strchr(buf, 'e') + 1);
    }
    if (digits == 0) exp10 = 0;

    // Keep the digits up to the first decimal, or the first `precision` ones.
    int keep = exp10 + 2;
    if (keep > precision) keep = precision;
    std::uint64_t kept = 0;
    if (digits != 0 && keep >= 0) {
        kept = keep == 0 ? 0 : digits / kPow10[18 - keep];
        const std::uint64_t dropped = keep >= 18 ? 0 : (digits / kPow10[17 - keep]) % 10;
        if (dropped >= 5) ++kept;
    }
    const int unitExp = exp10 + 1 - keep;  // kept is in units of 10^unitExp

    if (kept == 0) return WriteFixedTenths(false, 0, out);

    const int keptDigits = DigitCount(kept);
    const int integerDigits = unitExp < 0 ? DigitCount(kept / 10) : keptDigits + unitExp;
    const bool scientific = grid ? integerDigits > 5 : integerDigits > 18;

    std::size_t len = 0;
    if (!scientific) {
        if (unitExp < 0) return WriteFixedTenths(negative, kept, out);
        if (negative) out[len++] = '-';
        len += WriteDigits(kept, out + len);
        for (int i = 0; i < unitExp; ++i) out[len++] = '0';
        out[len++] = DecimalSeparator();
        out[len++] = '0';
        return len;
    }

    const int power = keptDigits - 1 + unitExp;
    std::uint64_t significant = kept;
    while (significant % 10 == 0) significant /= 10;
    char sig[24];
    const std::size_t sigLen = WriteDigits(significant, sig);
    if (negative) out[len++] = '-';
    out[len++] = sig[0];
    if (sigLen > 1) {
        out[len++] = DecimalSeparator();
        std::memcpy(out + len, sig + 1, sigLen - 1);
        len += sigLen - 1;
    }
    out[len++] = 'E';
    if (power < 0) {
        out[len++] = '-';
        len += WriteDigits(static_cast<std::uint64_t>(-power), out + len);
    } else {
        len += WriteDigits(static_cast<std::uint64_t>(power), out + len);
    }
    return len;
}

}  // namespace number_text_detail

std::size_t FormatGridNumber(float value, char* out) {
    std::uint64_t tenths = 0;
    // Below 8192 no digit limit applies before the first decimal.
    if (std::fabs(value) < 8192.0f && FastTenths(value, tenths))
        return WriteFixedTenths(std::signbit(value), tenths, out);
    return number_text_detail::FormatRoundedGeneral(value, kGridPrecision, true, out);
}

std::size_t FormatFileNumber(float value, int width, char* out) {
    std::uint64_t tenths = 0;
    std::size_t len = 0;
    if (FastTenths(value, tenths))
        len = WriteFixedTenths(std::signbit(value), tenths, out);
    else
        len = number_text_detail::FormatRoundedGeneral(value, kFilePrecision, false, out);
    return AlignRight(out, len, width);
}

std::string GridNumberText(float value) {
    char buf[kMaxNumberText];
    return std::string(buf, FormatGridNumber(value, buf));
}

std::string FileNumberText(float value, int width) {
    std::string text(kMaxNumberText + static_cast<std::size_t>(width > 0 ? width : 0), '\0');
    text.resize(FormatFileNumber(value, width, text.data()));
    return text;
}

std::string WholeNumberText(std::int32_t value) { return std::to_string(value); }

}  // namespace pelvaro
