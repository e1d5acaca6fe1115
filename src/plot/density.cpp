// Exponential Kamb densities and their contour lines.
#include "plot/density.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>

namespace pelvaro::plot {

// The float unit vector that LineVector gives for the trend and plunge.
TAxis3 AxisOf(double trend, double plunge) {
    const TDir3 v = LineVector(trend, plunge);
    return {static_cast<float>(v.n), static_cast<float>(v.e), static_cast<float>(v.d)};
}

namespace {

// Exponents below this are left out.
constexpr double kCutExponent = 25.0;

// Node columns x and rows y, both ends inclusive. Union is the bounding box of both, so it can
// hold nodes that lie in neither box.
struct TBox {
    int x0, y0, x1, y1;  // inclusive node ranges
    bool Overlaps(const TBox& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
    TBox Union(const TBox& o) const {
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
};

}  // namespace

namespace {

// The density; false when stop said true before it was complete.
bool Kamb(TNet net, std::span<const TAxis3> axes, int nodes, double extent, double sigma,
          const std::function<bool()>& stop, TDensityGrid& grid) {
    grid.Nodes = nodes;
    grid.Extent = extent;
    const std::size_t count = static_cast<std::size_t>(nodes) * nodes;
    grid.Values.assign(count, 0.0f);
    // With no axes every value is 0 and Max is left as it was, which is 0 for the grids
    // ExponentialKamb creates.
    if (axes.empty()) return true;

    const double h = grid.Step();
    // Counters beyond the primitive circle by more than two steps are never
    // seen, not even through a contour crossing it: they stay 0.
    const double reach = 1.0 + 2.0 * h;
    std::vector<TDir3> counters(count);
    std::vector<char> counted(count, 0);
    double maxElevation = 0;  // of a counter above the horizontal, radians
    for (int row = 0; row < nodes; ++row) {
        for (int column = 0; column < nodes; ++column) {
            const TPoint2 p = grid.NodePoint(column, row);
            // With the default 201 nodes and extent 1.04, h is 0.0104 and reach is 1.0208, so the
            // grid corners, at distance 1.47, are skipped.
            if (p.x * p.x + p.y * p.y > reach * reach) continue;
            const std::size_t i = static_cast<std::size_t>(row) * nodes + column;
            counters[i] = InverseProject(net, p);
            counted[i] = 1;
            // A negative d points upwards, so this is the largest elevation any counter takes
            // above the horizontal. It widens the test for axes near the horizontal below.
            maxElevation = std::max(maxElevation, std::asin(std::clamp(-counters[i].d, 0.0, 1.0)));
        }
    }

    const double n = static_cast<double>(axes.size());
    // With n = 100 and sigma = 3: f = 24.22, units = 1.376, and cosMin = -0.032, which is below 0,
    // so every counter is within reach. With n = 10000: f = 2224.2, units = 1.499, and cosMin =
    // 0.98876, an angle of 0.150 rad.
    const double f = 2.0 * (1.0 + n / (sigma * sigma));
    const double units = std::sqrt(n * (f / 2.0 - 1.0)) / f;
    const double cosMin = 1.0 - kCutExponent / f;
    std::vector<double> sums(count, 0.0);

    // The counters that can lie within the cut-off angle of an axis lie in a
    // square around its point: the projections stretch angles by less than
    // 2.5 here; two steps more cover the rounding of the square to nodes.
    const TBox whole{0, 0, nodes - 1, nodes - 1};
    // A cosMin of 0 or less means no angle is cut off, and 4 exceeds any acos result.
    const double alpha = cosMin > 0 ? std::acos(cosMin) : 4.0;
    const double half = 2.5 * alpha + 2.0 * h;
    auto boxAround = [&](TPoint2 p) {
        // Net coordinate to node index, (v + extent) / h, widened by half on each side and clamped
        // to the grid.
        auto lo = [&](double v) { return std::clamp(static_cast<int>(std::floor((v - half + extent) / h)), 0, nodes - 1); };
        auto hi = [&](double v) { return std::clamp(static_cast<int>(std::ceil((v + half + extent) / h)), 0, nodes - 1); };
        return TBox{lo(p.x), lo(p.y), hi(p.x), hi(p.y)};
    };
    auto addTo = [&](const TBox& box, const TDir3& a) {
        for (int row = box.y0; row <= box.y1; ++row) {
            const std::size_t base = static_cast<std::size_t>(row) * nodes;
            for (int column = box.x0; column <= box.x1; ++column) {
                if (!counted[base + column]) continue;
                const TDir3& g = counters[base + column];
                // The absolute cosine lets either end of the line count the same.
                const double c = std::fabs(g.n * a.n + g.e * a.e + g.d * a.d);
                // A counter lying on the axis adds exactly 1.
                if (c >= cosMin) sums[base + column] += std::exp(f * (c - 1.0));
            }
        }
    };

    // When the square would span the whole grid anyway, the boxes are skipped.
    const bool everywhere = half >= extent;
    std::size_t done = 0;
    for (const TAxis3& axis : axes) {
        // Stop is asked once every 4096 axes.
        if (stop && ++done % 4096 == 0 && stop()) return false;
        TDir3 a{axis.n, axis.e, axis.d};
        const double len = std::sqrt(a.n * a.n + a.e * a.e + a.d * a.d);
        // Zero-length axes are skipped, and so are NaN lengths, because the comparison is false
        // for them.
        if (!(len > 0)) continue;
        a = {a.n / len, a.e / len, a.d / len};
        // Makes d non-negative so that the lower end is the one projected.
        if (a.d < 0) a = {-a.n, -a.e, -a.d};
        if (everywhere) {
            addTo(whole, a);
            continue;
        }
        TBox box = boxAround(ProjectUnflipped(net, a));
        // Near the horizontal the other end of the axis counts at the
        // counters beyond the opposite side of the primitive circle.
        if (std::asin(std::min(1.0, a.d)) <= alpha + maxElevation) {
            const TBox other = boxAround(ProjectUnflipped(net, {-a.n, -a.e, -a.d}));
            if (other.Overlaps(box)) {
                box = box.Union(other);
            } else {
                addTo(other, a);
            }
        }
        addTo(box, a);
    }

    float max = 0;
    for (int row = 0; row < nodes; ++row) {
        for (int column = 0; column < nodes; ++column) {
            const std::size_t i = static_cast<std::size_t>(row) * nodes + column;
            // For n = 100, a lone axis on a counter gives (1 - 0.5) / 1.376 = 0.36, while sums
            // below one half give 0.
            const float v = static_cast<float>(std::max(0.0, (sums[i] - 0.5) / units));
            grid.Values[i] = v;
            const TPoint2 p = grid.NodePoint(column, row);
            // Only nodes inside the primitive circle set Max, so the rim beyond it does not raise
            // the contour levels.
            if (p.x * p.x + p.y * p.y <= 1.0) max = std::max(max, v);
        }
    }
    grid.Max = max;
    return true;
}

}  // namespace

TDensityGrid ExponentialKamb(TNet net, std::span<const TAxis3> axes, int nodes, double extent, double sigma) {
    TDensityGrid grid;
    // Without a stop function Kamb always completes.
    Kamb(net, axes, nodes, extent, sigma, nullptr, grid);
    return grid;
}

std::optional<TDensityGrid> ExponentialKamb(TNet net, std::span<const TAxis3> axes, const std::function<bool()>& stop) {
    TDensityGrid grid;
    if (!Kamb(net, axes, kDensityNodes, kDensityExtent, kKambSigma, stop, grid)) return std::nullopt;
    return grid;
}

std::vector<double> ContourLevels(double max) {
    std::vector<double> levels;
    // For max 7 the levels are 2, 4, 6; for 100 they are 2 to 64 by doubling. For 5000 doubling
    // gives twelve levels, 2 to 4096, and the two smallest are dropped. A max below 2 gives no
    // levels.
    if (max <= 16.0) {
        for (double l = 2.0; l <= max; l += 2.0) levels.push_back(l);
    } else {
        for (double l = 2.0; l <= max; l *= 2.0) levels.push_back(l);
        if (levels.size() > 10) levels.erase(levels.begin(), levels.end() - 10);
    }
    return levels;
}

std::vector<std::vector<TPoint2>> ContourLines(const TDensityGrid& grid, double level) {
    const int nodes = grid.Nodes;
    // Edge 2 × node joins the node to its east neighbour and edge 2 × node + 1 to its north
    // neighbour. For example, with 201 nodes, c 3 and r 2 give node 405, with edges 810 and 811.
    auto hEdge = [nodes](int c, int r) { return 2 * (r * nodes + c); };
    auto vEdge = [nodes](int c, int r) { return 2 * (r * nodes + c) + 1; };
    // Each crossed edge belongs to at most two segments, one of each cell
    // beside it.
    std::vector<std::int32_t> segmentsAt(static_cast<std::size_t>(4) * nodes * nodes, -1);
    std::vector<std::array<std::int32_t, 2>> segments;
    auto add = [&](int e0, int e1) {
        const auto s = static_cast<std::int32_t>(segments.size());
        segments.push_back({e0, e1});
        for (int e : {e0, e1}) {
            std::int32_t* slot = &segmentsAt[static_cast<std::size_t>(e) * 2];
            (slot[0] < 0 ? slot[0] : slot[1]) = s;
        }
    };
    for (int r = 0; r + 1 < nodes; ++r) {
        for (int c = 0; c + 1 < nodes; ++c) {
            const float a = grid.At(c, r), b = grid.At(c + 1, r), cc = grid.At(c + 1, r + 1), d = grid.At(c, r + 1);
            // Bits for the corners at or above the level: 1 south-west, 2 south-east, 4
            // north-east, 8 north-west. A kind and its complement, such as 1 and 14, cut the same
            // two edges.
            const int kind = (a >= level ? 1 : 0) | (b >= level ? 2 : 0) | (cc >= level ? 4 : 0) | (d >= level ? 8 : 0);
            const int bottom = hEdge(c, r), right = vEdge(c + 1, r), top = hEdge(c, r + 1), left = vEdge(c, r);
            // In the saddles (5 and 10), a mean at or above the level joins the two high corners
            // through the cell, so each segment cuts off one low corner; otherwise each segment
            // cuts off a high corner.
            const bool centreIn = (a + b + cc + d) / 4.0 >= level;
            switch (kind) {
                case 1: case 14: add(left, bottom); break;
                case 2: case 13: add(bottom, right); break;
                case 3: case 12: add(left, right); break;
                case 4: case 11: add(right, top); break;
                case 6: case 9: add(bottom, top); break;
                case 7: case 8: add(left, top); break;
                case 5:
                    if (centreIn) { add(bottom, right); add(top, left); } else { add(left, bottom); add(right, top); }
                    break;
                case 10:
                    if (centreIn) { add(left, bottom); add(right, top); } else { add(bottom, right); add(top, left); }
                    break;
                default: break;
            }
        }
    }

    // Linear position of the level along the edge: values 1 and 5 with level 2 give t = 0.25.
    // Equal values give the midpoint.
    auto pointOf = [&](int edge) {
        const int node = edge / 2;
        const int c = node % nodes, r = node / nodes;
        const int c1 = edge % 2 == 0 ? c + 1 : c, r1 = edge % 2 == 0 ? r : r + 1;
        const double v0 = grid.At(c, r), v1 = grid.At(c1, r1);
        const double t = v1 == v0 ? 0.5 : std::clamp((level - v0) / (v1 - v0), 0.0, 1.0);
        const TPoint2 p0 = grid.NodePoint(c, r), p1 = grid.NodePoint(c1, r1);
        return TPoint2{p0.x + (p1.x - p0.x) * t, p0.y + (p1.y - p0.y) * t};
    };
    std::vector<char> used(segments.size(), 0);
    // The segment at edge e other than s, not used yet; -1 if none.
    auto next = [&](int e, std::int32_t s) {
        const std::int32_t* slot = &segmentsAt[static_cast<std::size_t>(e) * 2];
        for (int k = 0; k < 2; ++k)
            if (slot[k] >= 0 && slot[k] != s && !used[static_cast<std::size_t>(slot[k])]) return slot[k];
        return std::int32_t{-1};
    };
    std::vector<std::vector<TPoint2>> lines;
    // Each unused segment starts a line that is grown first from its back edge, then from its
    // front edge. A closed contour comes back to its starting edge, where only used segments
    // remain, so its first and last points coincide.
    for (std::size_t start = 0; start < segments.size(); ++start) {
        if (used[start]) continue;
        used[start] = 1;
        std::deque<int> edges{segments[start][0], segments[start][1]};
        for (int forward = 0; forward < 2; ++forward) {
            std::int32_t s = static_cast<std::int32_t>(start);
            for (;;) {
                const int e = forward == 0 ? edges.back() : edges.front();
                const std::int32_t t = next(e, s);
                if (t < 0) break;
                used[static_cast<std::size_t>(t)] = 1;
                const int other = segments[t][0] == e ? segments[t][1] : segments[t][0];
                if (forward == 0) edges.push_back(other); else edges.push_front(other);
                s = t;
            }
        }
        std::vector<TPoint2> line;
        line.reserve(edges.size());
        for (int e : edges) line.push_back(pointOf(e));
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace pelvaro::plot
