// Sine, cosine and two-argument arc tangent in extended precision, the same
// code in every build, so that no C library's own routines decide a last bit.
// Sine and cosine: the argument is reduced to r in [-pi/4, pi/4] with its
// quadrant (by three exact steps of pi/2 for |x| < 2^31, else by the binary
// digits of 2/pi in integer arithmetic), r is carried as a sum hi + lo, and the
// Taylor series is summed with the leading term kept apart. The error stays
// below one unit in the last place. The arc tangent is the x87 instruction,
// which the C library of the Linux build uses as well. For results rounded to
// single, and for double results, the same reduction feeds a series in double
// precision; the singles are taken from it where their rounding is certain.
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/extended.h"

namespace pelvaro {

namespace {

constexpr Extended kTwo63 = 0x1p63L;
constexpr Extended kPiOver4 = 0xC90FDAA22168C235p-64L;
constexpr Extended kTwoOverPi = 0xA2F9836E4E44152Ap-64L;

// pi/2 in four parts: the first three of 32 significant bits (so that k times
// each is exact for k < 2^32), the last one the rest.
constexpr Extended kPiOver2Part1 = 0xC90FDAA200000000p-63L;
constexpr Extended kPiOver2Part2 = 0x85A308D300000000p-97L;
constexpr Extended kPiOver2Part3 = 0x98CC517000000000p-132L;
constexpr Extended kPiOver2Part4 = 0xDC1CD129024E088Ap-167L;

// pi/2 as a sum of two extended values.
constexpr Extended kPiOver2Hi = 0xC90FDAA22168C235p-63L;
constexpr Extended kPiOver2Lo = -0xECE675D1FC8F8CBBp-129L;

// The first 256 binary digits of 2/pi after the point, lowest word first.
constexpr std::uint64_t kTwoOverPiBits[4] = {0xFE5163ABDEBBC561ULL, 0xDB6295993C439041ULL, 0xFC2757D1F534DDC0ULL,
                                             0xA2F9836E4E441529ULL};

struct TReduced {
    Extended Hi = 0, Lo = 0;  // r = Hi + Lo, |r| <= pi/4 (a little more by rounding)
    unsigned Quadrant = 0;    // x = r + Quadrant * pi/2 modulo 2 pi
};

// a * b = p + e exactly (Dekker's product with Veltkamp's split for a
// 64-bit significand).
inline void ExactProduct(Extended a, Extended b, Extended& p, Extended& e) {
    constexpr Extended kSplit = 0x1p32L + 1.0L;
    const Extended ca = kSplit * a, cb = kSplit * b;
    const Extended ah = ca - (ca - a), bh = cb - (cb - b);
    const Extended al = a - ah, bl = b - bh;
    p = a * b;
    e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// a + b = s + e exactly (Knuth's sum, for any order of magnitude).
// In extended or in double precision alike.
template <class T>
inline void ExactSum(T a, T b, T& s, T& e) {
    s = a + b;
    const T bb = s - a;
    e = (a - (s - bb)) + (b - bb);
}

// Reduction of a positive x in [2^31, 2^63): x = m * 2^e with a 64-bit m, and
// x * 2/pi modulo 4 from m times the digits of 2/pi, all in integers. The
// digits beyond the 256th change the result by less than 2^-190.
TReduced ReduceLarge(Extended x) {
    int exponent = 0;
    const Extended fraction = std::frexp(x, &exponent);  // x = fraction * 2^exponent, fraction in [0.5, 1)
    const std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    const int e = exponent - 64;  // x = m * 2^e, e in [-33, -1]
    // p = m * digits: five words.
    std::uint64_t p[5] = {};
    unsigned __int128 carry = 0;
    for (int i = 0; i < 4; ++i) {
        const unsigned __int128 t = static_cast<unsigned __int128>(m) * kTwoOverPiBits[i] + carry;
        p[i] = static_cast<std::uint64_t>(t);
        carry = t >> 64;
    }
    p[4] = static_cast<std::uint64_t>(carry);
    // x * 2/pi = p * 2^(e - 256): the point lies s bits above the lowest bit.
    const int s = 256 - e;  // 257 to 289
    auto bitsAt = [&p](int from) -> std::uint64_t {  // the 64 bits from bit `from` upwards
        const int word = from >> 6, shift = from & 63;
        std::uint64_t low = word < 5 ? p[word] : 0;
        std::uint64_t high = word + 1 < 5 ? p[word + 1] : 0;
        return shift == 0 ? low : (low >> shift) | (high << (64 - shift));
    };
    unsigned quadrant = static_cast<unsigned>(bitsAt(s) & 3u);
    // The fraction: three words below the point, highest first.
    std::uint64_t f[3] = {bitsAt(s - 64), bitsAt(s - 128), bitsAt(s - 192)};
    bool negative = false;
    if (f[0] >> 63) {
        // At least half a quadrant: take the next one and the negative rest.
        quadrant = (quadrant + 1) & 3u;
        negative = true;
        f[2] = ~f[2] + 1;
        f[1] = ~f[1] + (f[2] == 0 ? 1 : 0);
        f[0] = ~f[0] + (f[2] == 0 && f[1] == 0 ? 1 : 0);
    }
    // Normalise so that the highest word carries the leading digit.
    int scale = 0;
    while (f[0] == 0 && scale < 128) {
        f[0] = f[1];
        f[1] = f[2];
        f[2] = 0;
        scale += 64;
    }
    if (f[0] != 0) {
        const int lead = __builtin_clzll(f[0]);
        if (lead > 0) {
            f[0] = (f[0] << lead) | (f[1] >> (64 - lead));
            f[1] = (f[1] << lead) | (f[2] >> (64 - lead));
        }
        scale += lead;
    }
    const Extended fHi = std::ldexp(static_cast<Extended>(f[0]), -64 - scale);
    const Extended fLo = std::ldexp(static_cast<Extended>(f[1]), -128 - scale);
    // r = (fHi + fLo) * pi/2 as a sum of two.
    Extended p0, e0;
    ExactProduct(fHi, kPiOver2Hi, p0, e0);
    const Extended tail = e0 + (fHi * kPiOver2Lo + fLo * kPiOver2Hi);
    TReduced r;
    r.Hi = p0 + tail;
    r.Lo = tail - (r.Hi - p0);
    if (negative) {
        r.Hi = -r.Hi;
        r.Lo = -r.Lo;
    }
    r.Quadrant = quadrant;
    return r;
}

// x reduced by whole quarter turns; |x| < 2^63.
TReduced Reduce(Extended x) {
    const Extended a = std::fabs(x);
    TReduced r;
    if (a <= kPiOver4) {  // also keeps the sign of a zero
        r.Hi = x;
        return r;
    }
    if (a < 0x1p31L) {
        const Extended k = extended_detail::RoundToIntegral(a * kTwoOverPi);
        // Every product is exact and so is the first difference; the others
        // keep their rounding errors, so that r comes out to about 128 bits.
        const Extended t1 = a - k * kPiOver2Part1;
        Extended t2, e2, t3, e3;
        ExactSum(t1, -(k * kPiOver2Part2), t2, e2);
        ExactSum(t2, -(k * kPiOver2Part3), t3, e3);
        const Extended lo = (e2 + e3) - k * kPiOver2Part4;
        r.Hi = t3 + lo;
        r.Lo = lo - (r.Hi - t3);
        r.Quadrant = static_cast<unsigned>(static_cast<std::uint64_t>(extended_detail::StoreIntegral(k)) & 3u);
    } else {
        r = ReduceLarge(a);
    }
    if (x < 0) {
        r.Hi = -r.Hi;
        r.Lo = -r.Lo;
        r.Quadrant = (4u - r.Quadrant) & 3u;
    }
    return r;
}

// 1/n! for the terms of the series after the leading two, and the first
// two coefficients as sums of two extended values.
constexpr Extended kSinTerms[] = {
    1.0L / 120, -1.0L / 5040, 1.0L / 362880, -1.0L / 39916800, 1.0L / 6227020800,
    -1.0L / 1307674368000, 1.0L / 355687428096000, -1.0L / 121645100408832000, 1.0L / 51090942171709440000.0L,
};
constexpr Extended kCosTerms[] = {
    -1.0L / 720, 1.0L / 40320, -1.0L / 3628800, 1.0L / 479001600, -1.0L / 87178291200,
    1.0L / 20922789888000, -1.0L / 6402373705728000, 1.0L / 2432902008176640000, -1.0L / 1124000727777607680000.0L,
};
constexpr Extended kSixthHi = -0xAAAAAAAAAAAAAAABp-66L;   // -1/6 rounded
constexpr Extended kSixthLo = 0xAAAAAAAAAAAAAAABp-131L;   // -1/6 - kSixthHi
constexpr Extended kTwentyFourthHi = 0xAAAAAAAAAAAAAAABp-68L;
constexpr Extended kTwentyFourthLo = -0xAAAAAAAAAAAAAAABp-133L;

// sin(hi + lo) for |hi| <= pi/4 + a little, lo below half a unit of hi. The
// cubic term is formed from exact products, so the only rounding of weight
// is the last addition.
Extended SinKernel(Extended hi, Extended lo) {
    // Below 2^-32 the cubic term is under a quarter unit: sin x is x (and a
    // zero keeps its sign).
    if (lo == 0 && std::fabs(hi) < 0x1p-32L) return hi;
    Extended zh, zl;
    ExactProduct(hi, hi, zh, zl);
    Extended ch, cl;  // hi^3 = ch + cl + hi * zl
    ExactProduct(hi, zh, ch, cl);
    Extended th, tl;  // -hi^3 / 6
    ExactProduct(ch, kSixthHi, th, tl);
    tl += ch * kSixthLo + (cl + hi * zl) * kSixthHi;
    Extended s = kSinTerms[8];
    for (int i = 7; i >= 0; --i) s = s * zh + kSinTerms[i];
    const Extended rest = ch * zh * s;
    // lo enters through cos(hi), about 1 - z/2.
    const Extended small = tl + rest + lo * (1.0L - 0.5L * zh);
    Extended sum, error;
    ExactSum(hi, th, sum, error);
    return sum + (error + small);
}

// cos(hi + lo) likewise: 1 - z/2 and z^2/24 from exact products.
Extended CosKernel(Extended hi, Extended lo) {
    Extended zh, zl;
    ExactProduct(hi, hi, zh, zl);
    const Extended half = 0.5L * zh;  // exact
    Extended w, we;
    ExactSum<Extended>(1.0L, -half, w, we);
    Extended qh, ql;  // z^2 = qh + ql
    ExactProduct(zh, zh, qh, ql);
    Extended fh, fl;  // z^2 / 24
    ExactProduct(qh, kTwentyFourthHi, fh, fl);
    fl += qh * kTwentyFourthLo + (ql + 2.0L * zh * zl) * kTwentyFourthHi;
    Extended c = kCosTerms[8];
    for (int i = 7; i >= 0; --i) c = c * zh + kCosTerms[i];
    const Extended rest = qh * zh * c;
    const Extended small = we - 0.5L * zl + fl + rest - hi * lo;
    Extended sum, error;
    ExactSum(w, fh, sum, error);
    return sum + (error + small);
}

Extended SinOfReduced(const TReduced& r) {
    switch (r.Quadrant) {
    case 0: return SinKernel(r.Hi, r.Lo);
    case 1: return CosKernel(r.Hi, r.Lo);
    case 2: return -SinKernel(r.Hi, r.Lo);
    default: return -CosKernel(r.Hi, r.Lo);
    }
}

Extended CosOfReduced(const TReduced& r) {
    switch (r.Quadrant) {
    case 0: return CosKernel(r.Hi, r.Lo);
    case 1: return -SinKernel(r.Hi, r.Lo);
    case 2: return -CosKernel(r.Hi, r.Lo);
    default: return SinKernel(r.Hi, r.Lo);
    }
}

// sin and cos of r = hi + lo in double precision, for |hi| <= pi/4 and a
// little more and lo below a unit of hi: the Taylor series to the 17th and
// 18th powers, whose first terms left out are below 1e-19; with the roundings
// the results stay within about 2e-16 of their values.
void DoubleKernels(double hi, double lo, double& sine, double& cosine) {
    // The coefficients as constants: under -frounding-math a quotient of two
    // literals written in the expression is left to run time.
    constexpr double s3 = -1.0 / 6, s5 = 1.0 / 120, s7 = -1.0 / 5040, s9 = 1.0 / 362880, s11 = -1.0 / 39916800,
                     s13 = 1.0 / 6227020800, s15 = -1.0 / 1307674368000, s17 = 1.0 / 355687428096000;
    constexpr double c4 = 1.0 / 24, c6 = -1.0 / 720, c8 = 1.0 / 40320, c10 = -1.0 / 3628800, c12 = 1.0 / 479001600,
                     c14 = -1.0 / 87178291200, c16 = 1.0 / 20922789888000, c18 = -1.0 / 6402373705728000;
    const double z = hi * hi;
    const double sinTail = s3 + z * (s5 + z * (s7 + z * (s9 + z * (s11 + z * (s13 + z * (s15 + z * s17))))));
    const double cosTail = c4 + z * (c6 + z * (c8 + z * (c10 + z * (c12 + z * (c14 + z * (c16 + z * c18))))));
    const double half = 1.0 - 0.5 * z;
    sine = hi + (hi * z * sinTail + lo * half);
    cosine = half + (z * z * cosTail - hi * lo);
}

// x reduced by whole quarter turns as a sum hi + lo of two doubles, for
// |x| < 2^10 (the angles of the passes): x is split exactly into two doubles
// and pi/2 into two parts of 33 bits (k times each is exact) and a rest. The
// result is within 2^-105 of x - k pi/2.
struct TDoubleReduced {
    double Hi = 0, Lo = 0;
    unsigned Quadrant = 0;
};
constexpr double kDoublePiOver2Part1 = 0x1.921fb544p+0;
constexpr double kDoublePiOver2Part2 = 0x1.0b4611a6p-34;
constexpr double kDoublePiOver2Part3 = 0x1.3198a2e037073p-69;
constexpr double kDoubleTwoOverPi = 0x1.45f306dc9c883p-1;

[[gnu::always_inline]] inline TDoubleReduced ReduceModerate(Extended x) {
    const double xh = static_cast<double>(x);
    const double xl = static_cast<double>(x - static_cast<Extended>(xh));
    const int k = static_cast<int>(xh * kDoubleTwoOverPi + std::copysign(0.5, xh));
    const double kd = k;
    const double t = xh - kd * kDoublePiOver2Part1;  // exact: t and the product are that close
    double s, e;
    ExactSum(t, -(kd * kDoublePiOver2Part2), s, e);
    const double lo = e + xl - kd * kDoublePiOver2Part3;
    TDoubleReduced r;
    r.Hi = s + lo;
    r.Lo = lo - (r.Hi - s);
    r.Quadrant = static_cast<unsigned>(k) & 3u;
    return r;
}

// sin and cos of r = hi + lo for the singles of the double route: from the
// nearest step a = j/64 and short series in b = (hi - a) + lo, |b| <= 1/128
// and a little more (hi - a is exact): sin(a + b) = sin a + (sin a (cos b -
// 1) + cos a sin b), and so on. The series leave out less than 2^-60 of b,
// and the roundings keep the results within about 2^-50 of their size,
// far inside the margin of CertainSingle; the sines and cosines of the steps
// are the doubles nearest to them.
struct TStepSinCos {
    double Sine, Cosine;
};
constexpr int kSteps = 51;  // |j| <= 51: |hi| stays below 51/64 + 1/128
constexpr TStepSinCos kStepSinCos[2 * kSteps + 1] = {
    {-0x1.6e2b77c40bde1p-1, 0x1.65dc1fdeb8cbap-1},  // -51/64
    {-0x1.6888a4e134b2fp-1, 0x1.6b898fa9efb5dp-1},  // -50/64
    {-0x1.62cf49921ac79p-1, 0x1.712046fa77678p-1},  // -49/64
    {-0x1.5cffc16bf8f0dp-1, 0x1.769fec655211fp-1},  // -48/64
    {-0x1.571a6966d59b3p-1, 0x1.7c0827f09e54fp-1},  // -47/64
    {-0x1.511f9fd7b351cp-1, 0x1.8158a31916d5dp-1},  // -46/64
    {-0x1.4b0fc46aab761p-1, 0x1.869108d77a6c6p-1},  // -45/64
    {-0x1.44eb381cf386bp-1, 0x1.8bb105a5dc900p-1},  // -44/64
    {-0x1.3eb25d36cd53ap-1, 0x1.90b84784ddaf7p-1},  // -43/64
    {-0x1.386597456282bp-1, 0x1.95a67e00cb1fdp-1},  // -42/64
    {-0x1.32054b148bc4fp-1, 0x1.9a7b5a36a6514p-1},  // -41/64
    {-0x1.2b91dea88421ep-1, 0x1.9f368ed912f85p-1},  // -40/64
    {-0x1.250bb93788bbbp-1, 0x1.a3d7d0352bdcfp-1},  // -39/64
    {-0x1.1e7343236574cp-1, 0x1.a85ed4373e02dp-1},  // -38/64
    {-0x1.17c8e5f2eedb0p-1, 0x1.accb526f69de5p-1},  // -37/64
    {-0x1.110d0c4b69c3bp-1, 0x1.b11d04162a4c6p-1},  // -36/64
    {-0x1.0a4021e9e1001p-1, 0x1.b553a410c104ep-1},  // -35/64
    {-0x1.0362939c69955p-1, 0x1.b96eeef58840ep-1},  // -34/64
    {-0x1.f8e99e76abc97p-2, 0x1.bd6ea310294f5p-1},  // -33/64
    {-0x1.eaee8744b05f0p-2, 0x1.c1528065b7d50p-1},  // -32/64
    {-0x1.dcd4c15329c9ap-2, 0x1.c51a48b8b175ep-1},  // -31/64
    {-0x1.ce9d2e3d4a51fp-2, 0x1.c8c5bf8ce1a84p-1},  // -30/64
    {-0x1.c048b17b140a3p-2, 0x1.cc54aa2b2972ep-1},  // -29/64
    {-0x1.b1d8305321617p-2, 0x1.cfc6cfa52ad9fp-1},  // -28/64
    {-0x1.a34c91cc50ccap-2, 0x1.d31bf8d8d7c06p-1},  // -27/64
    {-0x1.94a6be9f546c5p-2, 0x1.d653f073e4040p-1},  // -26/64
    {-0x1.85e7a12826949p-2, 0x1.d96e82f71a9dcp-1},  // -25/64
    {-0x1.7710255764214p-2, 0x1.dc6b7eb995912p-1},  // -24/64
    {-0x1.682138a38d7f7p-2, 0x1.df4ab3ebd875ep-1},  // -23/64
    {-0x1.591bc9fa2f597p-2, 0x1.e20bf49acd6c1p-1},  // -22/64
    {-0x1.4a00c9b0f3d20p-2, 0x1.e4af14b2a449cp-1},  // -21/64
    {-0x1.3ad129769d3d8p-2, 0x1.e733ea0193d40p-1},  // -20/64
    {-0x1.2b8ddc43eb49fp-2, 0x1.e99a4c3a7cd83p-1},  // -19/64
    {-0x1.1c37d64c6b876p-2, 0x1.ebe214f76efa8p-1},  // -18/64
    {-0x1.0cd00cef36436p-2, 0x1.ee0b1fbc0f11cp-1},  // -17/64
    {-0x1.faaeed4f31577p-3, 0x1.f01549f7deea1p-1},  // -16/64
    {-0x1.db9e15fb5a5d0p-3, 0x1.f20073086649fp-1},  // -15/64
    {-0x1.bc6f84edc6199p-3, 0x1.f3cc7c3b3d16ep-1},  // -14/64
    {-0x1.9d252d0cec312p-3, 0x1.f57948cff6797p-1},  // -13/64
    {-0x1.7dc102fbaf2b5p-3, 0x1.f706bdf9ece1cp-1},  // -12/64
    {-0x1.5e44fcfa126f3p-3, 0x1.f874c2e1eecf6p-1},  // -11/64
    {-0x1.3eb312c5d66cbp-3, 0x1.f9c340a7cc428p-1},  // -10/64
    {-0x1.1f0d3d7afceafp-3, 0x1.faf22263c4bd3p-1},  // -9/64
    {-0x1.feaaeee86ee36p-4, 0x1.fc015527d5bd3p-1},  // -8/64
    {-0x1.bf1b78568391dp-4, 0x1.fcf0c800e99b1p-1},  // -7/64
    {-0x1.7f701032550e4p-4, 0x1.fdc06bf7e6b9bp-1},  // -6/64
    {-0x1.3facb12d1755bp-4, 0x1.fe7034129ef6fp-1},  // -5/64
    {-0x1.ffaaaeeed4edbp-5, 0x1.ff0015549f4d3p-1},  // -4/64
    {-0x1.7fdc01032fba9p-5, 0x1.ff7006bfdf99fp-1},  // -3/64
    {-0x1.ffeaaaeeee86fp-6, 0x1.ffc00155527d3p-1},  // -2/64
    {-0x1.fffaaaaeeeed5p-7, 0x1.fff000155549fp-1},  // -1/64
    {0x0.0p+0, 0x1.0000000000000p+0},  // 0/64
    {0x1.fffaaaaeeeed5p-7, 0x1.fff000155549fp-1},  // 1/64
    {0x1.ffeaaaeeee86fp-6, 0x1.ffc00155527d3p-1},  // 2/64
    {0x1.7fdc01032fba9p-5, 0x1.ff7006bfdf99fp-1},  // 3/64
    {0x1.ffaaaeeed4edbp-5, 0x1.ff0015549f4d3p-1},  // 4/64
    {0x1.3facb12d1755bp-4, 0x1.fe7034129ef6fp-1},  // 5/64
    {0x1.7f701032550e4p-4, 0x1.fdc06bf7e6b9bp-1},  // 6/64
    {0x1.bf1b78568391dp-4, 0x1.fcf0c800e99b1p-1},  // 7/64
    {0x1.feaaeee86ee36p-4, 0x1.fc015527d5bd3p-1},  // 8/64
    {0x1.1f0d3d7afceafp-3, 0x1.faf22263c4bd3p-1},  // 9/64
    {0x1.3eb312c5d66cbp-3, 0x1.f9c340a7cc428p-1},  // 10/64
    {0x1.5e44fcfa126f3p-3, 0x1.f874c2e1eecf6p-1},  // 11/64
    {0x1.7dc102fbaf2b5p-3, 0x1.f706bdf9ece1cp-1},  // 12/64
    {0x1.9d252d0cec312p-3, 0x1.f57948cff6797p-1},  // 13/64
    {0x1.bc6f84edc6199p-3, 0x1.f3cc7c3b3d16ep-1},  // 14/64
    {0x1.db9e15fb5a5d0p-3, 0x1.f20073086649fp-1},  // 15/64
    {0x1.faaeed4f31577p-3, 0x1.f01549f7deea1p-1},  // 16/64
    {0x1.0cd00cef36436p-2, 0x1.ee0b1fbc0f11cp-1},  // 17/64
    {0x1.1c37d64c6b876p-2, 0x1.ebe214f76efa8p-1},  // 18/64
    {0x1.2b8ddc43eb49fp-2, 0x1.e99a4c3a7cd83p-1},  // 19/64
    {0x1.3ad129769d3d8p-2, 0x1.e733ea0193d40p-1},  // 20/64
    {0x1.4a00c9b0f3d20p-2, 0x1.e4af14b2a449cp-1},  // 21/64
    {0x1.591bc9fa2f597p-2, 0x1.e20bf49acd6c1p-1},  // 22/64
    {0x1.682138a38d7f7p-2, 0x1.df4ab3ebd875ep-1},  // 23/64
    {0x1.7710255764214p-2, 0x1.dc6b7eb995912p-1},  // 24/64
    {0x1.85e7a12826949p-2, 0x1.d96e82f71a9dcp-1},  // 25/64
    {0x1.94a6be9f546c5p-2, 0x1.d653f073e4040p-1},  // 26/64
    {0x1.a34c91cc50ccap-2, 0x1.d31bf8d8d7c06p-1},  // 27/64
    {0x1.b1d8305321617p-2, 0x1.cfc6cfa52ad9fp-1},  // 28/64
    {0x1.c048b17b140a3p-2, 0x1.cc54aa2b2972ep-1},  // 29/64
    {0x1.ce9d2e3d4a51fp-2, 0x1.c8c5bf8ce1a84p-1},  // 30/64
    {0x1.dcd4c15329c9ap-2, 0x1.c51a48b8b175ep-1},  // 31/64
    {0x1.eaee8744b05f0p-2, 0x1.c1528065b7d50p-1},  // 32/64
    {0x1.f8e99e76abc97p-2, 0x1.bd6ea310294f5p-1},  // 33/64
    {0x1.0362939c69955p-1, 0x1.b96eeef58840ep-1},  // 34/64
    {0x1.0a4021e9e1001p-1, 0x1.b553a410c104ep-1},  // 35/64
    {0x1.110d0c4b69c3bp-1, 0x1.b11d04162a4c6p-1},  // 36/64
    {0x1.17c8e5f2eedb0p-1, 0x1.accb526f69de5p-1},  // 37/64
    {0x1.1e7343236574cp-1, 0x1.a85ed4373e02dp-1},  // 38/64
    {0x1.250bb93788bbbp-1, 0x1.a3d7d0352bdcfp-1},  // 39/64
    {0x1.2b91dea88421ep-1, 0x1.9f368ed912f85p-1},  // 40/64
    {0x1.32054b148bc4fp-1, 0x1.9a7b5a36a6514p-1},  // 41/64
    {0x1.386597456282bp-1, 0x1.95a67e00cb1fdp-1},  // 42/64
    {0x1.3eb25d36cd53ap-1, 0x1.90b84784ddaf7p-1},  // 43/64
    {0x1.44eb381cf386bp-1, 0x1.8bb105a5dc900p-1},  // 44/64
    {0x1.4b0fc46aab761p-1, 0x1.869108d77a6c6p-1},  // 45/64
    {0x1.511f9fd7b351cp-1, 0x1.8158a31916d5dp-1},  // 46/64
    {0x1.571a6966d59b3p-1, 0x1.7c0827f09e54fp-1},  // 47/64
    {0x1.5cffc16bf8f0dp-1, 0x1.769fec655211fp-1},  // 48/64
    {0x1.62cf49921ac79p-1, 0x1.712046fa77678p-1},  // 49/64
    {0x1.6888a4e134b2fp-1, 0x1.6b898fa9efb5dp-1},  // 50/64
    {0x1.6e2b77c40bde1p-1, 0x1.65dc1fdeb8cbap-1},  // 51/64
};

[[gnu::always_inline]] inline void TabledKernels(double hi, double lo, double& sine, double& cosine) {
    // hi * 64 rounded to the nearest whole number by the added 1.5 * 2^52.
    constexpr double kRound = 0x1.8p52;
    const double rounded = hi * 64.0 + kRound;
    const std::int64_t j = std::bit_cast<std::int64_t>(rounded) - std::bit_cast<std::int64_t>(kRound);
    const double step = (rounded - kRound) * 0x1p-6;
    const double b = (hi - step) + lo;
    const double z = b * b;
    constexpr double s3 = -1.0 / 6, s5 = 1.0 / 120, s7 = 1.0 / 5040, c4 = 1.0 / 24, c6 = 1.0 / 720;  // see DoubleKernels
    const double sinB = b + b * z * (s3 + z * (s5 - z * s7));
    const double cosBLessOne = z * (-0.5 + z * (c4 - z * c6));
    const TStepSinCos& at = kStepSinCos[j + kSteps];
    sine = at.Sine + (at.Sine * cosBLessOne + at.Cosine * sinB);
    cosine = at.Cosine + (at.Cosine * cosBLessOne - at.Sine * sinB);
}

// x reduced by whole quarter turns as hi + lo, |x| < 2^31.
[[gnu::always_inline]] inline TDoubleReduced ReduceSmall(Extended x) {
    if (std::fabs(x) < 0x1p10L) return ReduceModerate(x);
    const TReduced r = Reduce(x);
    TDoubleReduced d;
    d.Hi = static_cast<double>(r.Hi);
    d.Lo = static_cast<double>(r.Hi - static_cast<Extended>(d.Hi)) + static_cast<double>(r.Lo);
    d.Quadrant = r.Quadrant;
    return d;
}

// sin and cos of x from those of its rest in the quadrant. Odd quadrants
// swap the two, and the signs follow the quadrant: done on the bits without
// branches, as arbitrary angles would mispredict them.
[[gnu::always_inline]] inline void OfQuadrant(unsigned quadrant, double s, double c, double& sine, double& cosine) {
    const std::uint64_t swap = 0 - static_cast<std::uint64_t>(quadrant & 1u);
    const std::uint64_t sineBits = std::bit_cast<std::uint64_t>(s), cosineBits = std::bit_cast<std::uint64_t>(c);
    const std::uint64_t sineSign = static_cast<std::uint64_t>((quadrant >> 1) & 1u) << 63;
    const std::uint64_t cosineSign = static_cast<std::uint64_t>(((quadrant + 1) >> 1) & 1u) << 63;
    sine = std::bit_cast<double>(((sineBits & ~swap) | (cosineBits & swap)) ^ sineSign);
    cosine = std::bit_cast<double>(((cosineBits & ~swap) | (sineBits & swap)) ^ cosineSign);
}

// sin and cos of x, |x| < 2^31, in double precision: by the long series for
// the double results (their last bits are what the mechanisms use), by the
// table for the singles.
void DoubleSinCosOfSmall(Extended x, double& sine, double& cosine) {
    const TDoubleReduced r = ReduceSmall(x);
    double s, c;
    DoubleKernels(r.Hi, r.Lo, s, c);
    OfQuadrant(r.Quadrant, s, c, sine, cosine);
}

[[gnu::always_inline]] inline void TabledSinCosOfSmall(Extended x, double& sine, double& cosine) {
    const TDoubleReduced r = ReduceSmall(x);
    double s, c;
    TabledKernels(r.Hi, r.Lo, s, c);
    OfQuadrant(r.Quadrant, s, c, sine, cosine);
}

// Not-a-number and infinite arguments: the invalid result of the
// instruction itself (a quiet NaN, the invalid flag raised for infinity).
bool IsSpecial(Extended x) { return !std::isfinite(x); }

}  // namespace

Extended Sin(Extended x) {
    if (IsSpecial(x)) return x - x;
    if (std::fabs(x) >= kTwo63) return 0.0L;
    return SinOfReduced(Reduce(x));
}

Extended Cos(Extended x) {
    if (IsSpecial(x)) return x - x;
    if (std::fabs(x) >= kTwo63) return 0.0L;
    return CosOfReduced(Reduce(x));
}

void SinCos(Extended x, Extended& sine, Extended& cosine) {
    if (IsSpecial(x)) {
        sine = cosine = x - x;
        return;
    }
    if (std::fabs(x) >= kTwo63) {
        sine = 0.0L;
        cosine = 0.0L;
        return;
    }
    const TReduced r = Reduce(x);
    sine = SinOfReduced(r);
    cosine = CosOfReduced(r);
}

void SinCosToSingle(Extended x, float& sine, float& cosine, bool doubleRoute) {
    if (doubleRoute && std::fabs(x) < 0x1p31L) {
        double s, c;
        TabledSinCosOfSmall(x, s, c);
        // Both are within 2^-45 of their size (and 2^-100, for the
        // reduction of arguments near multiples of pi/2) of the true values,
        // and so is the extended result (within a unit of its last place):
        // where no rounding boundary of the singles lies that near, it
        // rounds the same.
        if (extended_detail::CertainSingle(s, sine) && extended_detail::CertainSingle(c, cosine)) return;
    }
    Extended s, c;
    SinCos(x, s, c);
    sine = RoundToSingle(s);
    cosine = RoundToSingle(c);
}

void SinCosDouble(Extended x, double& sine, double& cosine) {
    if (std::fabs(x) < 0x1p31L) {
        DoubleSinCosOfSmall(x, sine, cosine);
        return;
    }
    Extended s, c;
    SinCos(x, s, c);
    sine = static_cast<double>(s);
    cosine = static_cast<double>(c);
}

Extended ArcTan2(Extended y, Extended x) {
    Extended result;
    asm("fpatan" : "=t"(result) : "0"(x), "u"(y) : "st(1)");
    return result;
}

}  // namespace pelvaro
