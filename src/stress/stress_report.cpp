// The texts of a stress inversion's results. Machine formats (json, csv) write every number
// as the shortest text that reads back to the same double (floats of the
// mechanism unit as the shortest single text); the text report rounds.
#include "stress/stress_report.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace pelvaro::stress {

namespace {


// Non-finite values give an empty text: a blank csv cell, and null through Json. Adding 0.0 turns
// negative zero into positive zero, so "-0" is never written. to_chars without a format writes the
// shortest text that reads back to the same double.
std::string Shortest(double v) {
    if (!std::isfinite(v)) return {};
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v + 0.0);
    return std::string(buffer, r.ptr);
}

// The float overload of to_chars keeps the text as short as the float's own precision allows, so a
// trend like 12.3f is written as 12.3 and not with its widened double digits.
std::string ShortestSingle(float v) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v + 0.0f);
    return std::string(buffer, r.ptr);
}

std::string Json(double v) {
    const std::string s = Shortest(v);
    return s.empty() ? "null" : s;
}

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", u);
            out += b;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A field is quoted only when it holds a comma, quote, CR or LF, and inner quotes are doubled:
// a"b,c becomes "a""b,c".
std::string CsvField(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// The text report writes "-" for NaN or infinity in place of a number.
std::string Fixed(double v, int decimals) {
    if (!std::isfinite(v)) return "-";
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimals, v + 0.0);
    return b;
}

const char* PlanesName(TPlaneRule rule) {
    return rule == TPlaneRule::Given ? "given" : "instability";
}

const char* RegimeName(TRegime r) {
    switch (r) {
    case TRegime::NF: return "normal faulting";
    case TRegime::NS: return "normal faulting with strike-slip";
    case TRegime::SS: return "strike-slip faulting";
    case TRegime::TS: return "thrust faulting with strike-slip";
    case TRegime::TF: return "thrust faulting";
    case TRegime::U: break;
    }
    return "unknown";
}

// The shortest forms keep the defaults as "0.4 to 1 by 0.05".
std::string RangeText(const TFrictionRange& f) {
    return Shortest(f.Low) + " to " + Shortest(f.High) + " by " + Shortest(f.Step);
}

void TextResult(std::string& out, const TStressResult& r, const TInversionSettings& settings) {
    const double c = settings.Confidence;
    const std::string level = Shortest(c) + "%";
    // Limits are shown only when at least one realization determined a stress. Without them, the
    // radius column, the intervals and the realization breakdown are all left out.
    const bool limits = r.RealizationsUsed > 0;
    out += "mechanisms        " + std::to_string(r.Mechanisms) + "\n";
    out += std::string("planes            ") + PlanesName(r.Planes);
    if (r.Planes == TPlaneRule::Instability) {
        out += " (" + std::to_string(r.Iterations) + " of at most " + std::to_string(settings.Iterations) +
               " iterations at the chosen friction)";
    }
    out += "\n";
    out += "friction          ";
    if (!std::isfinite(r.Friction)) {
        out += "-\n";
    } else if (!r.Scan.empty()) {
        out += Fixed(r.Friction, 2) + " (the highest mean instability of " + RangeText(settings.Friction) + ")\n";
    } else {
        out += Fixed(r.Friction, 2) + "\n";
    }
    out += "axis     trend  plunge" + std::string(limits ? "  radius (" + level + ")" : "") + "\n";
    for (int k = 0; k < 3; ++k) {
        const auto& a = r.Optimum.Axes[static_cast<std::size_t>(k)];
        char line[128];
        std::snprintf(line, sizeof line, "sigma%d  %6.1f  %6.1f", k + 1, static_cast<double>(a.Direction.Trend),
                      static_cast<double>(a.Direction.Plunge));
        out += line;
        if (limits) out += "  " + Fixed(r.AxisConfidence[static_cast<std::size_t>(k)], 1);
        out += "\n";
    }
    auto interval = [&](const TInterval& i, int decimals) {
        return limits ? " (" + level + ": " + Fixed(i.Low, decimals) + " to " + Fixed(i.High, decimals) + ")" : "";
    };
    out += "R                 " + Fixed(r.Optimum.R, 3) + interval(r.RInterval, 3) + "\n";
    out += "phi               " + Fixed(r.Optimum.Phi, 3) + interval(r.PhiInterval, 3) + "\n";
    out += "SHmax             " + Fixed(r.Optimum.ShMax, 1) + interval(r.ShMaxInterval, 1) + "\n";
    out += std::string("regime            ") + RegimeText(r.Optimum.Regime) + " (" + RegimeName(r.Optimum.Regime) + ")\n";
    out += "R'                " + Fixed(r.Optimum.RPrime, 3) + "\n";
    out += "mean misfit       " + Fixed(r.MisfitMean, 1) + " degrees\n";
    if (std::isfinite(r.InstabilityMean)) out += "mean instability  " + Fixed(r.InstabilityMean, 3) + "\n";
    out += "realizations      ";
    if (!limits) {
        out += "none\n";
    } else {
        std::size_t noise = 0, boot = 0;
        // The counts by kind come from the kept realizations. When those were not kept, the list
        // is empty and only the used count is printed.
        for (const auto& x : r.Realizations) (x.Kind == TRealizationKind::Noise ? noise : boot)++;
        out += std::to_string(r.RealizationsUsed);
        if (!r.Realizations.empty()) {
            out += " (";
            if (noise) out += std::to_string(noise) + " noise of " + Shortest(settings.NoiseDegrees) + " degrees";
            if (noise && boot) out += ", ";
            if (boot) out += std::to_string(boot) + " bootstrap with flip " + Shortest(settings.Flip);
            out += ")";
        }
        out += "\n";
    }
}

// The object is left open, without its closing brace. ReportText closes it, which lets a "groups"
// array be added to the whole set's object and a closing brace follow each group's object.
std::string JsonResult(const TStressResult& r, const std::string& group, bool withGroup) {
    std::string out = "{";
    if (withGroup) out += "\"group\": " + JsonString(group) + ", ";
    out += "\"mechanisms\": " + std::to_string(r.Mechanisms);
    out += std::string(", \"planes\": \"") + PlanesName(r.Planes) + "\"";
    // Json() writes null for a non-finite friction, and likewise for interval bounds and
    // confidences that are NaN.
    out += ", \"friction\": " + Json(r.Friction);
    out += ", \"shape_ratio\": {\"value\": " + Json(r.Optimum.R) + ", \"low\": " + Json(r.RInterval.Low) +
           ", \"high\": " + Json(r.RInterval.High) + "}";
    out += ", \"phi\": {\"value\": " + Json(r.Optimum.Phi) + ", \"low\": " + Json(r.PhiInterval.Low) +
           ", \"high\": " + Json(r.PhiInterval.High) + "}";
    for (int k = 0; k < 3; ++k) {
        const auto& a = r.Optimum.Axes[static_cast<std::size_t>(k)];
        // Trend and plunge are floats of the mechanism unit, so they go through ShortestSingle,
        // while the principal value and confidence are doubles.
        out += ", \"sigma" + std::to_string(k + 1) + "\": {\"trend\": " + ShortestSingle(a.Direction.Trend) +
               ", \"plunge\": " + ShortestSingle(a.Direction.Plunge) +
               ", \"confidence\": " + Json(r.AxisConfidence[static_cast<std::size_t>(k)]) +
               ", \"value\": " + Json(a.Value) + "}";
    }
    out += ", \"shmax\": {\"azimuth\": " + Json(r.Optimum.ShMax) + ", \"low\": " + Json(r.ShMaxInterval.Low) +
           ", \"high\": " + Json(r.ShMaxInterval.High) + "}";
    out += std::string(", \"regime\": \"") + RegimeText(r.Optimum.Regime) + "\"";
    out += ", \"r_prime\": " + Json(r.Optimum.RPrime);
    out += ", \"misfit_mean\": " + Json(r.MisfitMean);
    out += ", \"instability_mean\": " + Json(r.InstabilityMean);
    out += ", \"iterations\": " + std::to_string(r.Iterations);
    out += ", \"realizations\": " + std::to_string(r.RealizationsUsed);
    out += ", \"friction_scan\": [";
    for (std::size_t i = 0; i < r.Scan.size(); ++i) {
        out += (i ? ", " : "") + std::string("{\"friction\": ") + Json(r.Scan[i].Friction) +
               ", \"mean_instability\": " + Json(r.Scan[i].MeanInstability) + "}";
    }
    out += "]";
    return out;
}

// The columns must match CsvResult's fields in order: 27 in all, with trend, plunge and confidence
// for each of the three axes.
constexpr const char* kCsvHeader =
    "group,mechanisms,planes,friction,sigma1_trend,sigma1_plunge,sigma1_confidence,sigma2_trend,sigma2_plunge,"
    "sigma2_confidence,sigma3_trend,sigma3_plunge,sigma3_confidence,r,r_low,r_high,phi,phi_low,phi_high,shmax,"
    "shmax_low,shmax_high,regime,r_prime,misfit_mean,instability_mean,realizations\n";

std::string CsvResult(const TStressResult& r, const std::string& group) {
    // The whole set's row has an empty group cell. Through Shortest, a NaN friction or interval
    // bound becomes an empty cell.
    std::string out = CsvField(group) + "," + std::to_string(r.Mechanisms) + "," + PlanesName(r.Planes) + "," +
                      Shortest(r.Friction);
    for (int k = 0; k < 3; ++k) {
        const auto& a = r.Optimum.Axes[static_cast<std::size_t>(k)];
        out += "," + ShortestSingle(a.Direction.Trend) + "," + ShortestSingle(a.Direction.Plunge) + "," +
               Shortest(r.AxisConfidence[static_cast<std::size_t>(k)]);
    }
    out += "," + Shortest(r.Optimum.R) + "," + Shortest(r.RInterval.Low) + "," + Shortest(r.RInterval.High);
    out += "," + Shortest(r.Optimum.Phi) + "," + Shortest(r.PhiInterval.Low) + "," + Shortest(r.PhiInterval.High);
    out += "," + Shortest(r.Optimum.ShMax) + "," + Shortest(r.ShMaxInterval.Low) + "," + Shortest(r.ShMaxInterval.High);
    out += std::string(",") + RegimeText(r.Optimum.Regime) + "," + Shortest(r.Optimum.RPrime) + "," +
           Shortest(r.MisfitMean) + "," + Shortest(r.InstabilityMean) + "," + std::to_string(r.RealizationsUsed) + "\n";
    return out;
}

void MechanismRows(std::string& out, const TStressResult& r, const std::vector<std::size_t>* members,
                   const std::string& group, std::span<const TPlaneAngles> angles, std::span<const long long> lines) {
    // Fits are in the order of the inverted mechanisms. For a group, Members (ascending input
    // indices) maps the k-th fit back to its input index, which selects the angles and line. For
    // the whole set, k is the input index itself. No fits, as without KeepFits, means no rows.
    for (std::size_t k = 0; k < r.Fits.size(); ++k) {
        const std::size_t i = members ? (*members)[k] : k;
        const TFit& fit = r.Fits[k];
        const TPlaneAngles& g = angles[i];
        // When the auxiliary plane was taken, its strike, dip and rake are derived from the given
        // plane, so the row shows the plane actually used.
        const TPlaneAngles p = fit.Auxiliary ? AuxiliaryPlane(g.Strike, g.Dip, g.Rake) : g;
        // Records are numbered from 1 in input order, and a line of 0 or less becomes an empty
        // cell.
        out += CsvField(group) + "," + std::to_string(i + 1) + "," +
               (lines[i] > 0 ? std::to_string(lines[i]) : std::string()) + "," + ShortestSingle(p.Strike) +
               "," + ShortestSingle(p.Dip) + "," + ShortestSingle(p.Rake) + "," + (fit.Auxiliary ? "auxiliary" : "given") +
               "," + Shortest(fit.Misfit) + "," + Shortest(fit.Instability) + "," + Shortest(fit.Normal) + "," +
               Shortest(fit.Shear) + "\n";
    }
}

void RealizationRows(std::string& out, const TStressResult& r, const std::string& group) {
    for (std::size_t k = 0; k < r.Realizations.size(); ++k) {
        const TRealization& x = r.Realizations[k];
        // Realizations are numbered from 1 within each group. phi is written as 1 - R, and SHmax
        // is left blank where the horizontal stress has no direction.
        out += CsvField(group) + "," + std::to_string(k + 1) + "," +
               (x.Kind == TRealizationKind::Noise ? "noise" : "bootstrap");
        for (const TAxis& a : x.Axes) out += "," + ShortestSingle(a.Trend) + "," + ShortestSingle(a.Plunge);
        out += "," + Shortest(x.R) + "," + Shortest(1 - x.R) + "," + (x.ShMaxDefined ? Shortest(x.ShMax) : "") + "\n";
    }
}

}  // namespace

std::string ReportText(const TStressRun& run, TReportFormat format, const TInversionSettings& settings) {
    std::string out;
    switch (format) {
    case TReportFormat::Text:
        // The "All mechanisms" heading appears only for a grouped run, so a single inversion reads
        // as a bare report.
        out += run.Grouped ? "All mechanisms\n" : "";
        TextResult(out, run.All, settings);
        for (const auto& g : run.Groups) {
            out += "\nGroup " + g.Name + "\n";
            TextResult(out, g.Result, settings);
        }
        return out;
    case TReportFormat::Json:
        // JsonResult leaves the whole set's object open. Each group object is closed right after
        // it, the array is added only when grouped, and the final "}" closes the outer object.
        out = JsonResult(run.All, {}, false);
        if (run.Grouped) {
            out += ", \"groups\": [";
            for (std::size_t i = 0; i < run.Groups.size(); ++i) {
                out += (i ? ", " : "") + JsonResult(run.Groups[i].Result, run.Groups[i].Name, true) + "}";
            }
            out += "]";
        }
        return out + "}\n";
    case TReportFormat::Csv:
        // The header is written once, followed by the whole set's row and then a row per group,
        // each named in its first cell.
        out = kCsvHeader + CsvResult(run.All, {});
        for (const auto& g : run.Groups) out += CsvResult(g.Result, g.Name);
        return out;
    }
    // This is reached only by a format value outside the enumeration, which gives an empty text.
    return out;
}

std::string MechanismsCsv(const TStressRun& run, std::span<const TPlaneAngles> angles, std::span<const long long> lines) {
    std::string out = "group,record,line,strike,dip,rake,plane,misfit,instability,normal,shear\n";
    // A grouped mechanism can appear twice: once under an empty group for the whole set, and once
    // under its group's name.
    MechanismRows(out, run.All, nullptr, {}, angles, lines);
    for (const auto& g : run.Groups) MechanismRows(out, g.Result, &g.Members, g.Name, angles, lines);
    return out;
}

std::string RealizationsCsv(const TStressRun& run) {
    std::string out =
        "group,realization,kind,sigma1_trend,sigma1_plunge,sigma2_trend,sigma2_plunge,sigma3_trend,sigma3_plunge,r,phi,shmax\n";
    RealizationRows(out, run.All, {});
    for (const auto& g : run.Groups) RealizationRows(out, g.Result, g.Name);
    return out;
}

}  // namespace pelvaro::stress
