// The auxiliary plane, the axes and the regime: a table of mechanisms whose
// results were worked out by hand or by an independent route (the moment
// tensor's eigenvectors), the rules for the cases with two descriptions, and
// the vector identities over many random mechanisms.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "faultdata/fault_data.h"
#include "geometry/directional_operations.h"
#include "mechanism/mechanism.h"
#include "platform/extended.h"
#include "platform/messages.h"

namespace pelvaro {
namespace {

using TVec = std::array<double, 3>;  // north, east, down

double Rad(double degrees) { return degrees * M_PI / 180.0; }
double Dot(const TVec& a, const TVec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
TVec Cross(const TVec& a, const TVec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
TVec Scaled(const TVec& a, double k) { return {a[0] * k, a[1] * k, a[2] * k}; }
double Distance(const TVec& a, const TVec& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Normal (upwards into the hanging wall) and slip of the hanging wall.
void NormalAndSlip(double s, double d, double r, TVec& n, TVec& u) {
    s = Rad(s), d = Rad(d), r = Rad(r);
    n = {-std::sin(d) * std::sin(s), std::sin(d) * std::cos(s), -std::cos(d)};
    u = {std::cos(r) * std::cos(s) + std::cos(d) * std::sin(r) * std::sin(s),
         std::cos(r) * std::sin(s) - std::cos(d) * std::sin(r) * std::cos(s), -std::sin(r) * std::sin(d)};
}

TVec AxisVector(const TAxis& a) {
    const double t = Rad(a.Trend), p = Rad(a.Plunge);
    return {std::cos(p) * std::cos(t), std::cos(p) * std::sin(t), std::sin(p)};
}

// The angle between two lines, in degrees.
double LineAngle(const TVec& a, const TVec& b) {
    const double c = std::fabs(Dot(a, b)) / std::sqrt(Dot(a, a) * Dot(b, b));
    return std::acos(std::min(1.0, c)) * 180.0 / M_PI;
}

// Difference of two angles modulo 360.
double AngleDifference(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return std::fabs(d);
}

class MechanismTest : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
};

struct TCase {
    float strike, dip, rake;
    TPlaneAngles aux;
    TAxis p, t, b;
    TRegime regime;
};

// Pure strike-slip, thrust and normal faults and the horizontal and vertical
// cases by hand; the oblique rows also from the eigenvectors of the moment
// tensor n u' + u n' (T of the largest eigenvalue, P of the smallest).
const TCase kCases[] = {
    {0, 90, 0, {90, 90, 180}, {135, 0}, {45, 0}, {0, 90}, TRegime::SS},
    {0, 90, 180, {90, 90, 0}, {45, 0}, {135, 0}, {0, 90}, TRegime::SS},
    {0, 45, 90, {180, 45, 90}, {90, 0}, {0, 90}, {0, 0}, TRegime::TF},
    {0, 45, -90, {180, 45, -90}, {0, 90}, {90, 0}, {0, 0}, TRegime::NF},
    {360, 45, 90, {180, 45, 90}, {90, 0}, {0, 90}, {0, 0}, TRegime::TF},
    {0, 60, -90, {180, 30, -90}, {270, 75}, {90, 15}, {0, 0}, TRegime::NF},
    {0, 30, 45, {229.1066f, 69.2952f, 112.2077f}, {302.4431f, 21.2460f}, {170.9701f, 59.5840f},
     {40.8934f, 20.7048f}, TRegime::TF},
    {164, 90, -32, {254, 58, 180}, {114.2995f, 22.0064f}, {213.7005f, 22.0064f}, {344, 58}, TRegime::U},
    {30, 60, 120, {160.8934f, 41.4096f, 49.1066f}, {98.9483f, 10.1821f}, {349.1066f, 62.1144f},
     {193.8979f, 25.6589f}, TRegime::TF},
    {350, 10, -30, {109.6217f, 85.0191f, -98.6822f}, {10.2070f, 49.2670f}, {207.5635f, 39.4178f},
     {110.3813f, 8.6492f}, TRegime::U},
    {210, 75, -10, {302.6130f, 80.3441f, -164.7793f}, {166.9181f, 17.5547f}, {75.7482f, 3.6929f},
     {334.2656f, 72.0361f}, TRegime::SS},
    {300, 89, 60, {208.2686f, 30.0151f, 178.0006f}, {56.2262f, 36.8655f}, {183.0807f, 38.6543f},
     {300.5773f, 29.9950f}, TRegime::U},
    // Strike-slip on a dipping plane: the auxiliary plane is vertical.
    {0, 45, 0, {90, 90, -135}, {324.7356f, 30}, {215.2644f, 30}, {90, 45}, TRegime::U},
    // Horizontal given plane: vertical auxiliary plane with dip slip.
    {0, 0, 30, {60, 90, -90}, {330, 45}, {150, 45}, {60, 0}, TRegime::U},
    {0, 0, 0, {90, 90, -90}, {0, 45}, {180, 45}, {90, 0}, TRegime::U},
    // Vertical given plane with dip slip: horizontal auxiliary plane.
    {0, 90, 90, {180, 0, 90}, {90, 45}, {270, 45}, {0, 0}, TRegime::U},
    {0, 90, -90, {0, 0, 90}, {270, 45}, {90, 45}, {0, 0}, TRegime::U},
};

TEST_F(MechanismTest, TableOfMechanisms) {
    for (const TCase& c : kCases) {
        SCOPED_TRACE(std::to_string(c.strike) + "/" + std::to_string(c.dip) + "/" + std::to_string(c.rake));
        const TMechanism m = MechanismOf(c.strike, c.dip, c.rake);
        EXPECT_NEAR(m.Auxiliary.Strike, c.aux.Strike, 1e-4);
        EXPECT_NEAR(m.Auxiliary.Dip, c.aux.Dip, 1e-4);
        EXPECT_NEAR(m.Auxiliary.Rake, c.aux.Rake, 1e-4);
        for (const auto& [got, want] : {std::pair{m.P, c.p}, {m.T, c.t}, {m.B, c.b}}) {
            EXPECT_NEAR(got.Trend, want.Trend, 1e-4);
            EXPECT_NEAR(got.Plunge, want.Plunge, 1e-4);
        }
        EXPECT_STREQ(RegimeText(m.Regime), RegimeText(c.regime));
        EXPECT_EQ(AuxiliaryPlane(c.strike, c.dip, c.rake), m.Auxiliary);
    }
}

// The results that the rules fix exactly: multiples of 90 give exact zeros,
// a vertical auxiliary plane has its strike in [0, 180), the rake -180 is
// 180, a horizontal axis has its trend in [0, 180), a vertical one 0.
TEST_F(MechanismTest, DegenerateCasesComeOutExactly) {
    const struct {
        float strike, dip, rake;
        TPlaneAngles aux;
    } exact[] = {
        {0, 90, 0, {90, 90, 180}},    {0, 90, 180, {90, 90, 0}},   {0, 90, -180, {90, 90, 0}},
        {30, 90, 0, {120, 90, 180}},  {200, 90, 0, {110, 90, 180}}, {270, 45, 0, {0, 90, -135}},
        {180, 45, 0, {90, 90, 135}},  {0, 45, 90, {180, 45, 90}},  {0, 45, -90, {180, 45, -90}},
        {0, 90, 90, {180, 0, 90}},    {30, 90, 90, {210, 0, 90}},  {0, 90, -90, {0, 0, 90}},
        {0, 0, 90, {0, 90, -90}},      {45, 0, 30, {105, 90, -90}}, {164, 90, -32, {254, 58, 180}},
    };
    for (const auto& c : exact) {
        SCOPED_TRACE(std::to_string(c.strike) + "/" + std::to_string(c.dip) + "/" + std::to_string(c.rake));
        EXPECT_EQ(AuxiliaryPlane(c.strike, c.dip, c.rake), c.aux);
    }
    TAxis p, t, b;
    MechanismAxes(0, 45, 90, p, t, b);
    EXPECT_EQ(p, (TAxis{90, 0}));
    EXPECT_EQ(t, (TAxis{0, 90}));
    EXPECT_EQ(b, (TAxis{0, 0}));  // along the strike, 180 by the other end
    MechanismAxes(0, 90, 0, p, t, b);
    EXPECT_EQ(p, (TAxis{135, 0}));
    EXPECT_EQ(t, (TAxis{45, 0}));
    EXPECT_EQ(b, (TAxis{0, 90}));
}

// A strike of 360 is a strike of 0, and so are 720 and -360; a rake of -180
// is a rake of 180; any angle is taken modulo 360 exactly.
TEST_F(MechanismTest, AnglesThatDifferByWholeTurnsGiveTheSameMechanism) {
    auto same = [](const TMechanism& a, const TMechanism& b) {
        return a.Auxiliary == b.Auxiliary && a.P == b.P && a.T == b.T && a.B == b.B && a.Regime == b.Regime;
    };
    for (float dip : {0.0f, 30.0f, 45.0f, 89.9f, 90.0f}) {
        for (float rake : {-90.0f, 0.0f, 45.0f, 90.0f, 180.0f}) {
            const TMechanism m = MechanismOf(0, dip, rake);
            for (float strike : {360.0f, 720.0f, -360.0f, 3600.0f}) {
                EXPECT_TRUE(same(MechanismOf(strike, dip, rake), m));
            }
            EXPECT_TRUE(same(MechanismOf(0, dip, rake - 360), m));
            // Only where dip + 360 is a single exactly (89.9 + 360 is not).
            if (static_cast<double>(dip) + 360 == static_cast<double>(dip + 360.0f)) {
                EXPECT_TRUE(same(MechanismOf(0, dip + 360, rake), m));
            }
        }
        EXPECT_TRUE(same(MechanismOf(10, dip, -180), MechanismOf(10, dip, 180)));
    }
    // A strike far beyond one turn, where the trigonometry of the plain
    // radian value would lose every digit: 1e21 = 80 modulo 360.
    const TMechanism far = MechanismOf(1e21f, 30, 45);
    const float reduced = static_cast<float>(std::fmod(static_cast<double>(1e21f), 360.0));
    EXPECT_TRUE(same(far, MechanismOf(reduced, 30, 45)));
}

// Strike, dip and rake from the generator: mostly uniform, some at the
// special angles and some far outside the usual ranges.
struct TRandomMechanisms {
    std::mt19937_64 random{20261216};
    std::uniform_real_distribution<double> unit{0.0, 1.0};
    float Pick(double low, double high, std::initializer_list<float> special) {
        const double x = unit(random);
        if (x < 0.08) {
            return *(special.begin() + static_cast<std::size_t>(unit(random) * static_cast<double>(special.size())));
        }
        if (x < 0.1) return static_cast<float>((unit(random) - 0.5) * 4000.0);
        return static_cast<float>(low + (high - low) * unit(random));
    }
    float Strike() { return Pick(0, 360, {0, 90, 180, 270, 360, 45}); }
    float Dip() { return Pick(0, 90, {0, 90, 45, 89.99999f, 1e-6f}); }
    float Rake() { return Pick(-180, 180, {0, 90, -90, 180, -180, 45, 1e-30f}); }
};

TEST_F(MechanismTest, VectorIdentitiesOverRandomMechanisms) {
    TRandomMechanisms gen;
    for (int i = 0; i < 200000; ++i) {
        const float s = gen.Strike(), d = gen.Dip(), r = gen.Rake();
        SCOPED_TRACE(std::to_string(s) + "/" + std::to_string(d) + "/" + std::to_string(r));
        TVec n, u;
        NormalAndSlip(s, d, r, n, u);
        const TMechanism m = MechanismOf(s, d, r);
        const TPlaneAngles& a = m.Auxiliary;
        ASSERT_TRUE(a.Strike >= 0 && a.Strike < 360) << a.Strike;
        ASSERT_TRUE(a.Dip >= 0 && a.Dip <= 90) << a.Dip;
        ASSERT_TRUE(a.Rake > -180 && a.Rake <= 180) << a.Rake;
        if (a.Dip == 90) {
            ASSERT_LT(a.Strike, 180);
        }

        // The auxiliary plane's normal is u and its slip n, both with one sign.
        TVec na, ua;
        NormalAndSlip(a.Strike, a.Dip, a.Rake, na, ua);
        const double sign = Dot(na, u) < 0 ? -1 : 1;
        ASSERT_LT(Distance(na, Scaled(u, sign)), 1e-6);
        ASSERT_LT(Distance(ua, Scaled(n, sign)), 1e-6);
        ASSERT_LT(std::fabs(Dot(na, n)), 1e-6);

        // Twice the auxiliary plane is the given mechanism again; for planes
        // that are neither vertical nor horizontal also the same angles.
        const TPlaneAngles g = AuxiliaryPlane(a.Strike, a.Dip, a.Rake);
        TVec ng, ug;
        NormalAndSlip(g.Strike, g.Dip, g.Rake, ng, ug);
        const double back = Dot(ng, n) < 0 ? -1 : 1;
        ASSERT_LT(Distance(ng, Scaled(n, back)), 2e-6);
        ASSERT_LT(Distance(ug, Scaled(u, back)), 2e-6);
        if (s >= 0 && s < 360 && d > 1 && d < 89 && r > -180 && a.Dip > 1 && a.Dip < 89) {
            ASSERT_LT(AngleDifference(g.Strike, s), 1e-3);
            ASSERT_NEAR(g.Dip, d, 1e-3);
            ASSERT_LT(AngleDifference(g.Rake, r), 1e-3);
        }

        // P, T and B: lower ends, mutually orthogonal, along n - u, n + u
        // and n x u.
        for (const TAxis& axis : {m.P, m.T, m.B}) {
            ASSERT_TRUE(axis.Plunge >= 0 && axis.Plunge <= 90) << axis.Plunge;
            ASSERT_TRUE(axis.Trend >= 0 && axis.Trend < (axis.Plunge == 0 ? 180 : 360)) << axis.Trend;
        }
        const TVec p = AxisVector(m.P), t = AxisVector(m.T), b = AxisVector(m.B);
        ASSERT_LT(std::fabs(Dot(p, t)), 2e-6);
        ASSERT_LT(std::fabs(Dot(p, b)), 2e-6);
        ASSERT_LT(std::fabs(Dot(t, b)), 2e-6);
        ASSERT_LT(LineAngle(p, {n[0] - u[0], n[1] - u[1], n[2] - u[2]}), 1e-4);
        ASSERT_LT(LineAngle(t, {n[0] + u[0], n[1] + u[1], n[2] + u[2]}), 1e-4);
        ASSERT_LT(LineAngle(b, Cross(n, u)), 1e-4);
        ASSERT_EQ(m.Regime, StressRegime(m.P.Plunge, m.B.Plunge, m.T.Plunge));
    }
}

char SenseOf(const TPlaneAngles& plane) {
    TDat d;
    d.Strike = plane.Strike;
    d.Dip = plane.Dip;
    d.Rake = plane.Rake;
    ComputeSlipLine(d);
    return d.Sense;
}

// Pure dip slip keeps its letter on the auxiliary plane; pure strike-slip on
// a vertical plane swaps sinistral and dextral.
TEST_F(MechanismTest, SenseLettersOfTheTwoPlanes) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<float> strike(0, 360), dip(0.01f, 89.99f);
    for (int i = 0; i < 2000; ++i) {
        const float s = strike(random), d = dip(random);
        EXPECT_EQ(SenseOf(AuxiliaryPlane(s, d, 90)), 'R');
        EXPECT_EQ(SenseOf(AuxiliaryPlane(s, d, -90)), 'N');
        EXPECT_EQ(SenseOf(AuxiliaryPlane(s, 90, 0)), 'D');
        EXPECT_EQ(SenseOf(AuxiliaryPlane(s, 90, 180)), 'S');
    }
}

TEST(StressRegime, ClassesAtTheirBounds) {
    const struct {
        float p, b, t;
        TRegime regime;
    } cases[] = {
        {52, 0, 35, TRegime::NF},   {90, 0, 0, TRegime::NF},    {51.99f, 38, 20, TRegime::NS},
        {52, 0, 35.01f, TRegime::U}, {40, 50, 20, TRegime::NS},  {39.99f, 45, 20, TRegime::SS},
        {20, 45, 39.99f, TRegime::SS}, {20, 44.99f, 39.99f, TRegime::U}, {20, 30, 40, TRegime::TS},
        {20, 30, 51.99f, TRegime::TS}, {20.01f, 20, 50, TRegime::U}, {35, 0, 52, TRegime::TF},
        {0, 0, 90, TRegime::TF},    {35.01f, 0, 52, TRegime::U}, {30, 30, 30, TRegime::U},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StressRegime(c.p, c.b, c.t), c.regime) << c.p << " " << c.b << " " << c.t;
    }
    EXPECT_STREQ(RegimeText(TRegime::NS), "NS");
    EXPECT_STREQ(RegimeText(TRegime::U), "U");
}

}  // namespace
}  // namespace pelvaro
