// Writers of the inversion and plotting programs' files. The layout and the
// conventions of each are those of its program's own reader (named beside
// each writer); every number is the stored single as its shortest text, so
// the files that an input route reads back give the same values.
#include "formats/format_writers.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "faultdata/shortest_text.h"
#include "files/input_reader.h"
#include "platform/messages.h"

namespace pelvaro::formats {

namespace {

bool ReadsBackTo(std::string_view text, float value) {
    float back = 0;
    return ReadSingleNumber(text, back) == TNumberRead::Valid &&
           std::bit_cast<std::uint32_t>(back) == std::bit_cast<std::uint32_t>(value);
}

// A title is the rest of a line: its line ends and control bytes become blanks.
void AppendTitle(std::string& out, std::string_view title) {
    for (char c : title) out += static_cast<unsigned char>(c) < ' ' ? ' ' : c;
}

class TWriterBase : public TFormatWriter {
public:
    TWriterBase(TOutputFormat format, TPlaneChoice planes, TWriterSource source)
        : format_(format), planes_(planes), source_(std::move(source)) {}

    void Check(const TRecordPlanes&) override {}

protected:
    // The planes of a record in the order written: the given plane first.
    template <class F>
    void ForEachPlane(const TRecordPlanes& r, F write) const {
        if (planes_ != TPlaneChoice::Auxiliary) write(*r.Given);
        if (planes_ != TPlaneChoice::Given) write(Auxiliary(r));
    }
    static const TDat& Auxiliary(const TRecordPlanes& r) {
        if (r.Auxiliary == nullptr) throw std::logic_error("format writer: the auxiliary plane is needed");
        return *r.Auxiliary;
    }
    static std::string_view Carried(const TRecordPlanes& r, int kind) {
        return r.Carried == nullptr ? std::string_view{} : r.Carried->Get(kind);
    }
    std::string ColumnName(int kind) const {
        const std::string& name = source_.Columns[static_cast<std::size_t>(kind)];
        return name.empty() ? ColumnKindName(kind) : name;
    }
    // A carried field that the target reads as a number; its value.
    float CarriedNumber(const TRecordPlanes& r, int kind, std::string_view text) const {
        float value = 0;
        const TNumberRead read = ReadSingleNumber(text, value);
        if (read == TNumberRead::Invalid) {
            throw ECatalogueError(source_.Name, r.Line,
                                  "column " + ColumnName(kind) + ": '" + QuotedText(text) + "' is not a number, which " +
                                      OutputFormatName(format_) + " needs");
        }
        return read == TNumberRead::Valid ? value : (text.front() == '-' ? -HUGE_VALF : HUGE_VALF);
    }
    void WarnOnce(bool& warned, const TRecordPlanes& r, const std::string& text) const {
        if (warned) return;
        warned = true;
        ShowMessage(std::string(OutputFormatName(format_)) + ": " + text + " (first on line " + std::to_string(r.Line) +
                    " of " + source_.Name + ")");
    }

    TOutputFormat format_;
    TPlaneChoice planes_;
    TWriterSource source_;
};

// An azimuth and a rake in the ranges every program reads, [0, 360) and
// (-180, 180], followed by the dip: the reading programs compare rakes with
// +-90 (STRESSINVERSE's nudge) or take the sign of the rake (meca), so 270
// must come as -90.
void AppendAngles(std::string& out, float azimuth, float dip, float rake) {
    AppendSingle(out, NormalizedAzimuth(azimuth));
    out += ' ';
    AppendSingle(out, dip);
    out += ' ';
    AppendSingle(out, NormalizedRake(rake));
}

// STRESSINVERSE, read_mechanisms.m: textread(file, '%f%f%f',
// 'commentstyle', 'matlab'), strike dip rake per line, % comment lines. It
// moves dips below 1e-5 by 0.01 and rakes within 1e-4 of +-90 by 0.01 itself.
class TStressInverseWriter final : public TWriterBase {
public:
    using TWriterBase::TWriterBase;
    void Begin(std::string& out) const override { out += "% strike dip rake\n"; }
    void Write(const TRecordPlanes& r, std::string& out) const override {
        ForEachPlane(r, [&out](const TDat& d) {
            AppendAngles(out, d.Strike, d.Dip, d.Rake);
            out += '\n';
        });
    }
};

// slick (zmap7 external/HOWTO_invert.md, slick.c): a first comment line,
// then dip direction (east of north), dip and rake, the rake measured from
// the strike that lies 90 degrees anticlockwise of the dip direction: 0
// left-lateral, 90 thrust, 180 right-lateral, 270 (-90) normal, which is the
// rake of the convention of Aki and Richards. The dip direction is the one
// the KFL line holds.
class TSlickWriter final : public TWriterBase {
public:
    using TWriterBase::TWriterBase;
    void Begin(std::string& out) const override { out += "Pelvaro: dip direction, dip and rake of each fault\n"; }
    void Write(const TRecordPlanes& r, std::string& out) const override {
        ForEachPlane(r, [&out](const TDat& d) {
            AppendAngles(out, d.Faz, d.Fpl, d.Rake);
            out += '\n';
        });
    }
};

// SATSI, satsi_2D.c as in MSATSI: the first line is skipped (fgets of 80
// bytes: the header stays below that), then fscanf "%d %d %lf %lf %lf":
// whole-number grid cells X and Y, then dip direction, dip and rake as slick
// reads them. SATSI numbers its cells from 0 (its loclist[MAXY * x + y] has
// no room for negative ones) and needs two cells at least (one alone
// overruns its arrays): X and Y count cells of the grid's size from the
// data's smallest lon and lat, and when every record lies in one cell each is
// written also into cell 0 1, as msatsi.m does for its single-grid case.
class TSatsiWriter final : public TWriterBase {
public:
    using TWriterBase::TWriterBase;
    void Begin(std::string& out) const override {
        const TCellGrid& g = source_.Grid;
        const std::string size = SingleText(static_cast<float>(g.Size));
        const std::string lon = SingleText(g.Lon0), lat = SingleText(g.Lat0);
        std::string line = "Pelvaro X Y dipdir dip rake: " + size + "-degree cells from lon " + lon + " lat " + lat;
        if (line.size() > 78) line = "cell " + size + " lon0 " + lon + " lat0 " + lat;
        out += line;
        out += '\n';
    }
    void Check(const TRecordPlanes& r) override {
        const TCellGrid& g = source_.Grid;
        if (Carried(r, kLon).empty() || Carried(r, kLat).empty())
            WarnOnce(warnedMissing_, r, "records without lon and lat go into grid cell 0 0");
        if (g.OneCell) {
            WarnOnce(warnedOneCell_, r,
                     "every record lies in grid cell 0 0: each is written also into cell 0 1, as MSATSI does, "
                     "since SATSI cannot invert a single cell");
        }
        if (g.LastX > 199 || g.LastY > 199) {
            WarnOnce(warnedLarge_, r,
                     "cells up to " + std::to_string(std::max(g.LastX, g.LastY)) +
                         ", where SATSI takes 0 to 199: choose larger cells with --cell");
        }
        for (int kind : {kLon, kLat}) {
            const std::string_view text = Carried(r, kind);
            if (text.empty()) continue;
            const float value = CarriedNumber(r, kind, text);
            const double cell = std::floor((static_cast<double>(value) - (kind == kLon ? g.Lon0 : g.Lat0)) / g.Size);
            if (!(std::fabs(cell) < 1e9)) {
                throw ECatalogueError(source_.Name, r.Line,
                                      "column " + ColumnName(kind) + ": '" + QuotedText(text) +
                                          "' is too far from the others for a grid cell");
            }
        }
    }
    void Write(const TRecordPlanes& r, std::string& out) const override {
        const TCellGrid& g = source_.Grid;
        char cells[48];
        std::size_t n = 0;
        for (int kind : {kLon, kLat}) {
            const std::string_view text = Carried(r, kind);
            float value = kind == kLon ? g.Lon0 : g.Lat0;
            if (!text.empty()) ReadSingleNumber(text, value);
            const long long cell = text.empty() ? 0 : CellNumber(value, kind == kLon ? g.Lon0 : g.Lat0, g.Size);
            n = static_cast<std::size_t>(std::to_chars(cells + n, cells + sizeof cells, cell).ptr - cells);
            cells[n++] = ' ';
        }
        ForEachPlane(r, [&](const TDat& d) {
            out.append(cells, n);
            AppendAngles(out, d.Faz, d.Fpl, d.Rake);
            out += '\n';
            if (!g.OneCell) return;
            out += "0 1 ";
            AppendAngles(out, d.Faz, d.Fpl, d.Rake);
            out += '\n';
        });
    }

private:
    static std::string SingleText(float value) {
        std::string text;
        AppendSingle(text, value);
        return text;
    }
    bool warnedMissing_ = false;
    bool warnedOneCell_ = false;
    bool warnedLarge_ = false;
};

// GMT meca (doc/rst/source/supplements/seis/explain_meca_-S.rst_; psmeca.c
// reads the columns with atof): -Sa lon lat depth strike dip rake mag
// [newlon newlat] [title]; -Sc lon lat depth strike1 dip1 rake1 strike2 dip2
// rake2 mantissa exponent [newlon newlat] [title]. An exponent of 0 makes
// psmeca take the mantissa as the magnitude (utilmeca.c meca_computed_mw), so
// the magnitude's text goes there unchanged. Before a title the plot position
// is written as 0 0 (plot at lon, lat), so that a title of digits is never
// read as a position.
class TMecaWriter final : public TWriterBase {
public:
    using TWriterBase::TWriterBase;
    void Begin(std::string&) const override {}
    void Check(const TRecordPlanes& r) override {
        std::string missing;
        for (int kind : {kLon, kLat, kDepth, kMag}) {
            const std::string_view text = Carried(r, kind);
            if (!text.empty()) {
                CarriedNumber(r, kind, text);
                continue;
            }
            if (!missing.empty()) missing += ", ";
            missing += ColumnKindName(kind);
        }
        if (!missing.empty()) WarnOnce(warnedMissing_, r, "records without " + missing + " get 0 and a magnitude of 5");
    }
    void Write(const TRecordPlanes& r, std::string& out) const override {
        auto line = [&](const TDat& first, const TDat* second) {
            for (int kind : {kLon, kLat, kDepth}) {
                const std::string_view text = Carried(r, kind);
                out.append(text.empty() ? std::string_view("0") : text);
                out += ' ';
            }
            AppendAngles(out, first.Strike, first.Dip, first.Rake);
            if (second != nullptr) {
                out += ' ';
                AppendAngles(out, second->Strike, second->Dip, second->Rake);
            }
            out += ' ';
            const std::string_view mag = Carried(r, kMag);
            out.append(mag.empty() ? std::string_view("5") : mag);
            if (second != nullptr) out += " 0";
            const std::string_view title = Carried(r, kId);
            if (!title.empty()) {
                out += " 0 0 ";
                AppendTitle(out, title);
            }
            out += '\n';
        };
        if (format_ == TOutputFormat::MecaA) {
            ForEachPlane(r, [&](const TDat& d) { line(d, nullptr); });
            return;
        }
        const TDat& first = planes_ == TPlaneChoice::Auxiliary ? Auxiliary(r) : *r.Given;
        TDat second = planes_ == TPlaneChoice::Auxiliary ? *r.Given : Auxiliary(r);
        OrientVerticalSecondPlane(first, second);
        line(first, &second);
    }

private:
    // meca -Sc shades the ball by the sign of the first plane's rake and
    // draws the second plane from its strike onwards, taking that strike in
    // the orientation that its sign of the rake implies (utilmeca.c,
    // meca_ps_mechanism: fault = rake > 0 ? 1 : -1): the strike 90 degrees
    // anticlockwise of the first plane's slip azimuth for a positive rake,
    // clockwise for a rake of 0 or below (checked against GMT 6.4's own
    // drawings). Only a vertical plane can be written either way (s/90/r and
    // s+180/90/-r); it is turned to that one.
    static void OrientVerticalSecondPlane(const TDat& first, TDat& second) {
        if (second.Dip != 90.0f) return;
        constexpr double kRad = 3.14159265358979323846 / 180;
        const double s = NormalizedAzimuth(first.Strike) * kRad, d = first.Dip * kRad;
        const double rake = NormalizedRake(first.Rake), r = rake * kRad;
        // The first plane's slip, north and east (Aki and Richards).
        const double north = std::cos(r) * std::cos(s) + std::cos(d) * std::sin(r) * std::sin(s);
        const double east = std::cos(r) * std::sin(s) - std::cos(d) * std::sin(r) * std::cos(s);
        const double sign = rake > 0 ? 1.0 : -1.0;
        // The wanted strike direction is sign * (east, -north).
        const double strike2 = NormalizedAzimuth(second.Strike) * kRad;
        if (sign * (east * std::cos(strike2) - north * std::sin(strike2)) >= 0) return;
        const float turned = NormalizedAzimuth(second.Strike);
        second.Strike = turned >= 180.0f ? turned - 180.0f : static_cast<float>(static_cast<double>(turned) + 180.0);
        second.Rake = NormalizedRake(-NormalizedRake(second.Rake));
    }

    bool warnedMissing_ = false;
};

constexpr const char* kFormatNames[] = {"stressinverse", "satsi", "slick", "meca-a", "meca-c"};

}  // namespace

const char* OutputFormatName(TOutputFormat format) { return kFormatNames[static_cast<int>(format)]; }

bool OutputFormatOfName(std::string_view name, TOutputFormat& format) {
    for (int f = 0; f < 5; ++f) {
        if (name == kFormatNames[f]) {
            format = static_cast<TOutputFormat>(f);
            return true;
        }
    }
    return false;
}

// fmod is exact, and so is a rake's step by 360 (from above 180 down, or
// from -180 or below up: the result is a multiple of the value's last place
// below 256). A negative azimuth turned up by 360 rounds to the nearest
// single (a tiny one to 360, which is 0).
float NormalizedAzimuth(float azimuth) {
    if (azimuth >= 0.0f && azimuth < 360.0f) return azimuth;
    if (!std::isfinite(azimuth)) return azimuth;
    double a = std::fmod(static_cast<double>(azimuth), 360.0);
    if (a < 0) a += 360.0;
    const auto result = static_cast<float>(a);
    return result >= 360.0f ? 0.0f : result;
}

float NormalizedRake(float rake) {
    if (rake > -180.0f && rake <= 180.0f) return rake;
    if (!std::isfinite(rake)) return rake;
    double r = std::fmod(static_cast<double>(rake), 360.0);
    if (r > 180.0) r -= 360.0;
    if (r <= -180.0) r += 360.0;
    return static_cast<float>(r);
}

long long CellNumber(float value, float origin, double size) {
    const double cell = std::floor((static_cast<double>(value) - static_cast<double>(origin)) / size);
    return std::fabs(cell) < 1e9 ? static_cast<long long>(cell) : 0;
}

void TCellSurvey::Add(std::string_view lon, std::string_view lat) {
    float value = 0;
    if (!lon.empty() && ReadSingleNumber(lon, value) == TNumberRead::Valid) {
        grid_.Lon0 = anyLon_ ? std::min(grid_.Lon0, value) : value;
        lonMax_ = anyLon_ ? std::max(lonMax_, value) : value;
        anyLon_ = true;
    }
    if (!lat.empty() && ReadSingleNumber(lat, value) == TNumberRead::Valid) {
        grid_.Lat0 = anyLat_ ? std::min(grid_.Lat0, value) : value;
        latMax_ = anyLat_ ? std::max(latMax_, value) : value;
        anyLat_ = true;
    }
}

TCellGrid TCellSurvey::Grid() const {
    TCellGrid grid = grid_;
    grid.LastX = CellNumber(lonMax_, grid.Lon0, grid.Size);
    grid.LastY = CellNumber(latMax_, grid.Lat0, grid.Size);
    grid.OneCell = grid.LastX == 0 && grid.LastY == 0;
    return grid;
}

std::size_t FormatSingle(float value, char* out) {
    char* const end = out + kMaxSingleText;
    std::size_t n = FormatShortest(value, out);
    if (ReadsBackTo(std::string_view(out, n), value)) return n;
    // The extended steps of the reader round a shortest text of a tiny or
    // huge value to a neighbour: give it more digits.
    for (int precision = 9; precision < 40; ++precision) {
        n = static_cast<std::size_t>(std::to_chars(out, end, value, std::chars_format::scientific, precision).ptr - out);
        if (ReadsBackTo(std::string_view(out, n), value)) return n;
    }
    return n;
}

void AppendSingle(std::string& out, float value) {
    char text[kMaxSingleText];
    out.append(text, FormatSingle(value, text));
}

std::unique_ptr<TFormatWriter> MakeFormatWriter(TOutputFormat format, TPlaneChoice planes, TWriterSource source) {
    switch (format) {
    case TOutputFormat::StressInverse: return std::make_unique<TStressInverseWriter>(format, planes, std::move(source));
    case TOutputFormat::Satsi: return std::make_unique<TSatsiWriter>(format, planes, std::move(source));
    case TOutputFormat::Slick: return std::make_unique<TSlickWriter>(format, planes, std::move(source));
    case TOutputFormat::MecaA:
    case TOutputFormat::MecaC: return std::make_unique<TMecaWriter>(format, planes, std::move(source));
    }
    return nullptr;
}

}  // namespace pelvaro::formats
