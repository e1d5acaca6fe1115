// Directional operations against the values the conversion relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geometry/directional_operations.h"
#include "platform/errors.h"
#include "platform/extended.h"
#include "platform/messages.h"
#include "support/float_match.h"

namespace pelvaro {
namespace {

using testing::Bits;
using testing::MatchesDecimal;

// Every test first calls InitFloatingPoint, so the tests that expect EOverflow or EInvalidOp all
// begin from that setup.
class DirectionalTest : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
};

constexpr float kTiny = -4.3711388e-8f;  // bit pattern B33BBD2E

TEST_F(DirectionalTest, AzPlToVecKeepsTheResiduesOfRightAngles) {
    // Pinning kTiny's bit pattern makes the table below compare exact patterns, not a decimal
    // reading of them.
    ASSERT_EQ(Bits(kTiny), 0xB33BBD2Eu);
    const struct {
        float az, pl;
        TVec3 expected;
    } cases[] = {
        {90, 0, {1, 0, kTiny}},
        {0, 0, {kTiny, 1, kTiny}},
        {180, 0, {kTiny, -1, kTiny}},
        {90, -90, {0, 0, 1}},
        {0, 90, {3.8213714e-15f, -8.7422777e-8f, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.az << ", " << c.pl);
        // Comparing bits rather than values keeps the tiny residues and the sign of zero in the
        // check, since -0.0f == 0.0f would pass.
        const TVec3 v = AzPlToVec(MakePair(c.az, c.pl));
        EXPECT_EQ(Bits(v.x), Bits(c.expected.x));
        EXPECT_EQ(Bits(v.y), Bits(c.expected.y));
        EXPECT_EQ(Bits(v.z), Bits(c.expected.z));
    }
}

// Angles are compared as decimal texts. The azimuth is left unnormalised: {-1, 0, 0} gives -90,
// not 270. {3, 4, 0} gives atan(3/4) = 36.869896 degrees.
TEST_F(DirectionalTest, VecToAzPlGivesUnnormalisedAzimuths) {
    const struct {
        TVec3 v;
        const char* az;
        const char* pl;
    } cases[] = {
        {{1, 0, 0}, "90", "0"},         {{0, 1, 0}, "0", "0"},       {{0, -1, 0}, "180", "0"},
        {{-1, 0, 0}, "-90", "0"},       {{0, 0, -1}, "90", "90"},    {{0, 0, 1}, "90", "-90"},
        {{3, 4, 0}, "36.869896", "0"},  {{1, 1, -1}, "45", "35.264389"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.v.x << ", " << c.v.y << ", " << c.v.z);
        const TAnglePair p = VecToAzPl(c.v);
        EXPECT_TRUE(MatchesDecimal(p.first, c.az));
        EXPECT_TRUE(MatchesDecimal(p.second, c.pl));
    }
    // The readings are tied by azimuth = 90 - longitude, plunge = polar - 90.
    const TAnglePair polar = VecToPolar({3, 4, 0});
    // Converting polar to azimuth-plunge and back must give bit-equal floats, not merely close
    // ones.
    const TAnglePair back = PolarToAzPl(polar);
    EXPECT_EQ(AzPlToPolar(back), polar);
}

// Polar {0, 0} read through azimuth = 90 - longitude and plunge = polar - 90 gives {90, -90}, the
// azimuth-plunge result. Each zero-vector call adds one "Zero divide" message, so there are two
// after both calls.
TEST_F(DirectionalTest, ZeroVectorShowsZeroDivideOnceAndGoesOn) {
    std::vector<std::string> messages;
    const TMessageHandlerScope recorder([&](std::string_view t) { messages.emplace_back(t); });
    const TAnglePair polar = VecToPolar({0, 0, 0});
    EXPECT_EQ(polar, (TAnglePair{0, 0}));
    ASSERT_EQ(messages, std::vector<std::string>{"Zero divide"});
    const TAnglePair azPl = VecToAzPl({0, 0, 0});
    EXPECT_EQ(azPl, (TAnglePair{90, -90}));
    EXPECT_EQ(messages.size(), 2u);
}

// The table shows -1 becoming 359, yet -721 becoming -1 rather than 359. 719.9999f is stored as
// 719.999878, so the result is 359.999878.
TEST_F(DirectionalTest, RealModBringsAnglesIntoRange) {
    const struct {
        float a;
        const char* result;
    } cases[] = {
        {-1, "359"}, {-0.5f, "359.5"}, {360, "0"}, {1080, "0"}, {-720, "0"}, {-721, "-1"}, {719.9999f, "359.999878"},
        {0, "0"},    {359, "359"},
    };
    for (const auto& c : cases) EXPECT_TRUE(MatchesDecimal(RealMod(c.a, 360), c.result)) << c.a;
    EXPECT_EQ(Bits(RealMod(719.9999f, 360)), Bits(359.999878f));
}

// 3e21 still reduces and 4e21 does not, so the limit of the truncation range lies between these
// two values.
TEST_F(DirectionalTest, RealModOutsideTheTruncationRangeIsAnInvalidOperation) {
    EXPECT_THROW(RealMod(4e21f, 360), EInvalidOp);
    EXPECT_THROW(RealMod(-4e21f, 360), EInvalidOp);
    EXPECT_NO_THROW(RealMod(3e21f, 360));
}

// A zero divisor makes the quotient infinite (or not a number), which the
// truncation refuses: the invalid-operation error, and the flag of the
// division stays behind for no later operation.
TEST_F(DirectionalTest, RealModByZeroIsAnInvalidOperationThatLeavesNoFlagRaised) {
    // After each throw, the loop checks that no flag is left and that ordinary operations still
    // give their plain results, such as RealMod(-1, 360) = 359.
    for (const float a : {5.0f, -3.0f, 0.0f}) {
        SCOPED_TRACE(a);
        EXPECT_THROW(RealMod(a, 0.0f), EInvalidOp);
        EXPECT_FALSE(FloatingPointErrorRaised(a));
        EXPECT_NO_THROW(DotProduct({1, 2, 3}, {4, 5, 6}));
        EXPECT_EQ(RealMod(-1, 360), 359.0f);
    }
}

TEST_F(DirectionalTest, ArithmeticErrorsEndTheOperation) {
    // 1e20 * 1e20 = 1e40 exceeds the largest float, about 3.4e38. In VecToPolar, each square
    // (3e19)^2 = 9e38 overflows in the same way.
    EXPECT_THROW(DotProduct({1e20f, 0, 0}, {1e20f, 0, 0}), EOverflow);
    EXPECT_THROW(VecToPolar({3e19f, 3e19f, 0}), EOverflow);
    const float inf = std::numeric_limits<float>::infinity();
    // The first row adds x and y, so inf + -inf makes a NaN, which is reported as an invalid
    // operation.
    const TMatrix3 sum{{1, 1, 0, 0, 0, 0, 0, 0, 0}};
    EXPECT_THROW(MulMatVec(sum, {inf, -inf, 0}), EInvalidOp);
    // Nothing stays raised for the next operation.
    EXPECT_NO_THROW(MulMatVec(sum, {1, 2, 3}));
}

TEST_F(DirectionalTest, EulerMatrixElements) {
    const TMatrix3 identity = EulerMatrix(0, 0, 0);
    // Off-diagonal zeros may be negative zeros.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(identity[i], i % 4 == 0 ? 1.0f : 0.0f) << i;

    const TMatrix3 tilt = EulerMatrix(90, 0, 0);
    // Cosine of 90 degrees is computed in long double and then rounded to float, which leaves a
    // small negative residue instead of zero.
    const float cos90 = Single(Cos(Rad(90.0L)));
    EXPECT_LT(cos90, 0.0f);
    EXPECT_GT(cos90, -1e-19f);
    const float expected[9] = {1, 0, 0, 0, cos90, -1, 0, 1, cos90};
    for (int i = 0; i < 9; ++i) {
        // Zero entries are compared by value so that either sign of zero passes, while the others
        // must match bit for bit.
        if (expected[i] == 0.0f)
            EXPECT_EQ(tilt[i], 0.0f) << i;
        else
            EXPECT_EQ(Bits(tilt[i]), Bits(expected[i])) << i;
    }

    const TMatrix3 general = EulerMatrix(30, 60, 45);
    const char* values[9] = {"-0.176776677", "-0.883883417", "0.433012694", "0.918558598", "-0.306186199",
                             "-0.25",        "0.353553385",  "0.353553385", "0.866025388"};
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(MatchesDecimal(general[i], values[i])) << i;
}

TEST_F(DirectionalTest, MatrixVectorAndVectorOperations) {
    const TMatrix3 m{{1, 2, 3, 4, 5, 6, 7, 8, 9}};
    // Row by row: 1 - 3 = -2, 4 - 6 = -2, 7 - 9 = -2. The dot product is 4 - 10 + 18 = 12.
    EXPECT_EQ(MulMatVec(m, {1, 0, -1}), (TVec3{-2, -2, -2}));
    EXPECT_EQ(DotProduct({1, 2, 3}, {4, -5, 6}), 12.0f);
    const TVec3 n = NegateVec({0, 1, -2});
    // signbit is needed because -0.0f == 0.0f, so the equality on the next line cannot see the
    // sign of x.
    EXPECT_TRUE(std::signbit(n.x));
    EXPECT_EQ(n, (TVec3{-0.0f, -1, 2}));
}

}  // namespace
}  // namespace pelvaro
