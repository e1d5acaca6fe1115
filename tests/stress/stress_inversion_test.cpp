// The stress inversion unit: conventions of the results, recovery of known
// stresses, STRESSINVERSE's own example, calibration of the confidence
// limits, independence of the threads, groups and bad input.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "stress/stress_inversion.h"
#include "stress/stress_parallel.h"
#include "support/stress_example.h"

namespace pelvaro::stress {
namespace {

constexpr double kDeg = 57.29577951308232;

TVector3 Unit(TVector3 v) {
    const double s = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / s, v[1] / s, v[2] / s};
}
double Dot(const TVector3& a, const TVector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
TVector3 Cross(const TVector3& a, const TVector3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// North-east-down vector of trend and plunge.
TVector3 Direction(double trend, double plunge) {
    const double t = trend / kDeg, p = plunge / kDeg;
    return {std::cos(p) * std::cos(t), std::cos(p) * std::sin(t), std::sin(p)};
}
double AxialAngle(const TVector3& a, const TVector3& b) {
    return std::acos(std::min(1.0, std::fabs(Dot(Unit(a), Unit(b))))) * kDeg;
}

// A compression-positive tensor with sigma1, sigma2, sigma3 = 1, 1 - 2R, -1
// along e1, e2 and e1 x e2.
TTensor Tensor(const TVector3& e1, const TVector3& e2, double r) {
    const TVector3 e3 = Cross(e1, e2);
    const double s[3] = {1, 1 - 2 * r, -1};
    const TVector3* e[3] = {&e1, &e2, &e3};
    TTensor t{};
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) t[i][j] += s[k] * (*e[k])[i] * (*e[k])[j];
        }
    }
    return t;
}

// The shear traction (tension positive, the direction slip takes) on n.
TVector3 Shear(const TTensor& sigma, const TVector3& n) {
    TVector3 t{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) t[i] -= sigma[i][j] * n[j];
    }
    const double tn = Dot(t, n);
    return {t[0] - tn * n[0], t[1] - tn * n[1], t[2] - tn * n[2]};
}
double Size(const TVector3& v) { return std::sqrt(Dot(v, v)); }

TVector3 RandomUnit(TRandom& random) {
    return Unit({random.Normal(), random.Normal(), random.Normal()});
}

// Faults whose slip follows the shear traction of sigma; with equalShear
// every plane carries the same shear size (found by bisection along a great
// circle), the linear method's own assumption.
std::vector<TFault> Synthetic(const TTensor& sigma, std::size_t count, bool equalShear, std::uint64_t seed) {
    TRandom random(seed, 99);
    std::vector<TFault> faults;
    const double target = 0.8;  // of the largest shear, 1
    while (faults.size() < count) {
        TVector3 n = RandomUnit(random);
        if (equalShear) {
            TVector3 a = RandomUnit(random), b = RandomUnit(random);
            if ((Size(Shear(sigma, a)) - target) * (Size(Shear(sigma, b)) - target) >= 0) continue;
            if (Size(Shear(sigma, a)) > target) std::swap(a, b);
            for (int k = 0; k < 200; ++k) {
                const TVector3 m = Unit({a[0] + b[0], a[1] + b[1], a[2] + b[2]});
                (Size(Shear(sigma, m)) < target ? a : b) = m;
            }
            n = a;
        }
        if (n[2] > 0) n = {-n[0], -n[1], -n[2]};
        const TVector3 s = Shear(sigma, n);
        if (Size(s) < 0.05) continue;
        faults.push_back({n, Unit(s)});
    }
    return faults;
}

struct TKnownStress {
    const char* Name;
    double Trend1, Plunge1;  // sigma1
    double Trend2, Plunge2;  // sigma2 (at right angles)
    double R;
    TRegime Regime;
};

// Normal, strike-slip and thrust regimes, each with R 0.1, 0.5 and 0.9.
const TKnownStress kStresses[] = {
    {"normal R 0.1", 30, 80, 120, 0, 0.1, TRegime::NF},
    {"normal R 0.5", 210, 75, 300, 0, 0.5, TRegime::NF},
    {"normal R 0.9", 10, 85, 100, 0, 0.9, TRegime::NF},
    {"strike-slip R 0.1", 40, 5, 220, 85, 0.1, TRegime::SS},
    {"strike-slip R 0.5", 140, 10, 320, 80, 0.5, TRegime::SS},
    {"strike-slip R 0.9", 75, 0, 165, 90, 0.9, TRegime::SS},
    {"thrust R 0.1", 100, 10, 10, 0, 0.1, TRegime::TF},
    {"thrust R 0.5", 170, 5, 80, 0, 0.5, TRegime::TF},
    {"thrust R 0.9", 60, 0, 150, 10, 0.9, TRegime::TF},
};

TTensor KnownTensor(const TKnownStress& k) {
    const TVector3 e1 = Direction(k.Trend1, k.Plunge1);
    TVector3 e2 = Direction(k.Trend2, k.Plunge2);
    e2 = Unit({e2[0] - Dot(e2, e1) * e1[0], e2[1] - Dot(e2, e1) * e1[1], e2[2] - Dot(e2, e1) * e1[2]});
    return Tensor(e1, e2, k.R);
}

TInversionSettings Linear() {
    TInversionSettings s;
    s.Planes = TPlaneRule::Given;
    s.NoiseRealizations = 0;
    return s;
}

TEST(StressConventions, ThrustSlipFollowsTheShearOfHorizontalCompression) {
    // sigma1 east-west, sigma3 vertical: a north-striking 45-degree plane
    // slips as a pure thrust (rake 90), its P axis east-west.
    const TStressEstimate e = EstimateOf(Tensor(Direction(90, 0), Direction(0, 0), 0.5));
    const TFault f = FaultOf(0, 45, 90);
    EXPECT_NEAR(MisfitDegrees(e, f.N, f.U), 0, 1e-9);
    EXPECT_NEAR(MisfitDegrees(e, f.N, {-f.U[0], -f.U[1], -f.U[2]}), 180, 1e-9);
    EXPECT_EQ(e.Regime, TRegime::TF);
    EXPECT_NEAR(e.ShMax, 90, 1e-9);
    EXPECT_NEAR(e.RPrime, 2.5, 1e-12);
    // On that plane: normal stress 0 and shear 1 of the normalised stress.
    double normal, shear;
    NormalisedTraction(e, f.N, normal, shear);
    EXPECT_NEAR(normal, 0, 1e-12);
    EXPECT_NEAR(shear, 1, 1e-12);
    EXPECT_NEAR(Instability(e, f.N, 0.6), (1 + 0.6) / (0.6 + std::sqrt(1.36)), 1e-12);
}

TEST(StressConventions, ResultsOfKnownTensors) {
    struct TCase {
        TKnownStress Stress;
        double ShMax, RPrime;
    };
    // R' (Delvaux et al. 1997): phi, 2 - phi, 2 + phi for sigma1, sigma2,
    // sigma3 vertical; SHmax the horizontal trend of sigma1 or sigma2.
    const TCase cases[] = {
        {kStresses[0], 120, 0.9}, {kStresses[3], 40, 1.1}, {kStresses[5], 75, 1.9}, {kStresses[8], 60, 2.1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stress.Name);
        const TStressEstimate e = EstimateOf(KnownTensor(c.Stress));
        EXPECT_NEAR(e.R, c.Stress.R, 1e-12);
        EXPECT_NEAR(e.Phi, 1 - c.Stress.R, 1e-12);
        EXPECT_NEAR(e.ShMax, c.ShMax, 1e-6);
        EXPECT_NEAR(e.RPrime, c.RPrime, 1e-12);
        EXPECT_EQ(e.Regime, c.Stress.Regime);
        EXPECT_NEAR(AxialAngle(e.Axes[0].Vector, Direction(c.Stress.Trend1, c.Stress.Plunge1)), 0, 1e-6);
        EXPECT_GE(e.Axes[0].Value, e.Axes[1].Value);
        EXPECT_GE(e.Axes[1].Value, e.Axes[2].Value);
        for (const auto& a : e.Axes) EXPECT_GE(a.Vector[2], 0);
    }
}

TEST(StressRecovery, LinearInversionOfEqualShearFaultsIsExact) {
    for (const TKnownStress& k : kStresses) {
        SCOPED_TRACE(k.Name);
        const TTensor sigma = KnownTensor(k);
        const TStressEstimate truth = EstimateOf(sigma);
        const std::vector<TFault> faults = Synthetic(sigma, 60, true, 7);
        const TStressResult r = InvertStress(faults, Linear());
        for (int a = 0; a < 3; ++a) {
            EXPECT_LT(AxialAngle(r.Optimum.Axes[a].Vector, truth.Axes[a].Vector), 0.01) << "sigma" << a + 1;
        }
        EXPECT_NEAR(r.Optimum.R, k.R, 1e-4);
        EXPECT_LT(r.MisfitMean, 1e-4);
        EXPECT_EQ(r.Optimum.Regime, k.Regime);
    }
}

// With random faults the slip's shear size varies, which the linear method
// assumes away: its bias stays within a few degrees and a few hundredths in R
// (Michael 1984 found errors of this size; the docs give what we measured).
TEST(StressRecovery, LinearInversionOfRandomFaultsStaysNearTheTruth) {
    for (const TKnownStress& k : kStresses) {
        SCOPED_TRACE(k.Name);
        const TTensor sigma = KnownTensor(k);
        const TStressEstimate truth = EstimateOf(sigma);
        const TStressResult r = InvertStress(Synthetic(sigma, 500, false, 11), Linear());
        for (int a = 0; a < 3; ++a) EXPECT_LT(AxialAngle(r.Optimum.Axes[a].Vector, truth.Axes[a].Vector), 8.0);
        EXPECT_NEAR(r.Optimum.R, k.R, 0.1);
    }
}

// The iterative inversion with instability recovers the stress of mechanisms
// whose given plane carries its traction (all of the same size) and is
// clearly the more unstable one: the truth is then its fixed point.
TEST(StressRecovery, InstabilityInversionFindsTheStressOfUnstablePlanes) {
    const TKnownStress& k = kStresses[4];
    const TTensor sigma = KnownTensor(k);
    const TStressEstimate truth = EstimateOf(sigma);
    std::vector<TFault> unstable;
    for (const TFault& f : Synthetic(sigma, 3000, true, 5)) {
        if (Instability(truth, f.N, 0.6) > Instability(truth, f.U, 0.6) + 0.05 && Instability(truth, f.N, 0.6) > 0.8) {
            unstable.push_back(f);
        }
    }
    ASSERT_GT(unstable.size(), 50u);
    TInversionSettings s;
    s.NoiseRealizations = 0;
    s.Friction = {0.6, 0.6, 0};
    s.Iterations = 20;
    s.KeepFits = true;
    const TStressResult r = InvertStress(unstable, s);
    ASSERT_EQ(r.Fits.size(), unstable.size());
    for (int a = 0; a < 3; ++a) EXPECT_LT(AxialAngle(r.Optimum.Axes[a].Vector, truth.Axes[a].Vector), 0.01);
    EXPECT_NEAR(r.Optimum.R, k.R, 1e-4);
    for (const TFit& fit : r.Fits) EXPECT_FALSE(fit.Auxiliary);
}

std::vector<TFault> WestBohemia() {
    std::vector<TFault> faults;
    for (const std::string& line : testing::StressExampleLines()) {
        std::istringstream fields(line);
        float s, d, r;
        if (fields >> s >> d >> r) faults.push_back(FaultOf(s, d, r));
    }
    return faults;
}

// STRESSINVERSE 1.1.3 under Octave 7.3 on its example, with seeds 1 to 20
// of its random initial planes, always gave sigma1 138.574/35.104, sigma2
// 332.141/54.130, sigma3 233.137/6.457, R 0.78142, friction 0.85 (its
// publication rounds them to 138.6/35.1, 332.1/54.1, 233.1/6.5, 0.781).
TEST(StressInverseExample, InstabilityInversionGivesThePublishedOptimum) {
    const std::vector<TFault> faults = WestBohemia();
    ASSERT_EQ(faults.size(), 167u);
    const double trend[3] = {138.574, 332.141, 233.137}, plunge[3] = {35.104, 54.130, 6.457};
    for (const std::uint64_t seed : {1u, 2u, 3u, 12345u}) {
        SCOPED_TRACE(seed);
        TInversionSettings s;
        s.NoiseRealizations = 0;
        s.Seed = seed;
        s.KeepFits = true;
        const TStressResult r = InvertStress(faults, s);
        EXPECT_DOUBLE_EQ(r.Friction, 0.85);
        for (int a = 0; a < 3; ++a) {
            EXPECT_LT(AxialAngle(r.Optimum.Axes[a].Vector, Direction(trend[a], plunge[a])), 0.1) << "sigma" << a + 1;
        }
        EXPECT_NEAR(r.Optimum.R, 0.78142, 0.002);
        ASSERT_EQ(r.Scan.size(), 13u);
        // The mechanisms (1-based) whose auxiliary plane STRESSINVERSE's
        // published output (Output/West_Bohemia_Output.dat) holds.
        const std::vector<std::size_t> auxiliary{
            2,   3,   4,   13,  14,  19,  26,  28,  29,  34,  39,  49,  53,  54,  57,  61,  62,  67,  72,
            76,  87,  88,  90,  91,  92,  93,  95,  98,  100, 101, 102, 104, 114, 126, 128, 135, 137, 138,
            140, 142, 143, 145, 146, 147, 150, 151, 152, 153, 155, 156, 158, 159, 162, 165, 166, 167};
        std::vector<std::size_t> chosen;
        for (std::size_t i = 0; i < r.Fits.size(); ++i) {
            if (r.Fits[i].Auxiliary) chosen.push_back(i + 1);
        }
        EXPECT_EQ(chosen, auxiliary);
    }
}

// The planes as given, inverted by STRESSINVERSE's linear inversion (the
// method of Michael 1984) under Octave: 137.463/39.222, 320.301/50.743,
// 228.599/1.391, R 0.746503.
TEST(StressInverseExample, LinearInversionOfTheGivenPlanesAgreesWithMichaelsMethod) {
    const TStressResult r = InvertStress(WestBohemia(), Linear());
    const double trend[3] = {137.463040, 320.301124, 228.598596}, plunge[3] = {39.222090, 50.743459, 1.390870};
    for (int a = 0; a < 3; ++a) {
        EXPECT_LT(AxialAngle(r.Optimum.Axes[a].Vector, Direction(trend[a], plunge[a])), 1e-4) << "sigma" << a + 1;
    }
    EXPECT_NEAR(r.Optimum.R, 0.746503, 1e-5);
}

// Whether azimuth a lies in the interval clockwise from i.Low to i.High.
bool InsideAzimuths(double a, const TInterval& i) {
    auto clockwise = [](double from, double to) {
        const double d = std::fmod(to - from, 180.0);
        return d < 0 ? d + 180 : d;
    };
    const double width = i.High - i.Low >= 180 ? 180 : clockwise(i.Low, i.High);
    return clockwise(i.Low, a) <= width;
}

enum class TRoute { Noise, Bootstrap };
struct TCalibrationCase {
    const char* Name;
    TPlaneRule Planes;
    TRoute Route;
};
void PrintTo(const TCalibrationCase& c, std::ostream* out) { *out << c.Name; }

// Ten degrees of noise on 200 mechanisms: the noise-free optimum lies within
// the 95% limits of every axis, of R, phi and SHmax in at least 90 of 100
// trials, with the limits from noise realizations of the same ten degrees or
// from bootstrap resamplings with half the planes exchanged. The trials run
// side by side (the counts do not depend on it).
class StressCalibration : public ::testing::TestWithParam<TCalibrationCase> {};

TEST_P(StressCalibration, NoiseFreeOptimumLiesInsideThe95PercentLimits) {
    const TCalibrationCase& c = GetParam();
    const TTensor sigma = KnownTensor(kStresses[4]);
    constexpr int kTrials = 100;
    std::vector<std::array<int, 6>> inside(kTrials);
    ParallelFor(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())), kTrials, [&](std::size_t t) {
        const int trial = static_cast<int>(t);
        const std::vector<TFault> clean = Synthetic(sigma, 200, false, 1000 + trial);
        TInversionSettings s;
        s.Planes = c.Planes;
        s.Friction = {0.6, 0.6, 0};
        s.NoiseRealizations = 0;
        const TStressResult truth = InvertStress(clean, s);
        // The data: the same mechanisms turned at random by 10 degrees on
        // average, as the noise realizations turn them.
        std::vector<TFault> data;
        TRandom random(777, trial);
        const double deviation = 10 / kDeg * std::sqrt(2 / 3.141592653589793);
        for (const TFault& f : clean) {
            TVector3 w{random.Normal() * deviation, random.Normal() * deviation, random.Normal() * deviation};
            const double angle = Size(w);
            const TVector3 axis = Unit(w);
            auto turn = [&](const TVector3& v) {
                const TVector3 x = Cross(axis, v);
                const double d = Dot(axis, v);
                TVector3 r;
                for (int k = 0; k < 3; ++k) r[k] = v[k] * std::cos(angle) + x[k] * std::sin(angle) + axis[k] * d * (1 - std::cos(angle));
                return r;
            };
            data.push_back({turn(f.N), turn(f.U)});
        }
        TInversionSettings n = s;
        if (c.Route == TRoute::Noise) {
            n.NoiseRealizations = 100;
            n.NoiseDegrees = 10;
        } else {
            n.BootstrapRealizations = 1000;
            n.Flip = 0.5;
        }
        n.Seed = static_cast<std::uint64_t>(trial) + 1;
        n.KeepRealizations = false;
        const TStressResult r = InvertStress(data, n);
        std::array<int, 6>& in = inside[t];
        for (int a = 0; a < 3; ++a) in[a] = AxialAngle(r.Optimum.Axes[a].Vector, truth.Optimum.Axes[a].Vector) <= r.AxisConfidence[a];
        in[3] = truth.Optimum.R >= r.RInterval.Low && truth.Optimum.R <= r.RInterval.High;
        in[4] = truth.Optimum.Phi >= r.PhiInterval.Low && truth.Optimum.Phi <= r.PhiInterval.High;
        in[5] = InsideAzimuths(truth.Optimum.ShMax, r.ShMaxInterval);
    });
    const char* names[6] = {"sigma1", "sigma2", "sigma3", "R", "phi", "SHmax"};
    for (int k = 0; k < 6; ++k) {
        int count = 0;
        for (const auto& in : inside) count += in[k];
        EXPECT_GE(count, 90) << names[k];
    }
}

INSTANTIATE_TEST_SUITE_P(
    StressConfidence, StressCalibration,
    ::testing::Values(TCalibrationCase{"GivenNoise", TPlaneRule::Given, TRoute::Noise},
                      TCalibrationCase{"InstabilityNoise", TPlaneRule::Instability, TRoute::Noise},
                      TCalibrationCase{"GivenBootstrap", TPlaneRule::Given, TRoute::Bootstrap},
                      TCalibrationCase{"InstabilityBootstrap", TPlaneRule::Instability, TRoute::Bootstrap}),
    [](const ::testing::TestParamInfo<TCalibrationCase>& info) { return std::string(info.param.Name); });

// Both ways of sharing out the realizations: a realization per thread
// (small data sets) and several threads to each (large ones).
TEST(StressConfidence, SameSeedGivesTheSameResultWhateverTheThreads) {
    for (const std::size_t count : {9000u, 300000u}) {
        SCOPED_TRACE(count);
        const std::vector<TFault> faults = Synthetic(KnownTensor(kStresses[2]), count, false, 3);
        TInversionSettings s;
        s.NoiseRealizations = count < 10000 ? 12 : 2;
        s.BootstrapRealizations = count < 10000 ? 5 : 1;
        s.KeepFits = true;
        s.Seed = 42;
        s.Threads = 1;
        const TStressResult one = InvertStress(faults, s);
        s.Threads = 5;
        const TStressResult five = InvertStress(faults, s);
        EXPECT_EQ(one.Optimum.Tensor, five.Optimum.Tensor);
        ASSERT_EQ(one.Realizations.size(), five.Realizations.size());
        for (std::size_t i = 0; i < one.Realizations.size(); ++i) {
            EXPECT_EQ(one.Realizations[i].Vectors, five.Realizations[i].Vectors);
            EXPECT_EQ(one.Realizations[i].R, five.Realizations[i].R);
        }
        EXPECT_EQ(one.AxisConfidence, five.AxisConfidence);
        EXPECT_EQ(one.MisfitMean, five.MisfitMean);
        ASSERT_EQ(one.Fits.size(), five.Fits.size());
        for (std::size_t i = 0; i < one.Fits.size(); ++i) ASSERT_EQ(one.Fits[i].Auxiliary, five.Fits[i].Auxiliary);
        s.Seed = 43;
        const TStressResult other = InvertStress(faults, s);
        EXPECT_NE(one.Realizations[0].R, other.Realizations[0].R);
    }
}

TEST(StressConfidence, BootstrapWithFlippedPlanesWidensTheLimits) {
    const std::vector<TFault> faults = Synthetic(KnownTensor(kStresses[7]), 300, true, 9);
    TInversionSettings s = Linear();
    s.BootstrapRealizations = 200;
    s.Flip = 0;
    const TStressResult plain = InvertStress(faults, s);
    s.Flip = 0.3;
    const TStressResult flipped = InvertStress(faults, s);
    ASSERT_EQ(plain.RealizationsUsed, 200u);
    // Exact data resampled: every resampling finds the same stress.
    EXPECT_LT(plain.AxisConfidence[0], 1e-4);
    EXPECT_GT(flipped.AxisConfidence[0], 1.0);
    for (const TRealization& r : flipped.Realizations) EXPECT_EQ(r.Kind, TRealizationKind::Bootstrap);
}

TEST(StressBadInput, ClearErrors) {
    const std::vector<TFault> varied = Synthetic(KnownTensor(kStresses[1]), 40, false, 1);
    const std::vector<TFault> alike(30, FaultOf(10, 50, -80));
    struct TCase {
        const char* Name;
        std::vector<TFault> Faults;
        TInversionSettings Settings;
        const char* Text;
    };
    TInversionSettings empty = Linear(), negative = Linear(), zero = Linear(), hundred = Linear();
    empty.Friction = {0.8, 0.4, 0.05};
    negative.Friction = {-0.2, 0.4, 0.05};
    zero.Confidence = 0;
    hundred.Confidence = 100;
    const TCase cases[] = {
        {"two mechanisms", {varied[0], varied[1]}, Linear(), "2 mechanisms are too few for the inversion (it needs at least 3)"},
        {"all alike", alike, Linear(), "the mechanisms do not determine the stress"},
        {"all alike, instability", alike, TInversionSettings{}, "the mechanisms do not determine the stress"},
        {"empty friction range", varied, empty, "the friction range is empty"},
        {"negative friction", varied, negative, "the friction must not be negative"},
        {"confidence 0", varied, zero, "the confidence must lie between 0 and 100 percent"},
        {"confidence 100", varied, hundred, "the confidence must lie between 0 and 100 percent"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            InvertStress(c.Faults, c.Settings);
            ADD_FAILURE() << "no error";
        } catch (const EStressError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Text), std::string::npos) << e.what();
        }
    }
}

TEST(StressGroups, CellsAndGroupsAreInvertedOnTheirOwnAndSmallOnesSkipped) {
    const std::vector<TFault> a = Synthetic(KnownTensor(kStresses[0]), 30, true, 1);
    const std::vector<TFault> b = Synthetic(KnownTensor(kStresses[8]), 25, true, 2);
    std::vector<TFault> faults;
    std::vector<double> lon, lat;
    for (std::size_t i = 0; i < 30; ++i) {
        faults.push_back(a[i]);
        lon.push_back(12.25);
        lat.push_back(50.5);
        if (i < 25) {
            faults.push_back(b[i]);
            lon.push_back(-0.5);
            lat.push_back(-10.1);
        }
    }
    faults.push_back(a[0]);
    lon.push_back(100);
    lat.push_back(0);  // alone in its cell
    const TGroups cells = GroupByCells(lon, lat, 1, 1);
    ASSERT_EQ(cells.Names.size(), 3u);
    EXPECT_EQ(cells.Names[0], "-1:0/-11:-10");
    EXPECT_EQ(cells.Names[1], "12:13/50:51");
    std::vector<std::string> warnings;
    const std::vector<TGroupResult> results =
        InvertGroups(faults, cells, 20, Linear(), [&](const std::string& w) { warnings.push_back(w); });
    ASSERT_EQ(results.size(), 2u);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "group '100:101/0:1' skipped: 1 mechanism, fewer than 20");
    EXPECT_EQ(results[0].Result.Mechanisms, 25u);
    EXPECT_EQ(results[0].Result.Optimum.Regime, TRegime::TF);
    EXPECT_EQ(results[1].Result.Optimum.Regime, TRegime::NF);
    EXPECT_EQ(results[1].Members.front(), 0u);

    const TGroups byText = GroupByText({"7", "", "3", "7"});
    EXPECT_EQ(byText.Names, (std::vector<std::string>{"7", "3"}));
    EXPECT_EQ(byText.Member, (std::vector<std::uint32_t>{0, kNoGroup, 1, 0}));
}

}  // namespace
}  // namespace pelvaro::stress
