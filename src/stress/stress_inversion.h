// The stress tensor inversion of focal mechanisms: the linear inversion of
// Michael (1984), the iterative joint inversion for the fault planes and the
// friction of Vavryčuk (2014), confidence by noise realizations (Vavryčuk
// 2014) and by bootstrap resampling with exchanged planes (Michael 1987), and
// inversions of groups of mechanisms.
//
// Conventions: vectors north-east-down (x north, y east, z down) as in the
// mechanism unit; stresses compression positive; the deviatoric tensor is
// scaled so that its largest principal value in size is 1. sigma1 >= sigma2
// >= sigma3; R = (sigma1 - sigma2) / (sigma1 - sigma3), phi = 1 - R. The
// results hold everything a report, a picture or a window draws from, so
// none of them needs to invert again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "mechanism/mechanism.h"
#include "platform/errors.h"

namespace pelvaro::stress {

using TVector3 = std::array<double, 3>;
using TTensor = std::array<std::array<double, 3>, 3>;

// A stress inversion that cannot be made: too few mechanisms, a system that
// does not determine the stress, settings out of range.
class EStressError : public EPelvaroError {
public:
    using EPelvaroError::EPelvaroError;
};

// An inversion stopped by its progress callback.
class EStressCancelled : public EStressError {
public:
    EStressCancelled() : EStressError("The stress inversion was cancelled") {}
};

// One mechanism: the unit normal of its given plane (into the hanging wall)
// and the unit slip of the hanging wall. Its auxiliary plane has the normal U
// and the slip N (the signs of both together do not matter to the inversion).
struct TFault {
    TVector3 N{}, U{};
};

// The fault of strike, dip and rake by the mechanism unit (double precision).
TFault FaultOf(float strike, float dip, float rake);

enum class TPlaneRule { Given, Instability };

// Frictions Low, Low + Step, ... up to High (within a millionth of a step);
// Low == High is one friction.
struct TFrictionRange {
    double Low = 0.40, High = 1.00, Step = 0.05;
    std::vector<double> Values() const;
    bool Single() const { return Low == High; }
};

struct TInversionSettings {
    TPlaneRule Planes = TPlaneRule::Instability;
    TFrictionRange Friction;
    int Iterations = 6;            // of the plane choice at each friction
    int InitialInversions = 10;    // Michael inversions of random plane choices, averaged
    int NoiseRealizations = 100;   // mechanisms turned by random angles...
    double NoiseDegrees = 5;       // ...of this mean size
    int BootstrapRealizations = 0; // resamplings with replacement...
    double Flip = 0.5;             // ...each plane exchanged with this chance
    double Confidence = 95;        // percent of the realizations inside the limits
    std::uint64_t Seed = 1;
    int Threads = 1;               // changes no result
    bool KeepFits = false;         // the per-mechanism results
    bool KeepRealizations = true;  // every realization's axes and R
    // Told the share of the work done (0 to 1) once the optimum is found and
    // after each realization, from any of the threads; answering false
    // stops the inversion with EStressCancelled. Changes no result.
    std::function<bool(double done)> Progress;
};

// Checks the settings; fails with EStressError naming the setting.
void CheckSettings(const TInversionSettings& settings);

struct TPrincipalAxis {
    TVector3 Vector{};  // unit, lower end (z >= 0)
    TAxis Direction;    // trend and plunge of the lower end, the mechanism unit's rule
    double Value = 0;   // principal stress, compression positive
};

// A stress state by its tensor and everything derived from it.
struct TStressEstimate {
    TTensor Tensor{};                    // deviatoric, compression positive, max |principal| = 1
    std::array<TPrincipalAxis, 3> Axes;  // sigma1, sigma2, sigma3
    double R = 0, Phi = 0;
    double ShMax = 0;  // azimuth of the maximum horizontal stress, [0, 180) (Lund and Townend 2007)
    bool ShMaxDefined = true;  // false when the horizontal stress is the same in every direction
    TRegime Regime = TRegime::U;  // World Stress Map, from the plunges of sigma1, sigma2, sigma3
    double RPrime = 0;            // stress regime index (Delvaux et al. 1997), [0, 3]
};

// The estimate of a compression-positive tensor of any isotropic part and
// any positive scale (the result is made deviatoric and scaled).
TStressEstimate EstimateOf(const TTensor& compressionPositive);

// The traction on a plane of normal n under the estimate's stress normalised
// to sigma1 = 1, sigma3 = -1 (compression positive): normal and shear size.
void NormalisedTraction(const TStressEstimate& estimate, const TVector3& n, double& normal, double& shear);

// Instability of a plane of normal n (Vavryčuk 2014): (tau - mu (sigma - 1)) / (mu + sqrt(1 + mu^2)).
double Instability(const TStressEstimate& estimate, const TVector3& n, double friction);

// The angle (degrees) between a slip u on the plane of normal n and the shear
// traction that the estimate's stress exerts there.
double MisfitDegrees(const TStressEstimate& estimate, const TVector3& n, const TVector3& u);

// One mechanism's result: which plane was taken and how it fits.
struct TFit {
    bool Auxiliary = false;
    double Misfit = 0;       // degrees
    double Instability = 0;  // NaN without a friction
    double Normal = 0, Shear = 0;  // normalised traction (sigma1 = 1, sigma3 = -1), for a Mohr diagram
};

// The mean instability at one friction of the scan.
struct TFrictionStep {
    double Friction = 0;
    double MeanInstability = 0;
};

enum class TRealizationKind : std::uint8_t { Noise, Bootstrap };

struct TRealization {
    TRealizationKind Kind = TRealizationKind::Noise;
    std::array<TVector3, 3> Vectors{};  // sigma1..3, lower ends
    std::array<TAxis, 3> Axes;
    double R = 0, ShMax = 0;
    bool ShMaxDefined = true;
};

struct TInterval {
    double Low = 0, High = 0;
};

struct TStressResult {
    std::size_t Mechanisms = 0;
    TPlaneRule Planes = TPlaneRule::Instability;
    double Friction = 0;   // chosen or given (for given planes: the one the instabilities use)
    TStressEstimate Optimum;
    int Iterations = 0;    // iterations of the plane choice made at the chosen friction
    double MisfitMean = 0, InstabilityMean = 0;
    std::vector<TFrictionStep> Scan;  // the friction scan (instability planes, or given planes' means)
    // Confidence, from the realizations that determined a stress (Used of them).
    std::size_t RealizationsUsed = 0;
    std::array<double, 3> AxisConfidence{};  // angular radius (degrees) about each axis; NaN without realizations
    TInterval RInterval, PhiInterval, ShMaxInterval;  // ShMax: azimuths, clockwise from Low to High
    std::vector<TFit> Fits;                // with KeepFits, one per mechanism in input order
    std::vector<TRealization> Realizations;  // with KeepRealizations
};

// Inverts the faults for one stress. Fails with EStressError for too few
// mechanisms, a system that does not determine the stress, or bad settings.
// The same settings give the same result whatever settings.Threads is.
TStressResult InvertStress(std::span<const TFault> faults, const TInversionSettings& settings);

// The least number of mechanisms the linear inversion can determine.
inline constexpr std::size_t kLeastMechanisms = 3;

// Groups of mechanisms: each mechanism's group (an index into Names, or
// kNoGroup), inverted one by one.
inline constexpr std::uint32_t kNoGroup = 0xFFFFFFFFu;
struct TGroups {
    std::vector<std::string> Names;
    std::vector<std::uint32_t> Member;
};

// Groups by a text per mechanism (an id, a cluster number): names in order
// of first appearance; an empty text belongs to no group.
TGroups GroupByText(const std::vector<std::string>& keys);

// Groups by cells of cellLon x cellLat degrees from longitude -180 and
// latitude -90 (a mechanism without a position, NaN, belongs to none); named
// "LON0:LON1/LAT0:LAT1", in order of longitude, then latitude.
TGroups GroupByCells(std::span<const double> lon, std::span<const double> lat, double cellLon, double cellLat);

struct TGroupResult {
    std::string Name;
    std::vector<std::size_t> Members;  // indices of the mechanisms, ascending
    TStressResult Result;
};

// Inverts each group with at least minimum members; warn is told of each
// skipped group (by its name and size) and of each that could not be inverted.
std::vector<TGroupResult> InvertGroups(std::span<const TFault> faults, const TGroups& groups, std::size_t minimum,
                                       const TInversionSettings& settings,
                                       const std::function<void(const std::string&)>& warn);

}  // namespace pelvaro::stress
