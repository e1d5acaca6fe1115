// Sine, cosine and arc tangent of our platform layer against quad precision:
// within 0.55 units in the last place of extended precision over arguments of
// the kinds the passes meet, from tiny to just below 2^63 radians, with the
// zero above; SinCos the same as both; the arc tangent's quadrants and zeros.
#include <quadmath.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/extended.h"

namespace pelvaro {
namespace {

// |value - reference| in units of the last place of the reference's binade.
long double UlpError(Extended value, __float128 reference) {
    int exponent = 0;
    std::frexp(static_cast<Extended>(reference), &exponent);
    const __float128 unit = ldexpq(static_cast<__float128>(1), exponent - 64);
    return static_cast<long double>(fabsq((static_cast<__float128>(value) - reference) / unit));
}

TEST(Trigonometry, SineAndCosineAreFaithfulAndAlmostAlwaysCorrectlyRounded) {
    InitFloatingPoint();
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    long long values = 0, misrounded = 0;
    long double worst = 0;
    auto check = [&](Extended x) {
        if (std::fabs(x) >= 0x1p63L) return;
        Extended s = 0, c = 0;
        SinCos(x, s, c);
        ASSERT_EQ(s, Sin(x));
        ASSERT_EQ(c, Cos(x));
        const __float128 rs = sinq(static_cast<__float128>(x)), rc = cosq(static_cast<__float128>(x));
        worst = std::max({worst, UlpError(s, rs), UlpError(c, rc)});
        misrounded += (s != static_cast<Extended>(rs)) + (c != static_cast<Extended>(rc));
        values += 2;
    };
    for (int i = 0; i < 20000; ++i) {
        check(Rad(static_cast<float>(unit(random) * 360)));
        check(Rad(static_cast<float>((unit(random) - 0.5) * 1e7)));
        check(Rad(static_cast<float>(std::ldexp(unit(random) - 0.5, static_cast<int>(unit(random) * 70)))));
        check(std::ldexp(static_cast<Extended>(unit(random)), static_cast<int>(unit(random) * 64) - 1));
        check(Rad(static_cast<float>(i % 1441 - 720)));  // whole degrees: the residues near right angles
    }
    EXPECT_LT(worst, 0.55L);
    EXPECT_LT(misrounded, values / 100);
}

TEST(Trigonometry, EdgesOfTheRange) {
    InitFloatingPoint();
    EXPECT_EQ(Sin(0x1p63L), 0.0L);
    EXPECT_EQ(Cos(-0x1p63L), 0.0L);
    const Extended below = std::nextafter(0x1p63L, 0.0L);
    EXPECT_LT(UlpError(Sin(below), sinq(static_cast<__float128>(below))), 0.55L);
    EXPECT_TRUE(std::signbit(Sin(-0.0L)));
    EXPECT_EQ(Cos(0.0L), 1.0L);
    EXPECT_EQ(Sin(1e-30L), 1e-30L);
    EXPECT_TRUE(std::isnan(Sin(NAN)));
}

TEST(Trigonometry, ArcTangentQuadrantsAndZeros) {
    InitFloatingPoint();
    const Extended pi = 0xC90FDAA22168C235p-62L;
    EXPECT_EQ(ArcTan2(0.0L, 0.0L), 0.0L);
    EXPECT_EQ(ArcTan2(0.0L, -1.0L), pi);
    EXPECT_EQ(ArcTan2(-0.0L, -1.0L), -pi);
    EXPECT_TRUE(std::signbit(ArcTan2(-0.0L, 1.0L)));
    EXPECT_EQ(ArcTan2(1.0L, 0.0L), pi / 2);
    EXPECT_EQ(ArcTan2(-1.0L, 0.0L), -pi / 2);
    EXPECT_LT(UlpError(ArcTan2(3.0L, 4.0L), atan2q(3, 4)), 1.0L);
    EXPECT_LT(UlpError(ArcTan2(-1.0L, -1.0L), atan2q(-1, -1)), 1.0L);
}

}  // namespace
}  // namespace pelvaro
