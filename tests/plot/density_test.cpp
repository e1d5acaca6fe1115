// Exponential Kamb densities against the formula summed over every axis,
// their symmetry across the primitive circle, contour levels and lines.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "plot/density.h"

namespace pelvaro::plot {
namespace {

// Axes scattered about a few centres, some near the horizontal.
std::vector<TAxis3> Clustered(int count, unsigned seed) {
    std::mt19937 random(seed);
    const double centres[][2] = {{30, 70}, {200, 5}, {95, 0.5}, {300, 40}};
    std::normal_distribution<double> spread(0, 4);
    std::vector<TAxis3> axes;
    for (int i = 0; i < count; ++i) {
        const auto& c = centres[i % 4];
        axes.push_back(AxisOf(c[0] + spread(random) * 2, c[1] + spread(random)));
    }
    return axes;
}

// The definition, every axis at every counter.
std::vector<double> Direct(TNet net, const std::vector<TAxis3>& axes, int nodes, double extent) {
    const double n = static_cast<double>(axes.size());
    const double f = 2 * (1 + n / 9.0);
    const double units = std::sqrt(n * (f / 2 - 1) / (f * f));
    std::vector<double> out;
    const double step = 2 * extent / (nodes - 1);
    for (int row = 0; row < nodes; ++row) {
        for (int column = 0; column < nodes; ++column) {
            const TPoint2 p{-extent + column * step, -extent + row * step};
            if (std::hypot(p.x, p.y) > 1 + 2 * step) {
                out.push_back(0);
                continue;
            }
            const TDir3 g = InverseProject(net, p);
            double sum = 0;
            for (const TAxis3& a : axes) {
                const double len = std::sqrt(double(a.n) * a.n + double(a.e) * a.e + double(a.d) * a.d);
                sum += std::exp(f * (std::fabs(g.n * a.n + g.e * a.e + g.d * a.d) / len - 1));
            }
            out.push_back(std::max(0.0, (sum - 0.5) / units));
        }
    }
    return out;
}

TEST(ExponentialKamb, EqualsTheSumOverEveryAxis) {
    // Small, middle and large data sets: everything counts, or only axes
    // near each counter do.
    for (int count : {7, 300, 6000}) {
        const std::vector<TAxis3> axes = Clustered(count, 3 + count);
        for (TNet net : {TNet::Schmidt, TNet::Wulff}) {
            SCOPED_TRACE(count);
            const int nodes = 41;
            const TDensityGrid grid = ExponentialKamb(net, axes, nodes, kDensityExtent);
            const std::vector<double> expected = Direct(net, axes, nodes, kDensityExtent);
            double max = 0;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                ASSERT_NEAR(grid.Values[i], expected[i], 1e-3 + 1e-5 * expected[i]) << "counter " << i;
                const TPoint2 p = grid.NodePoint(static_cast<int>(i % nodes), static_cast<int>(i / nodes));
                if (p.x * p.x + p.y * p.y <= 1) max = std::max(max, expected[i]);
            }
            EXPECT_NEAR(grid.Max, max, 1e-3 + 1e-5 * max);
            EXPECT_GT(grid.Max, 2.0);
        }
    }
}

TEST(ExponentialKamb, HorizontalAxesCountOnBothSides) {
    std::vector<TAxis3> axes(50, AxisOf(90, 0));
    const TDensityGrid grid = ExponentialKamb(TNet::Schmidt, axes, 101);
    const int mid = 50;
    // East and west on the primitive circle (x = +-1) have the same value,
    // the highest of the net; the centre has none.
    const int east = static_cast<int>(std::lround((1.0 + kDensityExtent) / grid.Step()));
    const int west = static_cast<int>(std::lround((-1.0 + kDensityExtent) / grid.Step()));
    EXPECT_NEAR(grid.At(east, mid), grid.At(west, mid), 1e-3 * grid.At(east, mid));
    EXPECT_GT(grid.At(east, mid), 0.9 * grid.Max);
    EXPECT_EQ(grid.At(mid, mid), 0.0f);
}

TEST(ExponentialKamb, NoAxesNoDensity) {
    const TDensityGrid grid = ExponentialKamb(TNet::Wulff, {}, 21);
    EXPECT_EQ(grid.Max, 0.0f);
    EXPECT_TRUE(ContourLevels(grid.Max).empty());
}

// A caller that stops the counting gets nothing; one that lets it run gets
// the density of the plain call, and is asked as the axes go by.
TEST(ExponentialKamb, StoppedCountingGivesNothing) {
    std::vector<TAxis3> axes;
    for (int i = 0; i < 20000; ++i) axes.push_back(AxisOf(i % 360, (i * 7) % 90));
    int asked = 0;
    EXPECT_FALSE(ExponentialKamb(TNet::Schmidt, axes, [&] { return ++asked >= 2; }).has_value());
    EXPECT_EQ(asked, 2);
    asked = 0;
    const std::optional<TDensityGrid> full = ExponentialKamb(TNet::Schmidt, axes, [&] { return ++asked < 0; });
    ASSERT_TRUE(full.has_value());
    EXPECT_GE(asked, 4);
    const TDensityGrid plain = ExponentialKamb(TNet::Schmidt, axes);
    EXPECT_EQ(full->Values, plain.Values);
    EXPECT_EQ(full->Max, plain.Max);
}

TEST(ContourLevels, EvenStepsThenDoubling) {
    EXPECT_EQ(ContourLevels(1.9), std::vector<double>{});
    EXPECT_EQ(ContourLevels(7.0), (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(ContourLevels(16.0), (std::vector<double>{2, 4, 6, 8, 10, 12, 14, 16}));
    EXPECT_EQ(ContourLevels(40.0), (std::vector<double>{2, 4, 8, 16, 32}));
    const std::vector<double> many = ContourLevels(1e6);
    ASSERT_EQ(many.size(), 10u);
    EXPECT_EQ(many.back(), 524288.0);
}

TEST(ContourLines, CircleOfARadialField) {
    // 10 - 10 r^2 crosses 5 on the circle of radius sqrt(1/2): one closed line.
    TDensityGrid grid;
    grid.Nodes = 81;
    grid.Extent = 1.0;
    for (int row = 0; row < grid.Nodes; ++row)
        for (int column = 0; column < grid.Nodes; ++column) {
            const TPoint2 p = grid.NodePoint(column, row);
            grid.Values.push_back(static_cast<float>(10 - 10 * (p.x * p.x + p.y * p.y)));
        }
    const auto lines = ContourLines(grid, 5.0);
    ASSERT_EQ(lines.size(), 1u);
    const auto& line = lines[0];
    EXPECT_GT(line.size(), 100u);
    EXPECT_NEAR(line.front().x, line.back().x, 1e-12);
    EXPECT_NEAR(line.front().y, line.back().y, 1e-12);
    for (const TPoint2& p : line) EXPECT_NEAR(std::hypot(p.x, p.y), std::sqrt(0.5), 2e-3);
    // Two separate peaks give two lines, a level above both none.
    for (int row = 0; row < grid.Nodes; ++row)
        for (int column = 0; column < grid.Nodes; ++column) {
            const TPoint2 p = grid.NodePoint(column, row);
            grid.Values[static_cast<std::size_t>(row) * grid.Nodes + column] = static_cast<float>(
                10 * std::exp(-20 * ((p.x - 0.5) * (p.x - 0.5) + p.y * p.y)) + 10 * std::exp(-20 * ((p.x + 0.5) * (p.x + 0.5) + p.y * p.y)));
        }
    EXPECT_EQ(ContourLines(grid, 5.0).size(), 2u);
    EXPECT_EQ(ContourLines(grid, 11.0).size(), 0u);
}

}  // namespace
}  // namespace pelvaro::plot
