// Shortest texts of singles: the shortest digits (as std::to_chars finds
// them) in the layout of std::to_chars.
#include "faultdata/shortest_text.h"

#include "faultdata/number_text.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

// Header-only: no compiled fmt library to link, for Linux and the Windows
// cross-build alike. Only this file includes fmt.
#define FMT_HEADER_ONLY
#include <fmt/format.h>

namespace pelvaro {

namespace {

static_assert(std::endian::native == std::endian::little, "the point is put into place with little-endian words");

constexpr std::uint32_t kPow10[] = {1,      10,      100,      1000,      10000,
                                    100000, 1000000, 10000000, 100000000, 1000000000};

// The low n bytes of a word, n = 0 to 9.
constexpr std::uint64_t kLowBytes[] = {0,
                                       0xFF,
                                       0xFFFF,
                                       0xFFFFFF,
                                       0xFFFFFFFF,
                                       0xFFFFFFFFFF,
                                       0xFFFFFFFFFFFF,
                                       0xFFFFFFFFFFFFFF,
                                       ~std::uint64_t{0},
                                       ~std::uint64_t{0}};

// Decimal digits of v > 0.
int DigitCount(std::uint32_t v) {
    const int guess = (std::bit_width(v) * 1233) >> 12;  // floor(log10(2) * bits)
    return guess + (v >= kPow10[guess] ? 1 : 0);
}

// The eight digits of v < 10^8, leading zeros included, one a byte, the
// first in the low byte, as numbers or (EightDigits) as characters: halves
// of four, pairs and digits are split in all lanes at once (x * 10486 >> 20
// is x / 100 for x < 10^4, x * 103 >> 10 is x / 10 for x < 100).
[[gnu::always_inline]] inline std::uint64_t EightDigitValues(std::uint32_t v) {
    std::uint64_t x = (v / 10000) | (std::uint64_t{v % 10000} << 32);
    const std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007Fu;
    x = hundreds | ((x - hundreds * 100) << 16);
    const std::uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000Fu;
    return tens | ((x - tens * 10) << 8);
}

std::uint64_t EightDigits(std::uint32_t v) { return EightDigitValues(v) | 0x3030303030303030u; }

// The nine digits of v < 10^9: the first eight in a word, and the ninth.
// Every layout takes the digits as nine, zeros after the significant ones,
// and stores them whole: loops and branches on the number of digits or the
// place of the point cost more than the digits, as arbitrary values
// mispredict them, and so does reading back bytes just stored one at a time.
struct TNineDigits {
    std::uint64_t First8;
    char Ninth;
};

TNineDigits NineDigits(std::uint32_t v) {
    const std::uint32_t first = v / 100000000;
    const std::uint64_t rest = EightDigits(v - first * 100000000);
    return {(rest << 8) | ('0' + first), static_cast<char>(rest >> 56)};
}

void Store8(char* at, std::uint64_t word) { std::memcpy(at, &word, 8); }

// Whole numbers of ten digits or more (fixed up to thirteen), ending at end.
void PutLongWhole(std::uint64_t v, char* end) {
    for (; v != 0; v /= 10) *--end = static_cast<char>('0' + v % 10);
}

std::size_t SizeFrom(const char* out, const char* end) { return static_cast<std::size_t>(end - out); }

// The shortest digits of a positive finite single: the significand without
// trailing zeros and its power of ten.
struct TShortestDigits {
    std::uint32_t Significand;
    int Exponent;
};

// The decimals n per binary place count s of the fraction (the least n with
// 10^n >= 2^s), and 10^n 2^(33 - s): the unit of the value's last place on
// a fixed scale of 2^-33 10^-n, where every shift of the search is by a
// constant (a shift by a variable count takes three steps on many cores).
// With them the unit of 10^-n and, for n up to 8, 10^(8 - n), which moves
// n decimals to the top of eight.
struct TPlaceScale {
    std::uint64_t LastPlace;
    std::uint64_t Pow10;
    std::uint32_t ToEight;
    std::int32_t Decimals;
};
constexpr std::array<TPlaceScale, 34> kPlaceScales = [] {
    std::array<TPlaceScale, 34> scales{};
    for (int s = 0; s < 34; ++s) {
        std::uint64_t pow10 = 1;
        int n = 0;
        while (pow10 < (std::uint64_t{1} << s)) {
            pow10 *= 10;
            ++n;
        }
        std::uint32_t toEight = 0;
        if (n <= 8) {
            toEight = 1;
            for (int k = n; k < 8; ++k) toEight *= 10;
        }
        scales[static_cast<std::size_t>(s)] = {pow10 << (33 - s), pow10, toEight, n};
    }
    return scales;
}();

// The shortest decimal of a single from 2^-10 up to 2^24, not a power of
// two: the values of angles, most computed ones. A value m 2^-s (m of 24
// bits, s from 0 to 33) reads back from every decimal within half a unit of
// its last place, the end points included for even m. With n decimals, 10^n
// >= 2^s > 10^(n-1), that interval is wider than a unit of 10^-n, so it holds
// the decimal of n places nearest to the value, and at most one multiple of
// ten of them; the shortest is that multiple where there is one, else the
// nearest (the even one of two as near), as in Giulietti's Schubfach. In
// units of 2^-33 10^-n the value and the distances are whole numbers below
// 2^62, so the search is exact, and written without branches: arbitrary
// values would mispredict them. The result is in units of 10^-n.
struct TFixedDecimal {
    std::uint64_t Units;
    const TPlaceScale& Scale;
};

constexpr int kScaleBits = 33;

[[gnu::always_inline]] inline TFixedDecimal FixedPointDecimal(std::uint32_t magnitudeBits) {
    const TPlaceScale& scale = kPlaceScales[150 - (magnitudeBits >> 23)];
    const std::uint64_t m = (magnitudeBits & 0x7FFFFFu) | 0x800000u;
    const std::uint64_t value = m * scale.LastPlace;
    constexpr std::uint64_t kUnit = std::uint64_t{1} << kScaleBits;  // a unit of 10^-n
    const std::uint64_t odd = m & 1;  // the end points excluded
    const std::uint64_t below = value >> kScaleBits;  // the decimal at or below the value
    const std::uint64_t rest = value & (kUnit - 1);
    const std::uint64_t nearest = below + (static_cast<std::uint64_t>((2 * rest) > kUnit) |
                                           (static_cast<std::uint64_t>((2 * rest) == kUnit) & below));
    const std::uint64_t tenBelow = below / 10 * 10, tenAbove = tenBelow + 10;
    const bool tenBelowIn = 2 * (value - (tenBelow << kScaleBits)) + odd <= scale.LastPlace;
    const bool tenAboveIn = 2 * ((tenAbove << kScaleBits) - value) + odd <= scale.LastPlace;
    const std::uint64_t ten = static_cast<std::uint64_t>(tenBelowIn | tenAboveIn);
    const std::uint64_t tens = tenBelowIn ? tenBelow : tenAbove;
    return {nearest ^ ((tens ^ nearest) & (0 - ten)), scale};
}

TShortestDigits FixedPointDigits(std::uint32_t magnitudeBits) {
    const TFixedDecimal decimal = FixedPointDecimal(magnitudeBits);
    std::uint64_t digits = decimal.Units;
    int exponent = -decimal.Scale.Decimals;
    // A multiple of ten has one zero or more.
    while (digits % 10 == 0) {
        digits /= 10;
        ++exponent;
    }
    return {static_cast<std::uint32_t>(digits), exponent};
}

// The whole numbers below 1000 as texts: three bytes and the length.
struct TSmallWhole {
    char Text[3];
    std::uint8_t Size;
};
static_assert(sizeof(TSmallWhole) == 4);
constexpr std::array<TSmallWhole, 1000> kSmallWholes = [] {
    std::array<TSmallWhole, 1000> texts{};
    for (int k = 0; k < 1000; ++k) {
        TSmallWhole& t = texts[static_cast<std::size_t>(k)];
        t.Size = static_cast<std::uint8_t>(k >= 100 ? 3 : k >= 10 ? 2 : 1);
        for (int i = t.Size - 1, v = k; i >= 0; --i, v /= 10) t.Text[i] = static_cast<char>('0' + v % 10);
    }
    return texts;
}();

// The text of a magnitude from 1/8 up to 1000 that has a fraction (the
// angles and plunges the formats write most), laid out straight from the
// chosen decimal: the whole part, the point and the n decimals, their
// trailing zeros cut by the count of zero bytes at the top of the digits'
// word. Returns null for a value whose shortest text is a whole number;
// out has room for 3 + 1 + 8 characters.
char* PutFixedFraction(std::uint32_t magnitudeBits, char* out) {
    const TFixedDecimal decimal = FixedPointDecimal(magnitudeBits);
    const std::uint32_t places = 150 - (magnitudeBits >> 23);
    const std::uint64_t m = (magnitudeBits & 0x7FFFFFu) | 0x800000u;
    const std::uint64_t whole = m >> places;
    // The decimal lies within half a unit of the value's last place, where
    // no whole number but the value itself can lie: its whole part is the
    // value's.
    const std::uint64_t fraction = decimal.Units - whole * decimal.Scale.Pow10;
    if (fraction == 0) return nullptr;
    const std::uint64_t digits = EightDigitValues(static_cast<std::uint32_t>(fraction) * decimal.Scale.ToEight);
    // Four bytes, the length too: the point and the decimals come over it.
    const TSmallWhole& w = kSmallWholes[whole];
    std::memcpy(out, &w, 4);
    char* const point = out + w.Size;
    *point = '.';
    Store8(point + 1, digits | 0x3030303030303030u);
    return point + 1 + 8 - (std::countl_zero(digits) >> 3);
}

// The same for every positive finite single: the fixed-point search where it
// applies, else fmt's Dragonbox (the digits std::to_chars finds).
TShortestDigits ShortestDigits(float magnitude) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(magnitude);
    if (bits - 0x3A800000u < 0x4B800000u - 0x3A800000u && (bits & 0x7FFFFFu) != 0) return FixedPointDigits(bits);
    const auto decimal = fmt::detail::dragonbox::to_decimal(magnitude);
    return {decimal.significand, decimal.exponent};
}

// Every other text of a magnitude, written at at (just after the sign).
// Kept apart, so that the quick route above needs no registers saved.
[[gnu::noinline]] std::size_t FormatOtherShortest(std::uint32_t magnitudeBits, char* out, char* at) {
    if (magnitudeBits >= 0x7F800000u) {
        std::memcpy(at, magnitudeBits == 0x7F800000u ? "inf" : "nan", 3);
        return SizeFrom(out, at + 3);
    }
    if (magnitudeBits == 0) {
        *at = '0';
        return SizeFrom(out, at + 1);
    }
    const float magnitude = std::bit_cast<float>(magnitudeBits);
    const TShortestDigits decimal = ShortestDigits(magnitude);
    const std::uint32_t digits = decimal.Significand;  // no trailing zeros
    const int exponent = decimal.Exponent;             // value = digits * 10^exponent
    const int count = DigitCount(digits);
    const int point = count + exponent;  // digits before the decimal point
    // Fixed when it is no longer than scientific. Scientific takes count + 4
    // characters, one more for its point; fixed takes count + exponent for a
    // whole number, count + 1 with the point among the digits, and 2 - point
    // more with leading zeros.
    const int pointOfScientific = count > 1 ? 1 : 0;
    // Whole numbers are written exactly, as printf writes them: above 2^24
    // the shortest digits padded with zeros would name another number
    // (123456790 for 123456792). Below 2^24 the two agree.
    const bool whole = exponent >= 0 && exponent <= 4 + pointOfScientific;
    if (whole && point > 9) {
        PutLongWhole(static_cast<std::uint64_t>(magnitude), at + point);
        return SizeFrom(out, at + point);
    }
    // The nine digits: the exact whole number's, or the shortest ones.
    const std::uint32_t shown = whole ? static_cast<std::uint32_t>(magnitude) : digits;
    const TNineDigits nine = NineDigits(shown * kPow10[9 - (whole ? point : count)]);
    if (whole) {
        Store8(at, nine.First8);
        at[8] = nine.Ninth;
        return SizeFrom(out, at + point);
    }
    if (exponent < 0 && point > 0) {
        // The whole part (one to eight digits), the point, and the rest of
        // the digits one place to the right, in the first word and the two
        // bytes after it.
        std::uint64_t word = (nine.First8 & kLowBytes[point]) | ((nine.First8 << 8) & ~kLowBytes[point + 1]);
        if (point < 8) word |= std::uint64_t{'.'} << (8 * point);
        Store8(at, word);
        at[8] = point < 8 ? static_cast<char>(nine.First8 >> 56) : '.';
        at[9] = nine.Ninth;
        return SizeFrom(out, at + 1 + count);
    }
    if (point <= 0 && -point <= 2 + pointOfScientific) {
        std::memcpy(at, "0.000", 5);
        char* const first = at + 2 - point;
        Store8(first, nine.First8);
        first[8] = nine.Ninth;
        return SizeFrom(out, first + count);
    }
    // d.ddde±XX, a single digit with its exponent over the point. Singles
    // have exponents of two digits (-45 to 38).
    at[0] = static_cast<char>(nine.First8);
    at[1] = '.';
    Store8(at + 2, (nine.First8 >> 8) | (std::uint64_t{static_cast<unsigned char>(nine.Ninth)} << 56));
    char* const end = at + count + pointOfScientific;
    const int scientificExponent = point - 1;
    const int exponentDigits = scientificExponent < 0 ? -scientificExponent : scientificExponent;
    end[0] = 'e';
    end[1] = scientificExponent < 0 ? '-' : '+';
    end[2] = static_cast<char>('0' + exponentDigits / 10);
    end[3] = static_cast<char>('0' + exponentDigits % 10);
    return SizeFrom(out, end + 4);
}

}  // namespace

std::size_t FormatShortest(float value, char* out) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    // The sign of every negative value, -0, -inf and NaNs too: written
    // always and kept by the pointer, as a branch on the sign would be
    // mispredicted half the time on mixed signs.
    out[0] = '-';
    char* const at = out + (bits >> 31);
    const std::uint32_t magnitudeBits = bits & 0x7FFFFFFFu;
    // From 1/8 up to 1000, not a power of two: most angles and plunges.
    if (magnitudeBits - 0x3E000000u < 0x447A0000u - 0x3E000000u && (magnitudeBits & 0x7FFFFFu) != 0) {
        if (char* const end = PutFixedFraction(magnitudeBits, at); end != nullptr) return SizeFrom(out, end);
    }
    return FormatOtherShortest(magnitudeBits, out, at);
}

namespace {

// The text of k tenths, k >= 0, without its sign.
std::size_t WriteTenths(std::uint32_t k, char* out) {
    char* at = out + WriteDigits(k / 10, out);
    if (k % 10 != 0) {
        *at++ = '.';
        *at++ = static_cast<char>('0' + k % 10);
    }
    return SizeFrom(out, at);
}

// The singles of the tenths from 0 to 360 (the angles of most catalogues),
// made on first use, small enough to stay in the nearest cache: a text is
// then a look-up, a comparison and the copy of the whole part's digits.
constexpr std::uint32_t kTabledTenths = 3600;

const float* TenthValues() {
    static const auto table = [] {
        std::array<float, kTabledTenths + 1> values{};
        for (std::uint32_t k = 0; k <= kTabledTenths; ++k) values[k] = static_cast<float>(k / 10.0);
        return values;
    }();
    return table.data();
}

}  // namespace

std::size_t FormatShortestTenths(float value, char* out) {
    const float magnitude = std::fabs(value);
    const double tenths = static_cast<double>(magnitude) * 10.0;
    if (tenths < kTabledTenths + 0.5) {  // not for NaNs
        const auto k = static_cast<std::uint32_t>(tenths + 0.5);
        if (TenthValues()[k] != magnitude) return 0;
        // The sign of negative values and -0, kept by the pointer; the
        // point and the tenth written always, kept when the tenth is not 0.
        out[0] = '-';
        char* const at = out + (std::signbit(value) ? 1 : 0);
        const std::uint32_t whole = k / 10, tenth = k - 10 * whole;
        const TSmallWhole& w = kSmallWholes[whole];
        std::memcpy(at, &w, 4);
        at[w.Size] = '.';
        at[w.Size + 1] = static_cast<char>('0' + tenth);
        return SizeFrom(out, at + w.Size + (tenth != 0 ? 2 : 0));
    }
    if (!(tenths < 1e5)) return 0;
    const auto k = static_cast<std::uint32_t>(tenths + 0.5);
    if (static_cast<float>(k / 10.0) != magnitude) return 0;
    char* at = out;
    if (std::signbit(value)) *at++ = '-';
    at += WriteTenths(k, at);
    return SizeFrom(out, at);
}

}  // namespace pelvaro
