// The plain data a stereonet is drawn from, and the choices of how to draw it.
// Angles are degrees: azimuths clockwise from north, plunges and dips
// downwards from the horizontal. The plot unit derives nothing else from the
// fault data, so it does not care how these values were computed.
#pragma once

#include <cstdint>
#include <string>

namespace pelvaro::plot {

// A fault plane with its slip line taken at its lower end, and the sense
// letter of its slip: 'S' sinistral, 'D' dextral, 'R' reverse, 'N' normal.
struct TPlotPlane {
    float DipDirection = 0;
    float Dip = 0;
    float SlipAzimuth = 0;
    float SlipPlunge = 0;
    char Sense = 0;
};

// An axis as trend and plunge of its lower end.
struct TPlotAxis {
    float Trend = 0;
    float Plunge = 0;
};

// One mechanism: its given plane, optionally the auxiliary plane, and
// optionally its P, T and B axes.
struct TPlotRecord {
    TPlotPlane Given;
    TPlotPlane Auxiliary;
    TPlotAxis P, T, B;
    bool HasAuxiliary = false;
    bool HasAxes = false;
};

enum class TPlotKind : std::uint8_t {
    Angelier,   // great circles with the slip line and the hanging wall's motion
    Hoeppener,  // poles with the hanging wall's motion
    Pt,         // P, T and B axes, or densities of P and T
};

enum class TNet : std::uint8_t {
    Schmidt,  // equal-area
    Wulff,    // equal-angle
};

// Which planes of a record are drawn: the auxiliary planes are dashed when
// both are drawn.
enum class TPlanes : std::uint8_t { Given, Auxiliary, Both };

// Above this many records great circles and arrows are unreadable: the plane
// kinds draw the density of the poles instead.
inline constexpr std::int64_t kMaxDrawnPlaneRecords = 20000;
// Above this many axes (records) the P and T axes are drawn as densities.
inline constexpr std::int64_t kDefaultContourAbove = 1000;

struct TStereonetOptions {
    TPlotKind Kind = TPlotKind::Angelier;
    TNet Net = TNet::Schmidt;
    TPlanes Planes = TPlanes::Given;
    bool Grid = false;  // the 10-degree net
    std::int64_t ContourAbove = kDefaultContourAbove;
    std::string FileName;  // the input file's name, shown on the picture
};

}  // namespace pelvaro::plot
