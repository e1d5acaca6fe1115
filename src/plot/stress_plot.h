// Pictures of a stress inversion's result, drawn from what the result keeps
// (its optimum, fits and realizations), never inverting again:
// - stress: the three principal axes on a lower-hemisphere net, the clouds
//   of their realizations, over the P and T axes of the data;
// - mohr: the three Mohr circles of the stress normalised to sigma1 = 1,
//   sigma3 = -1 (compression positive), each chosen plane as the point of its
//   normal and shear traction, and the friction line;
// - ratio: the histogram of the shape ratio R over the realizations, with
//   the optimum and its confidence interval.
// The same outputs as the stereonets: SVG, PDF, PNG and pixels for a window.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plot/plot_data.h"
#include "plot/projection.h"
#include "plot/stereonet.h"
#include "stress/stress_inversion.h"

namespace pelvaro::plot {

enum class TStressPlotKind : std::uint8_t { Stress, Mohr, Ratio };

// "stress", "mohr", "ratio"; nothing for any other name.
std::optional<TStressPlotKind> StressPlotKindOfName(std::string_view name);
const char* StressPlotKindName(TStressPlotKind kind);

struct TStressPlotOptions {
    TStressPlotKind Kind = TStressPlotKind::Stress;
    TNet Net = TNet::Schmidt;
    double Confidence = 95;  // the level of the result's limits, for the texts
    std::string FileName;    // the input's name, shown on the picture
};

// The colours of sigma1, sigma2 and sigma3 (their optimum and their clouds),
// and of the data's P and T axes beneath them.
inline constexpr std::array<TColour, 3> kSigmaColours{TColour{0.85, 0.10, 0.10}, TColour{0.10, 0.60, 0.20},
                                                     TColour{0.10, 0.30, 0.85}};
inline constexpr TColour kDataPColour{0.62, 0.74, 0.98};
inline constexpr TColour kDataTColour{0.98, 0.70, 0.66};
// The Mohr diagram's planes and the histogram's bars.
inline constexpr TColour kPlaneColour{0.15, 0.15, 0.15};
inline constexpr TColour kFrictionColour{0.85, 0.10, 0.10};
inline constexpr TColour kBarColour{0.55, 0.62, 0.75};
inline constexpr TColour kOptimumColour{0.85, 0.10, 0.10};

// The bins of the R histogram: kRatioBins of equal width over [0, 1], R = 1
// in the last.
inline constexpr int kRatioBins = 20;
std::array<std::size_t, kRatioBins> RatioCounts(const stress::TStressResult& result);

// A picture of one result. The data's P and T axes come from the faults the
// result was inverted from (none: the net shows the stress alone).
class TStressPicture {
public:
    TStressPicture(TStressPlotOptions options, std::shared_ptr<const stress::TStressResult> result,
                   std::span<const stress::TFault> faults);

    const TStressPlotOptions& Options() const { return options_; }
    const stress::TStressResult& Result() const { return *result_; }
    std::span<const TPlotAxis> DataP() const { return p_; }
    std::span<const TPlotAxis> DataT() const { return t_; }

private:
    TStressPlotOptions options_;
    std::shared_ptr<const stress::TStressResult> result_;
    std::vector<TPlotAxis> p_, t_;
};

// Where the Mohr diagram's point (normal, shear) of the normalised stress
// lands on a square picture of the given side (y downwards): normal stress
// -1..1 across, shear 0..1 upwards, at one scale.
TPoint2 MohrPoint(double side, double normal, double shear);
// Where the histogram's R (across) and share of its tallest bar (upwards,
// 0..1) land.
TPoint2 RatioPoint(double side, double r, double share);

void WriteStressPicture(const TStressPicture& picture, TPictureFormat format, int pngSide, const TPictureSink& sink);
std::vector<unsigned char> StressPictureBytes(const TStressPicture& picture, TPictureFormat format, int pngSide);
// Into a new file beside path that then replaces it.
void SaveStressPicture(const TStressPicture& picture, const std::string& path, TPictureFormat format, int pngSide);
TImage RenderStressImage(const TStressPicture& picture, int side);

}  // namespace pelvaro::plot
