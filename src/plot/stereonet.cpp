// The drawing of a stereonet with cairo, for every output.
#include "plot/stereonet.h"

#include <cairo.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <numbers>

#include "plot/cairo_picture.h"
#include "plot/projection.h"

namespace pelvaro::plot {

// A dot before the last slash belongs to a directory, so such a path names no format. Only ASCII
// capitals are lowered: "plot.PNG" gives Png, while "plot." gives an empty extension and nothing.
std::optional<TPictureFormat> PictureFormatOfPath(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
    std::string ext(path.substr(dot + 1));
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (ext == "svg") return TPictureFormat::Svg;
    if (ext == "pdf") return TPictureFormat::Pdf;
    if (ext == "png") return TPictureFormat::Png;
    return std::nullopt;
}

// Every size is in hundredths of the side. For side 800 the unit is 8, the centre is (400, 392)
// and the radius is 264. The net then spans 16 to 82 units down, which leaves room for the title
// rows above it and the legend rows below it.
TNetLayout NetLayout(double side) {
    const double u = side / 100.0;
    return {50.0 * u, 49.0 * u, 33.0 * u, u};
}

// Any other letter, including 0, gets grey. N shares its blue with kPColour, and R shares its red
// with kTColour.
TColour SenseColour(char sense) {
    switch (sense) {
        case 'S': return {0.90, 0.50, 0.00};
        case 'D': return {0.10, 0.60, 0.20};
        case 'R': return {0.85, 0.10, 0.10};
        case 'N': return {0.10, 0.30, 0.85};
        default: return {0.45, 0.45, 0.45};
    }
}

// ---------------------------------------------------------------------------
// The data kept of each record.

TStereonet::TStereonet(TStereonetOptions options, std::int64_t recordCount)
    : options_(std::move(options)), recordCount_(recordCount) {}

// The count is taken from the span before any record is added, so each Add chooses what to keep by
// the full count.
TStereonet::TStereonet(TStereonetOptions options, std::span<const TPlotRecord> records)
    : TStereonet(std::move(options), static_cast<std::int64_t>(records.size())) {
    for (const TPlotRecord& r : records) Add(r);
}

// This depends only on the options and the declared count, never on how many records have been
// added. The choice Add makes therefore stays the same over the object's life.
bool TStereonet::DrawsPoleDensity() const {
    return options_.Kind != TPlotKind::Pt && recordCount_ > kMaxDrawnPlaneRecords;
}

// Only the Pt kind can draw axis densities, and pole densities are never drawn for Pt, so at most
// one of the two tests holds.
bool TStereonet::DrawsAxisDensity() const {
    return options_.Kind == TPlotKind::Pt && recordCount_ > options_.ContourAbove;
}

namespace {

// Both shows given and auxiliary planes; each of the other two values shows one kind only.
bool DrawsGiven(TPlanes planes) { return planes != TPlanes::Auxiliary; }
bool DrawsAuxiliary(TPlanes planes) { return planes != TPlanes::Given; }

}  // namespace

// Only one of three branches stores anything. A density picture keeps only the axes it contours,
// and any other picture keeps whole records.
void TStereonet::Add(const TPlotRecord& record) {
    if (DrawsPoleDensity()) {
        // The pole's trend is the dip direction plus 180 and its plunge is 90 minus the dip, as
        // PoleVector uses. For example, dip direction 120 and dip 30 give a pole at trend 300,
        // plunge 60.
        if (DrawsGiven(options_.Planes))
            poles_.push_back(AxisOf(record.Given.DipDirection + 180.0, 90.0 - record.Given.Dip));
        if (DrawsAuxiliary(options_.Planes) && record.HasAuxiliary)
            poles_.push_back(AxisOf(record.Auxiliary.DipDirection + 180.0, 90.0 - record.Auxiliary.Dip));
    } else if (DrawsAxisDensity()) {
        // A record without axes adds nothing to the P and T densities; B is never kept here.
        if (record.HasAxes) {
            pAxes_.push_back(AxisOf(record.P.Trend, record.P.Plunge));
            tAxes_.push_back(AxisOf(record.T.Trend, record.T.Plunge));
        }
    } else {
        records_.push_back(record);
    }
    // A density computed before this record would now be stale, so the next request rebuilds it.
    poleDensity_.reset();
    pDensity_.reset();
    tDensity_.reset();
}

// The first call fills the mutable cache from a const method, so two threads making that first
// call at once would both write it.
const TDensityGrid& TStereonet::PoleDensity() const {
    if (!poleDensity_) poleDensity_ = ExponentialKamb(options_.Net, poles_);
    return *poleDensity_;
}
const TDensityGrid& TStereonet::PDensity() const {
    if (!pDensity_) pDensity_ = ExponentialKamb(options_.Net, pAxes_);
    return *pDensity_;
}
const TDensityGrid& TStereonet::TDensity() const {
    if (!tDensity_) tDensity_ = ExponentialKamb(options_.Net, tAxes_);
    return *tDensity_;
}

// Filling the caches here lets later drawing only read them.
void TStereonet::ComputeDensities(const std::function<bool()>& stop) const {
    // Kept only when complete; an unwanted picture is dropped anyway.
    const auto make = [&](std::optional<TDensityGrid>& cache, const std::vector<TAxis3>& axes) {
        // A cache that is already filled is kept, so a second call costs nothing.
        if (cache) return true;
        std::optional<TDensityGrid> grid = stop ? ExponentialKamb(options_.Net, axes, stop) : ExponentialKamb(options_.Net, axes);
        // An empty result means stop ended the work; the cache stays empty and drawing will make
        // the grid itself.
        if (!grid) return false;
        cache = std::move(grid);
        return true;
    };
    if (DrawsPoleDensity()) make(poleDensity_, poles_);
    // T is made only once P has completed, so a stop during P skips T as well.
    if (DrawsAxisDensity() && make(pDensity_, pAxes_)) make(tDensity_, tAxes_);
}

// The message names what the pole density replaces. Pt never draws pole densities, so the other
// wording always concerns Hoeppener.
std::string TStereonet::Warning() const {
    if (!DrawsPoleDensity()) return {};
    return "Over " + std::to_string(kMaxDrawnPlaneRecords) + " records: the poles' density is drawn instead of " +
           (options_.Kind == TPlotKind::Angelier ? "great circles" : "poles and arrows");
}

// ---------------------------------------------------------------------------
// Drawing.

namespace {

constexpr TColour kBlack{0, 0, 0};
constexpr TColour kGridColour{0.78, 0.78, 0.78};
constexpr TColour kNoteColour{0.60, 0.0, 0.0};
// The index of a letter in this string orders the colour groups S, D, R, N; any other letter falls
// into a fifth group, index 4.
constexpr const char* kSenses = "SDRN";

// Each TPainter draws one picture onto one cairo context. It converts net units to picture units
// through the layout, and every size is a multiple of u_.
class TPainter {
public:
    TPainter(cairo_t* cr, const TStereonet& net, double side)
        : cr_(cr), net_(net), layout_(NetLayout(side)), u_(layout_.Unit), side_(side) {}

    void Draw();

private:
    // Net x grows east, as picture x does.
    double X(TPoint2 p) const { return layout_.CentreX + p.x * layout_.Radius; }
    // Picture y grows downwards, so north is subtracted. With side 800, the point (0, 1) lands at
    // y = 392 − 264 = 128.
    double Y(TPoint2 p) const { return layout_.CentreY - p.y * layout_.Radius; }
    void SetColour(const TColour& c) { cairo_set_source_rgb(cr_, c.r, c.g, c.b); }
    void MoveTo(TPoint2 p) { cairo_move_to(cr_, X(p), Y(p)); }
    void LineTo(TPoint2 p) { cairo_line_to(cr_, X(p), Y(p)); }

    void AddGreatCircle(double dipDirection, double dip);
    void AddSmallCircle(const TDir3& axis, double halfAngle);
    void AddDot(TPoint2 p, double radius);
    void AddArrow(double x0, double y0, double dx, double dy, double length, std::vector<double>& heads);
    void FillHeads(const std::vector<double>& heads);
    void AddContours(const TDensityGrid& grid);

    void DrawGrid();
    void DrawPrimitive();
    void DrawAngelier();
    void DrawHoeppener();
    void DrawAxes();
    void DrawDensity(const TDensityGrid& grid, const TColour& colour);
    void DrawTexts();
    void DrawLegend();

    // Text helpers: the text drawn at (x, y) of its baseline, aligned left
    // (align 0), centred (0.5) or right (1), in at most width.
    void Text(const std::string& text, double x, double y, double size, double align, double width,
              bool bold = false);
    double TextWidth(const std::string& text, double size, bool bold = false);
    std::string LevelsText(const std::vector<double>& levels) const;

    cairo_t* cr_;
    const TStereonet& net_;
    TNetLayout layout_;
    double u_;
    double side_;
};

// A horizontal plane has no strike to run along, so its great circle is drawn as the primitive
// circle itself.
void TPainter::AddGreatCircle(double dipDirection, double dip) {
    if (dip == 0.0) {
        // A new sub-path keeps the arc from being joined by a line to the current point.
        cairo_new_sub_path(cr_);
        cairo_arc(cr_, layout_.CentreX, layout_.CentreY, layout_.Radius, 0, 2 * std::numbers::pi);
        return;
    }
    const TGreatCircle pieces = GreatCircle(net_.Options().Net, dipDirection, dip);
    // The pieces join end to end, so one move to the first start point is enough.
    MoveTo(pieces[0].p0);
    for (const TCubic& c : pieces) cairo_curve_to(cr_, X(c.p1), Y(c.p1), X(c.p2), Y(c.p2), X(c.p3), Y(c.p3));
}

// The axis must be a horizontal unit vector; then v below is a unit vector for every t, since c² +
// s²(cos² t + sin² t) = 1.
void TPainter::AddSmallCircle(const TDir3& axis, double halfAngle) {
    // The lower half of the cone of lines at halfAngle from a horizontal axis.
    const TDir3 across{-axis.e, axis.n, 0.0};
    // across is the axis turned 90° in the horizontal plane.
    const double c = std::cos(halfAngle), s = std::sin(halfAngle);
    constexpr int kSteps = 72;
    // As t goes from 0 to π, sin t ≥ 0 keeps every point on the lower half. The 73 points form a
    // polyline of 72 segments.
    for (int i = 0; i <= kSteps; ++i) {
        const double t = std::numbers::pi * i / kSteps;
        const TDir3 v{c * axis.n + s * std::cos(t) * across.n, c * axis.e + s * std::cos(t) * across.e,
                      s * std::sin(t)};
        const TPoint2 p = ProjectUnflipped(net_.Options().Net, v);
        if (i == 0) MoveTo(p); else LineTo(p);
    }
}

// The radius is in picture units, so dots keep their size whatever the net type.
void TPainter::AddDot(TPoint2 p, double radius) {
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, X(p), Y(p), radius, 0, 2 * std::numbers::pi);
}

// A shaft from (x0, y0) along the unit direction (dx, dy) in picture
// coordinates; its head is kept for one fill later.
void TPainter::AddArrow(double x0, double y0, double dx, double dy, double length, std::vector<double>& heads) {
    // The head is 1.3 units long and 1.1 units wide at its base.
    const double head = 1.3 * u_, halfWidth = 0.55 * u_;
    const double x1 = x0 + dx * length, y1 = y0 + dy * length;
    cairo_move_to(cr_, x0, y0);
    // The shaft stops 0.8 of a head short of the tip, so its end lies inside the filled triangle
    // and never shows past the point.
    cairo_line_to(cr_, x1 - dx * head * 0.8, y1 - dy * head * 0.8);
    const double bx = x1 - dx * head, by = y1 - dy * head;
    // Each head takes six numbers: the tip, then the two base corners offset across the shaft by
    // (−dy, dx).
    heads.insert(heads.end(), {x1, y1, bx - dy * halfWidth, by + dx * halfWidth, bx + dy * halfWidth, by - dx * halfWidth});
}

// The values are read in sixes; a trailing group of fewer than six is skipped. All heads share one
// fill.
void TPainter::FillHeads(const std::vector<double>& heads) {
    for (std::size_t i = 0; i + 5 < heads.size(); i += 6) {
        cairo_move_to(cr_, heads[i], heads[i + 1]);
        cairo_line_to(cr_, heads[i + 2], heads[i + 3]);
        cairo_line_to(cr_, heads[i + 4], heads[i + 5]);
        cairo_close_path(cr_);
    }
    cairo_fill(cr_);
}

// The centre cross is drawn even when the grid is off.
void TPainter::DrawGrid() {
    // The centre, under the data.
    SetColour(kBlack);
    cairo_set_line_width(cr_, 0.15 * u_);
    cairo_move_to(cr_, layout_.CentreX - 0.8 * u_, layout_.CentreY);
    cairo_line_to(cr_, layout_.CentreX + 0.8 * u_, layout_.CentreY);
    cairo_move_to(cr_, layout_.CentreX, layout_.CentreY - 0.8 * u_);
    cairo_line_to(cr_, layout_.CentreX, layout_.CentreY + 0.8 * u_);
    cairo_stroke(cr_);
    if (!net_.Options().Grid) return;
    SetColour(kGridColour);
    cairo_set_line_width(cr_, 0.09 * u_);
    // Great circles through north and south, and small circles about the
    // north-south axis, every 10 degrees.
    for (int dip = 10; dip < 90; dip += 10) {
        AddGreatCircle(90.0, dip);
        AddGreatCircle(270.0, dip);
    }
    for (int angle = 10; angle < 90; angle += 10) {
        AddSmallCircle({1, 0, 0}, angle * std::numbers::pi / 180.0);
        AddSmallCircle({-1, 0, 0}, angle * std::numbers::pi / 180.0);
    }
    // The two diameters are the vertical planes, striking north–south and east–west.
    MoveTo({0, -1});
    LineTo({0, 1});
    MoveTo({-1, 0});
    LineTo({1, 0});
    // All grid lines are stroked as one path.
    cairo_stroke(cr_);
}

// This runs after the data, so the circle and north mark lie on top of any curves or contours.
void TPainter::DrawPrimitive() {
    SetColour(kBlack);
    cairo_set_line_width(cr_, 0.3 * u_);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, layout_.CentreX, layout_.CentreY, layout_.Radius, 0, 2 * std::numbers::pi);
    // The north mark: a tick above the circle and the letter.
    cairo_move_to(cr_, layout_.CentreX, layout_.CentreY - layout_.Radius);
    cairo_line_to(cr_, layout_.CentreX, layout_.CentreY - layout_.Radius - 2.2 * u_);
    cairo_stroke(cr_);
    // The letter's baseline sits 0.6 units above the tick, centred, so it clears the tick.
    Text("N", layout_.CentreX, layout_.CentreY - layout_.Radius - 2.8 * u_, 3.0 * u_, 0.5, 10 * u_, true);
}

// The planes of the records in the order of the sense letters, one path
// per letter and line style.
void TPainter::DrawAngelier() {
    const TStereonetOptions& o = net_.Options();
    // Dashes mark auxiliary planes only when both kinds are shown; with one kind, every plane is
    // solid.
    const bool dashAuxiliary = o.Planes == TPlanes::Both;
    auto forEachPlane = [&](auto&& use) {
        for (const TPlotRecord& r : net_.Records()) {
            if (DrawsGiven(o.Planes)) use(r.Given, false);
            if (DrawsAuxiliary(o.Planes) && r.HasAuxiliary) use(r.Auxiliary, dashAuxiliary);
        }
    };
    auto senseIndex = [](char s) {
        const char* p = std::strchr(kSenses, s);
        // A zero letter would match the string's terminator; the test gives it group 4, as any
        // unknown letter.
        return s != 0 && p ? static_cast<int>(p - kSenses) : 4;
    };
    cairo_set_line_width(cr_, 0.12 * u_);
    // Between the short lines of a flattened curve a bevel looks as a round
    // join does, at less cost.
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_BEVEL);
    // Solid planes are drawn first, then dashed ones on top. Within each pass the sense groups are
    // drawn in order, so later groups cover earlier ones. The records are therefore read ten
    // times.
    for (int dashed = 0; dashed < 2; ++dashed) {
        if (dashed) {
            const double dashes[] = {1.0 * u_, 0.6 * u_};
            cairo_set_dash(cr_, dashes, 2, 0);
        }
        for (int k = 0; k < 5; ++k) {
            SetColour(SenseColour(k < 4 ? kSenses[k] : 0));
            // One stroke per circle: cairo takes far longer over one path of
            // thousands of crossing curves than over each curve alone.
            forEachPlane([&](const TPlotPlane& p, bool dash) {
                // A plane is drawn only in its own pass and colour group.
                if (dash != static_cast<bool>(dashed) || senseIndex(p.Sense) != k) return;
                AddGreatCircle(p.DipDirection, p.Dip);
                cairo_stroke(cr_);
            });
        }
    }
    // The dash and the bevel join are reset so the arrows and dots are drawn plainly.
    cairo_set_dash(cr_, nullptr, 0, 0);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    // Slip lines as dots with the hanging wall's motion as arrows from them.
    const double dot = 0.55 * u_;
    cairo_set_line_width(cr_, 0.2 * u_);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    // For each sense group, all shafts form one path and are stroked once. The heads are then
    // filled, and the dots are filled last so they sit over the shaft ends.
    for (int k = 0; k < 5; ++k) {
        std::vector<double> heads;
        bool any = false;
        forEachPlane([&](const TPlotPlane& p, bool) {
            if (senseIndex(p.Sense) != k) return;
            const TPoint2 at = Project(o.Net, p.SlipAzimuth, p.SlipPlunge);
            const TPoint2 m = HangingWallMotion(p);
            // The shaft starts at the dot's edge and its tip ends 4 units from the slip point.
            // Picture y is flipped, hence −m.y. With u = 8 and motion east, a point at x = 400
            // gives a shaft from 404.4 to 432.
            AddArrow(X(at) + m.x * dot, Y(at) - m.y * dot, m.x, -m.y, 4.0 * u_ - dot, heads);
            any = true;
        });
        // A group with no planes is skipped, so nothing is stroked or filled in its colour.
        if (!any) continue;
        SetColour(SenseColour(k < 4 ? kSenses[k] : 0));
        cairo_stroke(cr_);
        FillHeads(heads);
        forEachPlane([&](const TPlotPlane& p, bool) {
            if (senseIndex(p.Sense) == k) AddDot(Project(o.Net, p.SlipAzimuth, p.SlipPlunge), dot);
        });
        cairo_fill(cr_);
    }
}

void TPainter::DrawHoeppener() {
    const TStereonetOptions& o = net_.Options();
    const bool hollowAuxiliary = o.Planes == TPlanes::Both;
    // half is half the arrow length, so each arrow is centred on its pole.
    const double dot = 0.55 * u_, half = 2.4 * u_;
    cairo_set_line_width(cr_, 0.2 * u_);
    for (int k = 0; k < 5; ++k) {
        const char sense = k < 4 ? kSenses[k] : 0;
        auto matches = [&](const TPlotPlane& p) {
            // strchr finds the string's terminator for a zero letter, so a zero sense needs its
            // own test to join the fifth group.
            return k < 4 ? p.Sense == sense : std::strchr(kSenses, p.Sense) == nullptr || p.Sense == 0;
        };
        std::vector<double> heads;
        std::vector<TPoint2> solid, hollow;
        for (const TPlotRecord& r : net_.Records()) {
            auto add = [&](const TPlotPlane& p, bool isHollow) {
                if (!matches(p)) return;
                const TPoint2 at = Project(o.Net, PoleVector(p.DipDirection, p.Dip));
                const TPoint2 m = HangingWallMotion(p);
                // The arrow runs from half a length behind the pole to half a length past it, 4.8
                // units in all.
                AddArrow(X(at) - m.x * half, Y(at) + m.y * half, m.x, -m.y, 2 * half, heads);
                (isHollow ? hollow : solid).push_back(at);
            };
            if (DrawsGiven(o.Planes)) add(r.Given, false);
            if (DrawsAuxiliary(o.Planes) && r.HasAuxiliary) add(r.Auxiliary, hollowAuxiliary);
        }
        // An empty sense group draws nothing.
        if (solid.empty() && hollow.empty()) continue;
        SetColour(SenseColour(sense));
        cairo_stroke(cr_);
        FillHeads(heads);
        for (const TPoint2& p : solid) AddDot(p, dot);
        cairo_fill(cr_);
        // Hollow dots are filled white under save and restore, which brings back the sense colour
        // for the outline. The path is preserved so the same circles are then stroked.
        for (const TPoint2& p : hollow) AddDot(p, dot);
        cairo_save(cr_);
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_fill_preserve(cr_);
        cairo_restore(cr_);
        cairo_set_line_width(cr_, 0.18 * u_);
        cairo_stroke(cr_);
        // The wider width is restored for the next group's shafts.
        cairo_set_line_width(cr_, 0.2 * u_);
    }
}

void TPainter::DrawAxes() {
    // Both densities share the net, each contoured in its own colour; T is drawn after P.
    if (net_.DrawsAxisDensity()) {
        DrawDensity(net_.PDensity(), kPColour);
        DrawDensity(net_.TDensity(), kTColour);
        return;
    }
    const TNet n = net_.Options().Net;
    // B first and smallest, then P circles, then T triangles.
    SetColour(kBColour);
    // Each B square is 1.2 units wide and is filled without an outline.
    const double b = 0.6 * u_;
    for (const TPlotRecord& r : net_.Records()) {
        if (!r.HasAxes) continue;
        const TPoint2 p = Project(n, r.B.Trend, r.B.Plunge);
        cairo_rectangle(cr_, X(p) - b, Y(p) - b, 2 * b, 2 * b);
    }
    cairo_fill(cr_);
    cairo_set_line_width(cr_, 0.12 * u_);
    // The first pass adds P circles and the second T triangles. Each pass is filled in its colour
    // and then outlined in black from the preserved path.
    for (int which = 0; which < 2; ++which) {
        for (const TPlotRecord& r : net_.Records()) {
            if (!r.HasAxes) continue;
            const TPlotAxis& a = which == 0 ? r.P : r.T;
            const TPoint2 p = Project(n, a.Trend, a.Plunge);
            if (which == 0) {
                AddDot(p, 1.1 * u_);
            } else {
                // The triangle's corners lie on a circle of radius s. The offsets 0.87 and 0.5
                // place them 120° apart, so the triangle is equilateral.
                const double s = 1.4 * u_;
                cairo_move_to(cr_, X(p), Y(p) - s);
                cairo_line_to(cr_, X(p) + 0.87 * s, Y(p) + 0.5 * s);
                cairo_line_to(cr_, X(p) - 0.87 * s, Y(p) + 0.5 * s);
                cairo_close_path(cr_);
            }
        }
        SetColour(which == 0 ? kPColour : kTColour);
        cairo_fill_preserve(cr_);
        SetColour(kBlack);
        cairo_stroke(cr_);
    }
}

void TPainter::DrawDensity(const TDensityGrid& grid, const TColour& colour) {
    // When the peak is too low for any level, nothing is drawn; the legend then states this.
    const std::vector<double> levels = ContourLevels(grid.Max);
    if (levels.empty()) return;
    cairo_save(cr_);
    // A pending path is cleared first, so the clip is the primitive circle alone. Contour lines
    // that run past the circle are cut there.
    cairo_new_path(cr_);
    cairo_arc(cr_, layout_.CentreX, layout_.CentreY, layout_.Radius, 0, 2 * std::numbers::pi);
    cairo_clip(cr_);
    SetColour(colour);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    // Each level is stroked on its own so that it can take its own width: level 0 gets 0.14 units
    // and level 2 gets 0.24.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        for (const std::vector<TPoint2>& line : ContourLines(grid, levels[i])) {
            MoveTo(line.front());
            for (std::size_t k = 1; k < line.size(); ++k) LineTo(line[k]);
        }
        // The higher the level, the wider its line.
        cairo_set_line_width(cr_, (0.14 + 0.05 * static_cast<double>(i)) * u_);
        cairo_stroke(cr_);
    }
    // Restoring removes the clip and the colour before the primitive circle is drawn.
    cairo_restore(cr_);
}

void TPainter::Text(const std::string& text, double x, double y, double size, double align, double width,
                    bool bold) {
    DrawText(cr_, text, x, y, size, align, width, bold);
}

double TPainter::TextWidth(const std::string& text, double size, bool bold) {
    // The qualification is needed because inside the class, the member TextWidth hides the free
    // function of the same name.
    return plot::TextWidth(cr_, text, size, bold);
}

std::string TPainter::LevelsText(const std::vector<double>& levels) const {
    if (levels.empty()) return "Exponential Kamb density: below 2 \u03c3 everywhere, no contour";
    std::string s = "Exponential Kamb density, contours at ";
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (i > 0) s += ", ";
        // Levels are shown as whole numbers, with any fraction cut off: 2.0, 4.0 and 6.0 read "2,
        // 4, 6".
        s += std::to_string(static_cast<long long>(levels[i]));
    }
    return s + " \u03c3";
}

void TPainter::DrawTexts() {
    const TStereonetOptions& o = net_.Options();
    SetColour(kBlack);
    const std::string count = "Number of Data = " + std::to_string(net_.RecordCount());
    const double countWidth = TextWidth(count, 3.0 * u_);
    // The file name gets the width left of the count, less a gap of 3 units. With the count
    // right-aligned at 97 units and measured at width w, the name starts at 3 units and ends by 94
    // units − w.
    Text(o.FileName, 3 * u_, 5 * u_, 3.2 * u_, 0, 94 * u_ - countWidth - 3 * u_, true);
    Text(count, 97 * u_, 5 * u_, 3.0 * u_, 1, 40 * u_);
    Text(o.Net == TNet::Schmidt ? "Schmidt net (equal area), lower hemisphere"
                                : "Wulff net (equal angle), lower hemisphere",
         3 * u_, 9 * u_, 2.3 * u_, 0, 45 * u_);
    const char* kind = o.Kind == TPlotKind::Angelier    ? "Angelier: planes and slip lines"
                       : o.Kind == TPlotKind::Hoeppener ? "Hoeppener: poles and slip directions"
                                                        : "P, T and B axes";
    Text(kind, 97 * u_, 9 * u_, 2.3 * u_, 1, 40 * u_);
}

void TPainter::DrawLegend() {
    const TStereonetOptions& o = net_.Options();
    // The three legend rows sit below the net, which ends at 82 units.
    const double row1 = 90 * u_, row2 = 94.5 * u_, row3 = 98.5 * u_, size = 2.3 * u_;
    // Each swatch is a 4-unit line set 0.8 units above the first baseline. The dash is cleared
    // after every swatch, so later strokes are solid.
    auto swatchLine = [&](double x, const TColour& c, bool dashed) {
        SetColour(c);
        cairo_set_line_width(cr_, 0.3 * u_);
        if (dashed) {
            const double dashes[] = {1.0 * u_, 0.6 * u_};
            cairo_set_dash(cr_, dashes, 2, 0);
        }
        cairo_move_to(cr_, x, row1 - 0.8 * u_);
        cairo_line_to(cr_, x + 4 * u_, row1 - 0.8 * u_);
        cairo_stroke(cr_);
        cairo_set_dash(cr_, nullptr, 0, 0);
    };
    // A pole density replaces every per-record symbol, so its legend shows only the line, the
    // levels and the warning in red.
    if (net_.DrawsPoleDensity()) {
        swatchLine(5 * u_, kBlack, false);
        SetColour(kBlack);
        Text("Poles of the planes", 10.5 * u_, row1, size, 0, 40 * u_);
        Text(LevelsText(ContourLevels(net_.PoleDensity().Max)), 5 * u_, row2, size, 0, 90 * u_);
        SetColour(kNoteColour);
        Text(net_.Warning(), 5 * u_, row3, size, 0, 90 * u_);
        return;
    }
    if (o.Kind == TPlotKind::Pt) {
        if (net_.DrawsAxisDensity()) {
            swatchLine(5 * u_, kPColour, false);
            SetColour(kBlack);
            Text("P axes", 10.5 * u_, row1, size, 0, 20 * u_);
            swatchLine(30 * u_, kTColour, false);
            SetColour(kBlack);
            Text("T axes", 35.5 * u_, row1, size, 0, 20 * u_);
            // The legend lists levels for the larger of the two peaks.
            const float max = std::max(net_.PDensity().Max, net_.TDensity().Max);
            Text(LevelsText(ContourLevels(max)), 5 * u_, row2, size, 0, 90 * u_);
            return;
        }
        // The symbols sit at 6, 31 and 56 units, each followed by its label.
        const double y = row1 - 0.8 * u_;
        // The same symbols as on the net.
        cairo_set_line_width(cr_, 0.12 * u_);
        cairo_new_sub_path(cr_);
        cairo_arc(cr_, 6 * u_, y, 1.1 * u_, 0, 2 * std::numbers::pi);
        SetColour(kPColour);
        cairo_fill_preserve(cr_);
        SetColour(kBlack);
        cairo_stroke(cr_);
        Text("P axis", 8 * u_, row1, size, 0, 20 * u_);
        const double s = 1.4 * u_, tx = 31 * u_;
        cairo_move_to(cr_, tx, y - s);
        cairo_line_to(cr_, tx + 0.87 * s, y + 0.5 * s);
        cairo_line_to(cr_, tx - 0.87 * s, y + 0.5 * s);
        cairo_close_path(cr_);
        SetColour(kTColour);
        cairo_fill_preserve(cr_);
        SetColour(kBlack);
        cairo_stroke(cr_);
        Text("T axis", 33 * u_, row1, size, 0, 20 * u_);
        cairo_rectangle(cr_, 56 * u_ - 0.6 * u_, y - 0.6 * u_, 1.2 * u_, 1.2 * u_);
        SetColour(kBColour);
        cairo_fill(cr_);
        Text("B axis", 58 * u_, row1, size, 0, 20 * u_);
        bool anyAxes = false;
        // Records() holds every added record here, because no density is drawn.
        for (const TPlotRecord& r : net_.Records()) anyAxes = anyAxes || r.HasAxes;
        // An empty picture gets no note; only records without any axes do.
        if (!anyAxes && net_.RecordCount() > 0) Text("The data hold no axes", 5 * u_, row2, size, 0, 90 * u_);
        return;
    }
    // These labels follow the order of kSenses. The grey group of other letters has no legend
    // entry.
    const char* names[] = {"S sinistral", "D dextral", "R reverse", "N normal"};
    for (int k = 0; k < 4; ++k) {
        // The four entries are 23 units apart, starting at 5 units.
        const double x = (5 + 23 * k) * u_;
        const TColour c = SenseColour(kSenses[k]);
        if (o.Kind == TPlotKind::Angelier) {
            swatchLine(x, c, false);
        } else {
            SetColour(c);
            cairo_new_sub_path(cr_);
            cairo_arc(cr_, x + 2 * u_, row1 - 0.8 * u_, 0.55 * u_, 0, 2 * std::numbers::pi);
            cairo_fill(cr_);
        }
        SetColour(kBlack);
        Text(names[k], x + 5.5 * u_, row1, size, 0, 16 * u_);
    }
    SetColour(kBlack);
    std::string line = o.Kind == TPlotKind::Angelier ? "Great circles: planes; dots: slip lines; arrows: hanging wall's motion"
                                                     : "Dots: poles of the planes; arrows: hanging wall's motion";
    // The marks for auxiliary planes match the drawing: dashed lines for Angelier and hollow dots
    // for Hoeppener.
    if (o.Planes == TPlanes::Both)
        line += o.Kind == TPlotKind::Angelier ? "; dashed: auxiliary planes" : "; hollow: auxiliary planes";
    Text(line, 5 * u_, row2, size, 0, 90 * u_);
}

// The order matters. The background comes first, then the grid, the data and the primitive circle
// over them, and last the texts and legend.
void TPainter::Draw() {
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_rectangle(cr_, 0, 0, side_, side_);
    cairo_fill(cr_);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    // A quarter pixel from the true curve on pixels; vector outputs keep the
    // curves themselves.
    cairo_set_tolerance(cr_, 0.25);
    DrawGrid();
    // A pole density replaces Angelier or Hoeppener symbols; it is never chosen for the Pt kind,
    // which handles its own density in DrawAxes.
    if (net_.DrawsPoleDensity()) {
        DrawDensity(net_.PoleDensity(), kBlack);
    } else {
        switch (net_.Options().Kind) {
            case TPlotKind::Angelier: DrawAngelier(); break;
            case TPlotKind::Hoeppener: DrawHoeppener(); break;
            case TPlotKind::Pt: DrawAxes(); break;
        }
    }
    DrawPrimitive();
    DrawTexts();
    DrawLegend();
}

}  // namespace

namespace {

// The drawing holds net by reference, so it must not outlive net. Each call builds a new painter
// for the side it is given.
TDrawing Drawing(const TStereonet& net) {
    return [&net](cairo_t* cr, double side) { TPainter(cr, net, side).Draw(); };
}

}  // namespace

// Every output goes through the same drawing, so files and images differ only in their surface.
void WritePicture(const TStereonet& net, TPictureFormat format, int pngSide, const TPictureSink& sink) {
    WriteDrawing(Drawing(net), format, pngSide, sink);
}

std::vector<unsigned char> PictureBytes(const TStereonet& net, TPictureFormat format, int pngSide) {
    return DrawingBytes(Drawing(net), format, pngSide);
}

void SavePicture(const TStereonet& net, const std::string& path, TPictureFormat format, int pngSide) {
    SaveDrawing(Drawing(net), path, format, pngSide);
}

// This draws with the same painter as Drawing.
TImage RenderImage(const TStereonet& net, int side) {
    return RenderDrawing([&](cairo_t* cr, double s) { TPainter(cr, net, s).Draw(); }, side);
}

}  // namespace pelvaro::plot
