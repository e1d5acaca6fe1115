// The drawing of the stress pictures with cairo.
#include "plot/stress_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "mechanism/mechanism.h"
#include "plot/cairo_picture.h"

namespace pelvaro::plot {

// Matching is exact and case-sensitive, so "Mohr" or "stress " gives nullopt; each accepted name
// is the one StressPlotKindName returns for that kind.
std::optional<TStressPlotKind> StressPlotKindOfName(std::string_view name) {
    if (name == "stress") return TStressPlotKind::Stress;
    if (name == "mohr") return TStressPlotKind::Mohr;
    if (name == "ratio") return TStressPlotKind::Ratio;
    return std::nullopt;
}

const char* StressPlotKindName(TStressPlotKind kind) {
    switch (kind) {
        case TStressPlotKind::Stress: return "stress";
        case TStressPlotKind::Mohr: return "mohr";
        case TStressPlotKind::Ratio: return "ratio";
    }
    // Reached only for a value outside the three enumerators, such as one made by a cast; it falls
    // back to the name of the default kind.
    return "stress";
}

// Bins by floor(R * kRatioBins) clamped into 0..kRatioBins-1: R = 0.37 gives floor(7.4) = 7, R = 1
// gives 20, clamped to 19, so it lands in the last bin; a negative R counts in bin 0 and an R
// above 1 in bin 19.
std::array<std::size_t, kRatioBins> RatioCounts(const stress::TStressResult& result) {
    std::array<std::size_t, kRatioBins> counts{};
    for (const stress::TRealization& x : result.Realizations) {
        // NaN and infinite ratios are skipped, so the counts can sum to fewer than the number of
        // realizations.
        if (!std::isfinite(x.R)) continue;
        const int bin = std::clamp(static_cast<int>(std::floor(x.R * kRatioBins)), 0, kRatioBins - 1);
        ++counts[static_cast<std::size_t>(bin)];
    }
    return counts;
}

// Only the Stress kind draws the data's P and T axes, so for Mohr and Ratio the faults are not
// read and DataP and DataT stay empty; the result is shared, so the picture keeps it alive while
// it is drawn.
TStressPicture::TStressPicture(TStressPlotOptions options, std::shared_ptr<const stress::TStressResult> result,
                               std::span<const stress::TFault> faults)
    : options_(std::move(options)), result_(std::move(result)) {
    if (options_.Kind != TStressPlotKind::Stress) return;
    p_.reserve(faults.size());
    t_.reserve(faults.size());
    for (const stress::TFault& f : faults) {
        // P along n - u, T along n + u, as the mechanism unit takes them.
        const TAxis p = AxisOfVector(f.N[0] - f.U[0], f.N[1] - f.U[1], f.N[2] - f.U[2]);
        const TAxis t = AxisOfVector(f.N[0] + f.U[0], f.N[1] + f.U[1], f.N[2] + f.U[2]);
        p_.push_back({p.Trend, p.Plunge});
        t_.push_back({t.Trend, t.Plunge});
    }
}

namespace {
// The Mohr diagram's unit of stress, in hundredths of the side.
constexpr double kMohrScale = 38.0;
}  // namespace

// u is a hundredth of the side, and normal and shear use the same factor, so circles stay round.
// With side 1000: (0, 0) lands at (540, 720) and (1, 1) at (540 + 380, 720 - 380) = (920, 340);
// shear is subtracted because picture y grows downwards.
TPoint2 MohrPoint(double side, double normal, double shear) {
    const double u = side / 100.0;
    return {54.0 * u + normal * kMohrScale * u, 72.0 * u - shear * kMohrScale * u};
}

// R from 0 to 1 spans 80 hundredths from x = 12u, and share 1 rises 60 hundredths from y = 80u.
// With side 500 (u = 5): r = 0.5, share = 1 gives (60 + 200, 400 - 300) = (260, 100).
TPoint2 RatioPoint(double side, double r, double share) {
    const double u = side / 100.0;
    return {12.0 * u + r * 80.0 * u, 80.0 * u - share * 60.0 * u};
}

namespace {

constexpr TColour kBlack{0, 0, 0};
constexpr TColour kAxisColour{0.35, 0.35, 0.35};
constexpr TColour kNoteColour{0.60, 0.0, 0.0};
// Above this many symbols each is a small square: a million arcs take
// cairo seconds, a million squares a fraction of that.
constexpr std::size_t kManySymbols = 5000;

// Non-finite values print as "-". Adding 0.0 turns an exact negative zero into positive zero, so
// -0.0 prints "0.0" and not "-0.0".
std::string Fixed(double v, int decimals) {
    if (!std::isfinite(v)) return "-";
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimals, v + 0.0);
    return b;
}

// %g drops trailing zeros: 95 gives "95%", 99.5 gives "99.5%".
std::string Level(double confidence) {
    char b[32];
    std::snprintf(b, sizeof b, "%g%%", confidence);
    return b;
}

// Made fresh for each draw. It holds references to the picture and its result, so both must
// outlive Draw; every length is a multiple of u_, a hundredth of the side, so the layout scales
// with the requested size.
class TStressPainter {
public:
    TStressPainter(cairo_t* cr, const TStressPicture& picture, double side)
        : cr_(cr), picture_(picture), r_(picture.Result()), side_(side), u_(side / 100.0), layout_(NetLayout(side)) {}

    // The white square is filled first and the title drawn last, so the title lies over whatever
    // the kind's body drew; the lower tolerance makes cairo flatten the many arcs more finely.
    void Draw() {
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_rectangle(cr_, 0, 0, side_, side_);
        cairo_fill(cr_);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        cairo_set_tolerance(cr_, 0.25);
        switch (picture_.Options().Kind) {
            case TStressPlotKind::Stress: DrawNet(); break;
            case TStressPlotKind::Mohr: DrawMohr(); break;
            case TStressPlotKind::Ratio: DrawRatio(); break;
        }
        DrawTitle();
    }

private:
    void SetColour(const TColour& c) { cairo_set_source_rgb(cr_, c.r, c.g, c.b); }
    void Text(const std::string& text, double x, double y, double size, double align, double width, bool bold = false) {
        DrawText(cr_, text, x, y, size, align, width, bold);
    }
    // The net's point of a direction, in picture coordinates.
    TPoint2 NetPoint(double trend, double plunge) const {
        // Project's coordinates are scaled by the layout's radius about its centre; y is negated
        // because picture y grows downwards.
        const TPoint2 p = Project(picture_.Options().Net, trend, plunge);
        return {layout_.CentreX + p.x * layout_.Radius, layout_.CentreY - p.y * layout_.Radius};
    }
    void AddCircle(TPoint2 p, double radius) {
        // A new sub-path keeps cairo from joining this arc to the previous point with a line, so
        // many circles can gather in one path and be filled at once.
        cairo_new_sub_path(cr_);
        cairo_arc(cr_, p.x, p.y, radius, 0, 2 * std::numbers::pi);
    }
    void AddTriangle(TPoint2 p, double s) {
        // An upward-pointing triangle with its corners at distance s from p: 0.87 and 0.5 are
        // roughly cos 30 and sin 30 degrees.
        cairo_move_to(cr_, p.x, p.y - s);
        cairo_line_to(cr_, p.x + 0.87 * s, p.y + 0.5 * s);
        cairo_line_to(cr_, p.x - 0.87 * s, p.y + 0.5 * s);
        cairo_close_path(cr_);
    }
    void AddSquare(TPoint2 p, double half) { cairo_rectangle(cr_, p.x - half, p.y - half, 2 * half, 2 * half); }
    // The symbol of sigma1 (circle), sigma2 (square) or sigma3 (triangle).
    void AddSigma(int k, TPoint2 p, double size) {
        // Any k other than 0 or 1 gives the triangle; the size factors make the three shapes look
        // about equally large.
        if (k == 0) AddCircle(p, size);
        else if (k == 1) AddSquare(p, 0.85 * size);
        else AddTriangle(p, 1.25 * size);
    }
    // fill_preserve keeps the path for the outline, and the stroke then clears it, so callers fill
    // each symbol straight after adding it; shapes still pending would be outlined too.
    void FillAndOutline(const TColour& fill, double line) {
        SetColour(fill);
        cairo_fill_preserve(cr_);
        SetColour(kBlack);
        cairo_set_line_width(cr_, line);
        cairo_stroke(cr_);
    }

    void DrawTitle();
    void DrawNet();
    void DrawMohr();
    void DrawRatio();

    cairo_t* cr_;
    const TStressPicture& picture_;
    // Bound once from picture.Result(), which dereferences the picture's shared result.
    const stress::TStressResult& r_;
    double side_, u_;
    TNetLayout layout_;
};

// The count is measured first so the file name gets only the width left of it: with side 1000 and
// a count 200 wide, the name may take 940 - 200 - 30 = 710.
void TStressPainter::DrawTitle() {
    const TStressPlotOptions& o = picture_.Options();
    SetColour(kBlack);
    const std::string count = "Number of Data = " + std::to_string(r_.Mechanisms);
    const double countWidth = TextWidth(cr_, count, 3.0 * u_);
    Text(o.FileName, 3 * u_, 5 * u_, 3.2 * u_, 0, 94 * u_ - countWidth - 3 * u_, true);
    Text(count, 97 * u_, 5 * u_, 3.0 * u_, 1, 40 * u_);
    const char* what = o.Kind == TStressPlotKind::Stress ? "Principal stress axes, lower hemisphere"
                       : o.Kind == TStressPlotKind::Mohr ? "Mohr circles of the normalised stress"
                                                         : "Shape ratio R over the realizations";
    Text(what, 3 * u_, 9 * u_, 2.3 * u_, 0, 50 * u_);
    // The friction is added only when finite, so a result without one shows just the plane rule.
    std::string planes = r_.Planes == stress::TPlaneRule::Given ? "Planes as given" : "Planes by instability";
    if (std::isfinite(r_.Friction)) planes += ", friction " + Fixed(r_.Friction, 2);
    Text(planes, 97 * u_, 9 * u_, 2.3 * u_, 1, 42 * u_);
}

// Layers in order: centre cross, pale data axes, realization clouds, primitive circle and north
// mark, optimum axes, then the legend; each later layer covers the earlier ones.
void TStressPainter::DrawNet() {
    const TNetLayout& l = layout_;
    // The centre.
    SetColour(kBlack);
    cairo_set_line_width(cr_, 0.15 * u_);
    cairo_move_to(cr_, l.CentreX - 0.8 * u_, l.CentreY);
    cairo_line_to(cr_, l.CentreX + 0.8 * u_, l.CentreY);
    cairo_move_to(cr_, l.CentreX, l.CentreY - 0.8 * u_);
    cairo_line_to(cr_, l.CentreX, l.CentreY + 0.8 * u_);
    cairo_stroke(cr_);

    // The data's P and T axes, pale, beneath everything of the stress.
    const std::span<const TPlotAxis> ps = picture_.DataP(), ts = picture_.DataT();
    // Judged by the P count alone; the constructor pushes P and T in pairs, so T has the same
    // count. Above the limit both become small squares.
    const bool many = ps.size() > kManySymbols;
    // Each pass gathers every symbol of one kind into one path and fills it once, P first, then T.
    for (int which = 0; which < 2; ++which) {
        for (const TPlotAxis& a : which == 0 ? ps : ts) {
            const TPoint2 p = NetPoint(a.Trend, a.Plunge);
            if (many) AddSquare(p, 0.25 * u_);
            else if (which == 0) AddCircle(p, 0.75 * u_);
            else AddTriangle(p, 1.0 * u_);
        }
        SetColour(which == 0 ? kDataPColour : kDataTColour);
        cairo_fill(cr_);
    }

    // The realizations' axes, one cloud per axis.
    for (int k = 0; k < 3; ++k) {
        // One fill per principal axis, so the sigma3 cloud is filled last and lies over the other
        // two; these dots are circles whatever their number.
        for (const stress::TRealization& x : r_.Realizations) {
            const TAxis& a = x.Axes[static_cast<std::size_t>(k)];
            AddCircle(NetPoint(a.Trend, a.Plunge), 0.4 * u_);
        }
        SetColour(kSigmaColours[static_cast<std::size_t>(k)]);
        cairo_fill(cr_);
    }

    // The primitive circle and the north mark.
    SetColour(kBlack);
    cairo_set_line_width(cr_, 0.3 * u_);
    // The circle and the north tick become separate sub-paths of one path and are stroked
    // together.
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, l.CentreX, l.CentreY, l.Radius, 0, 2 * std::numbers::pi);
    cairo_move_to(cr_, l.CentreX, l.CentreY - l.Radius);
    cairo_line_to(cr_, l.CentreX, l.CentreY - l.Radius - 2.2 * u_);
    cairo_stroke(cr_);
    Text("N", l.CentreX, l.CentreY - l.Radius - 2.8 * u_, 3.0 * u_, 0.5, 10 * u_, true);

    // The optimum's axes on top.
    for (int k = 0; k < 3; ++k) {
        // Drawn after the primitive circle so the optimum's symbols lie over its outline.
        const TAxis& a = r_.Optimum.Axes[static_cast<std::size_t>(k)].Direction;
        AddSigma(k, NetPoint(a.Trend, a.Plunge), 1.3 * u_);
        FillAndOutline(kSigmaColours[static_cast<std::size_t>(k)], 0.18 * u_);
    }

    // The legend: each axis with its radius, then R and SHmax.
    const double row1 = 89 * u_, row2 = 93.5 * u_, row3 = 97.5 * u_, size = 2.3 * u_;
    // Without realizations there are no limits, so the plus-minus angles and the R interval are
    // left out of the legend.
    const bool limits = r_.RealizationsUsed > 0;
    const std::string level = Level(picture_.Options().Confidence);
    for (int k = 0; k < 3; ++k) {
        // Three columns at x = 5u, 36u and 67u, one per principal axis.
        const double x = (5 + 31 * k) * u_;
        AddSigma(k, {x + 1.2 * u_, row1 - 0.8 * u_}, 1.1 * u_);
        FillAndOutline(kSigmaColours[static_cast<std::size_t>(k)], 0.12 * u_);
        const TAxis& a = r_.Optimum.Axes[static_cast<std::size_t>(k)].Direction;
        // For example "σ1 123.4/5.6", then " ±7.8°" when limits exist.
        std::string text = "\u03c3" + std::to_string(k + 1) + " " + Fixed(a.Trend, 1) + "/" + Fixed(a.Plunge, 1);
        if (limits) text += " \u00b1" + Fixed(r_.AxisConfidence[static_cast<std::size_t>(k)], 1) + "\u00b0";
        SetColour(kBlack);
        Text(text, x + 3.5 * u_, row1, size, 0, 26 * u_);
    }
    std::string line = "R = " + Fixed(r_.Optimum.R, 3);
    if (limits) line += " (" + level + ": " + Fixed(r_.RInterval.Low, 3) + " to " + Fixed(r_.RInterval.High, 3) + ")";
    line += r_.Optimum.ShMaxDefined ? ", SHmax " + Fixed(r_.Optimum.ShMax, 1) + "\u00b0" : std::string(", SHmax undefined");
    line += std::string(", regime ") + RegimeText(r_.Optimum.Regime);
    Text(line, 5 * u_, row2, size, 0, 90 * u_);
    std::string note = limits ? "Small dots: the axes of " + std::to_string(r_.Realizations.size()) + " realizations"
                              : std::string("No realizations");
    if (!ps.empty()) note += "; pale: P (circles) and T (triangles) axes of the data";
    Text(note, 5 * u_, row3, size, 0, 90 * u_);
}

void TStressPainter::DrawMohr() {
    // With sigma1 = 1 and sigma3 = -1, R = (sigma1 - sigma2) / (sigma1 - sigma3) gives sigma2 = 1
    // - 2R: R = 0.3 gives 0.4; R = 0 puts sigma2 on sigma1 and collapses one inner circle to a
    // point.
    const double s1 = 1.0, s3 = -1.0, s2 = 1.0 - 2.0 * r_.Optimum.R;
    auto at = [&](double n, double t) { return MohrPoint(side_, n, t); };
    // The frame: the normal stress axis with ticks, the shear axis at -1.
    const TPoint2 origin = at(-1.1, 0), end = at(1.1, 0), top = at(-1.1, 1.1);
    SetColour(kAxisColour);
    cairo_set_line_width(cr_, 0.18 * u_);
    cairo_move_to(cr_, origin.x, origin.y);
    cairo_line_to(cr_, end.x, end.y);
    cairo_move_to(cr_, origin.x, origin.y);
    cairo_line_to(cr_, top.x, top.y);
    // Five ticks each way: normal stress at -1, -0.5, 0, 0.5, 1 below the axis and shear at 0,
    // 0.25 ... 1 left of the vertical axis, all stroked at once.
    for (int i = 0; i <= 4; ++i) {
        const double n = -1.0 + 0.5 * i;
        const TPoint2 p = at(n, 0);
        cairo_move_to(cr_, p.x, p.y);
        cairo_line_to(cr_, p.x, p.y + 1.0 * u_);
        const TPoint2 q = at(-1.1, 0.25 * i);
        cairo_move_to(cr_, q.x, q.y);
        cairo_line_to(cr_, q.x - 1.0 * u_, q.y);
    }
    cairo_stroke(cr_);
    SetColour(kBlack);
    for (int i = 0; i <= 4; ++i) {
        const double n = -1.0 + 0.5 * i;
        const TPoint2 p = at(n, 0);
        Text(Fixed(n, 1), p.x, p.y + 3.6 * u_, 2.2 * u_, 0.5, 8 * u_);
        const TPoint2 q = at(-1.1, 0.25 * i);
        Text(Fixed(0.25 * i, 2), q.x - 1.5 * u_, q.y + 0.8 * u_, 2.0 * u_, 1, 5 * u_);
    }
    Text("Normal stress (compression positive; \u03c31 = 1, \u03c33 = \u22121)", 54 * u_, 80.5 * u_, 2.3 * u_, 0.5, 80 * u_);
    // Save and restore confine the translation and rotation to the vertical label.
    cairo_save(cr_);
    cairo_translate(cr_, 3.0 * u_, at(0, 0.5).y);
    cairo_rotate(cr_, -std::numbers::pi / 2);
    Text("Shear stress", 0, 0, 2.3 * u_, 0.5, 40 * u_);
    cairo_restore(cr_);

    // The circles' upper halves.
    const std::array<std::array<double, 2>, 3> circles{{{s3, s1}, {s2, s1}, {s3, s2}}};
    cairo_set_line_width(cr_, 0.3 * u_);
    SetColour(kBlack);
    for (const auto& c : circles) {
        const TPoint2 centre = at((c[0] + c[1]) / 2, 0);
        // Half the span at the diagram's scale: the outer circle (-1, 1) has radius 38u about
        // at(0, 0).
        const double radius = (c[1] - c[0]) / 2 * kMohrScale * u_;
        cairo_new_sub_path(cr_);
        // With y downwards, angles from pi to 2 pi sweep through the top, so only the upper halves
        // are drawn.
        cairo_arc(cr_, centre.x, centre.y, radius, std::numbers::pi, 2 * std::numbers::pi);
    }
    cairo_stroke(cr_);
    for (int k = 0; k < 3; ++k) {
        const double v = k == 0 ? s1 : k == 1 ? s2 : s3;
        const TPoint2 p = at(v, 0);
        AddSigma(k, p, 0.9 * u_);
        FillAndOutline(kSigmaColours[static_cast<std::size_t>(k)], 0.12 * u_);
    }

    // The friction line: the planes of instability 1 (Vavryčuk 2014), where
    // shear - mu * normal reaches its largest value on the outer circle,
    // sqrt(1 + mu^2); it touches the circle.
    const bool friction = std::isfinite(r_.Friction) && r_.Friction > 0;
    if (friction) {
        // The line is shear = mu * normal + c; its distance from the centre is c / sqrt(1 + mu^2)
        // = 1, the outer radius. With mu = 0.6, c = 1.166 and the line meets zero shear at -1.944,
        // far left of the frame.
        const double mu = r_.Friction, c = std::sqrt(1 + mu * mu);
        cairo_save(cr_);
        const TPoint2 low = at(-1.1, 0), high = at(1.1, 1.1);
        cairo_rectangle(cr_, low.x, high.y, high.x - low.x, low.y - high.y);
        // The clip to the frame, -1.1..1.1 across and 0..1.1 up, trims both ends; restore removes
        // it before the planes are drawn.
        cairo_clip(cr_);
        const double n0 = -c / mu, n1 = 1.1;
        const TPoint2 a = at(n0, 0), b = at(n1, mu * n1 + c);
        SetColour(kFrictionColour);
        cairo_set_line_width(cr_, 0.3 * u_);
        cairo_move_to(cr_, a.x, a.y);
        cairo_line_to(cr_, b.x, b.y);
        cairo_stroke(cr_);
        cairo_restore(cr_);
    }

    // The chosen planes.
    const bool many = r_.Fits.size() > kManySymbols;
    for (const stress::TFit& f : r_.Fits) {
        if (many) AddSquare(at(f.Normal, f.Shear), 0.25 * u_);
        else AddCircle(at(f.Normal, f.Shear), 0.5 * u_);
    }
    SetColour(kPlaneColour);
    cairo_fill(cr_);

    const double row1 = 89 * u_, row2 = 93.5 * u_, row3 = 97.5 * u_, size = 2.3 * u_;
    SetColour(kBlack);
    std::string line = "Dots: the " + std::to_string(r_.Fits.size()) + " chosen planes";
    // Replaces the count only when mechanisms were read but no plane was kept.
    if (r_.Fits.empty() && r_.Mechanisms > 0) line = "The result holds no planes";
    Text(line, 5 * u_, row1, size, 0, 90 * u_);
    if (friction) {
        SetColour(kFrictionColour);
        cairo_set_line_width(cr_, 0.3 * u_);
        cairo_move_to(cr_, 5 * u_, row2 - 0.8 * u_);
        cairo_line_to(cr_, 9 * u_, row2 - 0.8 * u_);
        cairo_stroke(cr_);
        SetColour(kBlack);
        Text("Friction line, \u03bc = " + Fixed(r_.Friction, 2) + " (instability 1)", 10.5 * u_, row2, size, 0, 85 * u_);
    } else {
        Text("No friction line: the planes were taken as given at no single friction", 5 * u_, row2, size, 0, 90 * u_);
    }
    Text("R = " + Fixed(r_.Optimum.R, 3) + ", mean misfit " + Fixed(r_.MisfitMean, 1) + "\u00b0", 5 * u_, row3, size,
         0, 90 * u_);
}

void TStressPainter::DrawRatio() {
    const std::array<std::size_t, kRatioBins> counts = RatioCounts(r_);
    // tallest is zero when every R was non-finite or there were no realizations; then no bars are
    // drawn and the scale's top label reads 0.
    const std::size_t tallest = *std::max_element(counts.begin(), counts.end());
    auto at = [&](double r, double share) { return RatioPoint(side_, r, share); };

    // The bars.
    if (tallest > 0) {
        for (int i = 0; i < kRatioBins; ++i) {
            const std::size_t n = counts[static_cast<std::size_t>(i)];
            if (n == 0) continue;
            // Bin i spans i/20 to (i+1)/20 and its height is its share of the tallest: i = 7, n =
            // 30, tallest = 60 gives a bar from R 0.35 to 0.40, half the full height.
            const TPoint2 a = at(static_cast<double>(i) / kRatioBins, static_cast<double>(n) / static_cast<double>(tallest));
            const TPoint2 b = at(static_cast<double>(i + 1) / kRatioBins, 0);
            cairo_rectangle(cr_, a.x, a.y, b.x - a.x, b.y - a.y);
        }
        SetColour(kBarColour);
        // All bars are filled in one colour, then their outlines stroked together from the
        // preserved path.
        cairo_fill_preserve(cr_);
        SetColour(kBlack);
        cairo_set_line_width(cr_, 0.12 * u_);
        cairo_stroke(cr_);
    }

    // The frame with R's ticks and the counts' scale.
    const TPoint2 o = at(0, 0), e = at(1, 0), t = at(0, 1.05);
    SetColour(kAxisColour);
    cairo_set_line_width(cr_, 0.18 * u_);
    cairo_move_to(cr_, o.x, o.y);
    cairo_line_to(cr_, e.x, e.y);
    cairo_move_to(cr_, o.x, o.y);
    cairo_line_to(cr_, t.x, t.y);
    for (int i = 0; i <= 5; ++i) {
        const TPoint2 p = at(0.2 * i, 0);
        cairo_move_to(cr_, p.x, p.y);
        cairo_line_to(cr_, p.x, p.y + 1.0 * u_);
    }
    const TPoint2 peak = at(0, 1);
    cairo_move_to(cr_, peak.x, peak.y);
    cairo_line_to(cr_, peak.x - 1.0 * u_, peak.y);
    cairo_stroke(cr_);
    SetColour(kBlack);
    for (int i = 0; i <= 5; ++i) {
        const TPoint2 p = at(0.2 * i, 0);
        Text(Fixed(0.2 * i, 1), p.x, p.y + 3.6 * u_, 2.2 * u_, 0.5, 8 * u_);
    }
    Text("0", o.x - 1.5 * u_, o.y + 0.8 * u_, 2.0 * u_, 1, 8 * u_);
    Text(std::to_string(tallest), peak.x - 1.5 * u_, peak.y + 0.8 * u_, 2.0 * u_, 1, 9 * u_);
    Text("R = (\u03c31 \u2212 \u03c32) / (\u03c31 \u2212 \u03c33)", 52 * u_, 88.5 * u_, 2.3 * u_, 0.5, 80 * u_);

    const bool limits = r_.RealizationsUsed > 0;
    // The confidence interval dashed, the optimum solid.
    SetColour(kOptimumColour);
    if (limits) {
        // Dashes apply to both interval lines and are cleared afterwards, so the optimum's line
        // and anything after it are solid.
        const double dashes[] = {1.0 * u_, 0.6 * u_};
        cairo_set_dash(cr_, dashes, 2, 0);
        cairo_set_line_width(cr_, 0.25 * u_);
        for (const double r : {r_.RInterval.Low, r_.RInterval.High}) {
            const TPoint2 a = at(r, 0), b = at(r, 1.05);
            cairo_move_to(cr_, a.x, a.y);
            cairo_line_to(cr_, b.x, b.y);
        }
        cairo_stroke(cr_);
        cairo_set_dash(cr_, nullptr, 0, 0);
    }
    // Drawn after the interval, thicker and in the same colour, so it lies over a dashed line at
    // the same R.
    const TPoint2 a = at(r_.Optimum.R, 0), b = at(r_.Optimum.R, 1.05);
    cairo_set_line_width(cr_, 0.45 * u_);
    cairo_move_to(cr_, a.x, a.y);
    cairo_line_to(cr_, b.x, b.y);
    cairo_stroke(cr_);

    const double row2 = 93.5 * u_, row3 = 97.5 * u_, size = 2.3 * u_;
    SetColour(kBlack);
    std::string line = "Solid: the optimum R = " + Fixed(r_.Optimum.R, 3);
    if (limits) {
        line += "; dashed: its " + Level(picture_.Options().Confidence) + " interval " + Fixed(r_.RInterval.Low, 3) +
                " to " + Fixed(r_.RInterval.High, 3);
    }
    Text(line, 5 * u_, row2, size, 0, 90 * u_);
    if (limits) {
        // The bin width is 1/kRatioBins, printed as "0.05".
        Text("Bars: " + std::to_string(r_.Realizations.size()) + " realizations in bins of " +
                 Fixed(1.0 / kRatioBins, 2),
             5 * u_, row3, size, 0, 90 * u_);
    } else {
        SetColour(kNoteColour);
        Text("No realizations: the histogram needs noise or bootstrap realizations", 5 * u_, row3, size, 0, 90 * u_);
    }
}

TDrawing DrawingOf(const TStressPicture& picture) {
    // The drawing holds the picture by reference, so it must not be used after the picture is
    // gone; each call builds a new painter for the side it is given.
    return [&picture](cairo_t* cr, double side) { TStressPainter(cr, picture, side).Draw(); };
}

}  // namespace

void WriteStressPicture(const TStressPicture& picture, TPictureFormat format, int pngSide, const TPictureSink& sink) {
    // Each output below hands the same drawing to the shared picture writers, so every format
    // shows the same layout.
    WriteDrawing(DrawingOf(picture), format, pngSide, sink);
}

std::vector<unsigned char> StressPictureBytes(const TStressPicture& picture, TPictureFormat format, int pngSide) {
    return DrawingBytes(DrawingOf(picture), format, pngSide);
}

void SaveStressPicture(const TStressPicture& picture, const std::string& path, TPictureFormat format, int pngSide) {
    SaveDrawing(DrawingOf(picture), path, format, pngSide);
}

TImage RenderStressImage(const TStressPicture& picture, int side) { return RenderDrawing(DrawingOf(picture), side); }

}  // namespace pelvaro::plot
