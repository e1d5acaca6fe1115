// Density of axes on the net by the exponential Kamb method (Vollmer 1995):
// each counter sums exp(f (|cos a| - 1)) over the axes at angles a from it,
// with f = 2 (1 + n / sigma^2), and the sum less one half is given in
// standard deviations of a uniform sample, sqrt(n (f / 2 - 1)) / f, negative
// values as 0. Counters stand on a square grid of the net's plane, a little
// beyond the primitive circle so that contours cross it smoothly; axes are
// lines, so one near the horizontal counts on both sides of the net.
// Counters more than two steps beyond the primitive circle are left at 0.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "plot/plot_data.h"
#include "plot/projection.h"

namespace pelvaro::plot {

// An axis as a unit vector; either end.
struct TAxis3 {
    float n = 0, e = 0, d = 0;
};
TAxis3 AxisOf(double trend, double plunge);

inline constexpr int kDensityNodes = 201;
inline constexpr double kDensityExtent = 1.04;
inline constexpr double kKambSigma = 3.0;

struct TDensityGrid {
    int Nodes = 0;        // counters per side
    double Extent = 0;    // the grid spans [-Extent, Extent] in both directions
    std::vector<float> Values;  // row by row from the south, west to east; in sigma
    float Max = 0;        // the largest value inside the primitive circle

    double Step() const { return 2.0 * Extent / (Nodes - 1); }
    TPoint2 NodePoint(int column, int row) const { return {-Extent + column * Step(), -Extent + row * Step()}; }
    float At(int column, int row) const { return Values[static_cast<std::size_t>(row) * Nodes + column]; }
};

// The density of the axes at the counters. Terms below exp(-25) are left
// out: against the at least one half that every counter subtracts they
// change nothing that a contour shows.
TDensityGrid ExponentialKamb(TNet net, std::span<const TAxis3> axes, int nodes = kDensityNodes,
                             double extent = kDensityExtent, double sigma = kKambSigma);
// The same with the default grid, stop asked every few thousand axes: once it
// says true, nothing (the caller no longer wants the density).
std::optional<TDensityGrid> ExponentialKamb(TNet net, std::span<const TAxis3> axes, const std::function<bool()>& stop);

// The contour levels for a largest value: 2, 4, 6 ... sigma up to 16, beyond
// that doubling (2, 4, 8, 16 ...), at most ten levels.
std::vector<double> ContourLevels(double max);

// The lines where the density crosses the level, as open or closed
// polylines in net units (marching squares, saddles decided by the mean of
// the cell).
std::vector<std::vector<TPoint2>> ContourLines(const TDensityGrid& grid, double level);

}  // namespace pelvaro::plot
