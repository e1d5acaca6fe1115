// pelvaro-stress's command line.
#include "options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "conversion/input_layouts.h"
#include "conversion/output_formats.h"
#include "platform/command_line.h"
#include "stress/stress_parallel.h"

#if PELVARO_HAVE_PLOT
#include "plot/stereonet.h"
#endif

namespace pelvaro::stress_program {

namespace {

constexpr const char* kUsage =
    "Usage: pelvaro-stress INPUT [-o OUTPUT] [--format FORMAT] [--planes PLANES]\n"
    "                      [--friction MU | --friction LOW:HIGH:STEP] [--iterations N]\n"
    "                      [--noise N --noise-degrees D] [--bootstrap N --flip F]\n"
    "                      [--confidence P] [--seed S] [--mechanisms FILE]\n"
    "                      [--realizations FILE] [--group-by COLUMN | --cells LON,LAT]\n"
#if PELVARO_HAVE_PLOT
    "                      [--plot FILE [--plot-kind KIND] [--size PIXELS]]\n"
#endif
    "Inverts focal mechanisms (strike, dip and rake of a nodal plane) for the\n"
    "stress that made them slip: the principal axes sigma1 >= sigma2 >= sigma3\n"
    "(compression positive) as trend and plunge of their lower ends, the shape\n"
    "ratio R = (sigma1 - sigma2) / (sigma1 - sigma3) and phi = 1 - R, the\n"
    "azimuth of the maximum horizontal stress SHmax, the stress regime and\n"
    "R', the friction and the misfits, with confidence limits.\n"
    "\n"
    "  INPUT               the input file; - reads standard input\n";
// The input layouts come from their table, between these parts.
constexpr const char* kUsageRest =
    "  --author NAME       isc: only the solutions of this agency\n"
    "  --all-mechanisms    quakeml: every mechanism of an event, not only its\n"
    "                      preferred one (or its first)\n"
    "  --columns LIST      a delimited table with the fields by number:\n"
    "                      strike=N,dip=N,rake=N and optionally id, time, lat,\n"
    "                      lon, depth, mag, mag_type=N\n"
    "  --header            the first line of the table names its columns\n"
    "  -o, --output FILE   write the report to FILE (- is standard output)\n"
    "  --format FORMAT     text (the default): a short report; json: one\n"
    "                      object; csv: a header row and one row per result\n"
    "  --planes PLANES     instability (the default): of each mechanism's two\n"
    "                      nodal planes the more unstable one, chosen again\n"
    "                      after each inversion (Vavrycuk 2014); given: the\n"
    "                      plane of the input (Michael 1984)\n"
    "  --friction MU       the friction of the instability; LOW:HIGH:STEP\n"
    "                      scans the range and takes the friction of the\n"
    "                      highest mean instability (default 0.40:1.00:0.05)\n"
    "  --iterations N      plane choices at each friction (default 6; fewer\n"
    "                      are made once no choice changes)\n"
    "  --noise N           realizations with every mechanism turned at random\n"
    "                      for the confidence limits (default 100, or 0 with\n"
    "                      --bootstrap)\n"
    "  --noise-degrees D   the mean angle of those turns (default 5)\n"
    "  --bootstrap N       realizations resampling the mechanisms with\n"
    "                      replacement (Michael 1987; default 0)\n"
    "  --flip F            the chance of a resampled mechanism's planes being\n"
    "                      exchanged (default 0.5)\n"
    "  --confidence P      percent of the realizations within the limits\n"
    "                      (default 95)\n"
    "  --seed S            the random numbers' seed (default 1); the same seed\n"
    "                      gives the same output whatever the threads\n"
    "  --threads N         threads to use (default: the processor's cores, at\n"
    "                      most 8); changes no output byte\n"
    "  --mechanisms FILE   also write one csv row per mechanism: the chosen\n"
    "                      plane, its misfit, instability, normal and shear\n"
    "                      traction\n"
    "  --realizations FILE also write one csv row per realization: the axes, R\n"
#if PELVARO_HAVE_PLOT
    "  --plot FILE         also draw the result into FILE: SVG, PDF or PNG by\n"
    "                      the name's ending\n"
    "  --plot-kind KIND    stress (the default): the three axes and the clouds\n"
    "                      of their realizations on a Schmidt net over the P\n"
    "                      and T axes of the data; mohr: the Mohr circles with\n"
    "                      each chosen plane and the friction line; ratio: the\n"
    "                      histogram of R over the realizations\n"
    "  --size PIXELS       the side of a PNG picture (default 800, 100 to\n"
    "                      10000)\n"
#endif
    "  --group-by COLUMN   invert each group of mechanisms with the same text\n"
    "                      in COLUMN (id, time, lat, lon, depth, mag, or its\n"
    "                      header name) on its own\n"
    "  --cells LON,LAT     invert each cell of LON by LAT degrees on its own\n"
    "  --min-per-cell N    groups and cells with fewer mechanisms are skipped\n"
    "                      with a warning (default 20)\n"
    "  -h, --help          show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "With groups or cells the report holds the inversion of all mechanisms,\n"
    "then one result per group"
#if PELVARO_HAVE_PLOT
    "; the picture shows the inversion of all\n"
    "mechanisms.\n"
#else
    ".\n"
#endif

    "\n"
    "Output files are written by the converter's rules, only once everything\n"
    "has succeeded: each to a new file beside it that is renamed over it at\n"
    "the end (a symbolic link is followed); a file with other names, or one\n"
    "whose folder takes no new file, is written in place; a device or a pipe\n"
    "directly. One file named as two outputs, or as the input, is refused.\n"
    "\n"
    "Exit status: 0 on success; 1 when the input cannot be read or inverted or\n"
    "an output cannot be written (no output file is then created or changed);\n"
    "2 for a usage error.\n"
    "\n"
    "Examples:\n"
    "  pelvaro-stress faults.txt\n"
    "  pelvaro-stress faults.txt --planes given --bootstrap 1000 --format json\n"
    "  pelvaro-stress catalogue.csv --header --cells 1,1 --mechanisms fits.csv\n";

bool Number(const std::string& text, double& value) {
    if (text.empty() || text.front() == '+') return false;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end && std::isfinite(value);
}

bool Whole(const std::string& text, long long& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end;
}

std::string Bad(const std::string& option, const std::string& value, const std::string& want) {
    return "invalid value '" + value + "' for option '" + option + "': " + want;
}

std::string Friction(const std::string& text, stress::TFrictionRange& range) {
    const std::size_t a = text.find(':');
    if (a == std::string::npos) {
        double mu;
        if (!Number(text, mu)) return Bad("--friction", text, "expected a number or LOW:HIGH:STEP");
        range = {mu, mu, 0};
        return {};
    }
    const std::size_t b = text.find(':', a + 1);
    double low, high, step;
    if (b == std::string::npos || !Number(text.substr(0, a), low) || !Number(text.substr(a + 1, b - a - 1), high) ||
        !Number(text.substr(b + 1), step)) {
        return Bad("--friction", text, "expected a number or LOW:HIGH:STEP");
    }
    range = {low, high, step};
    return {};
}

}  // namespace

std::string UsageText() {
    // The layouts' help texts as the converter's --input gives them.
    constexpr std::size_t kColumn = 22, kWidth = 75;
    std::vector<std::string> helps;
    for (const conversion::TInputLayout& layout : conversion::InputLayouts()) {
        if (layout.Named) helps.push_back(layout.Help);
    }
    helps.push_back("without --input a file is recognised by its content where a layout knows it, anything "
                    "else is read as nied");
    std::string option = "  --input LAYOUT";
    option.resize(kColumn, ' ');
    return kUsage + option + conversion::WrapHelp(helps, kColumn, kWidth) + kUsageRest;
}

std::string ParseArguments(const std::vector<std::string>& arguments, TStressOptions& o) {
    o.Settings.Threads = stress::DefaultThreads();
    bool inputGiven = false, columnsGiven = false, noiseGiven = false, bootstrapGiven = false, sizeGiven = false;
    std::string withoutPlot;  // the first picture option given without --plot
    auto count = [](const std::string& name, int& target, long long low) {
        return [name, &target, low](const std::string& v) -> std::string {
            long long n;
            if (!Whole(v, n) || n < low || n > 100000000) {
                return Bad(name, v, "expected a whole number of at least " + std::to_string(low));
            }
            target = static_cast<int>(n);
            return {};
        };
    };
    auto number = [](const std::string& name, double& target) {
        return [name, &target](const std::string& v) {
            return Number(v, target) ? std::string() : Bad(name, v, "expected a number");
        };
    };
    auto flag = [](bool& target) {
        return [&target] {
            target = true;
            return std::string();
        };
    };
    // A choice of words, each with its value.
    auto choice = [](const std::string& name, const std::string& want, auto& target, auto words) {
        return [name, want, &target, words](const std::string& v) -> std::string {
            for (const auto& [word, value] : words) {
                if (v == word) {
                    target = value;
                    return {};
                }
            }
            return Bad(name, v, want);
        };
    };
    using TFormats = std::vector<std::pair<std::string, TReportFormat>>;
    using TPlanes = std::vector<std::pair<std::string, stress::TPlaneRule>>;
    using TKinds = std::vector<std::pair<std::string, TPictureKind>>;

    TCommandLine line;
    line.Operands([&](const std::string& a) -> std::string {
        if (o.HaveInput) return "more than one input file given ('" + o.Input + "' and '" + a + "')";
        o.Input = a;
        o.HaveInput = true;
        return {};
    });
    line.Flag("-h,--help", flag(o.Help));
    line.Flag("--version", flag(o.Version));
    line.Flag("--header", flag(o.Header));
    line.Value("-o,--output", [&](const std::string& v) {
        o.Output = v == "-" ? std::string() : v;
        return std::string();
    }, "needs a value", TAttachedValue::AfterEquals);
    line.Value("--format", choice("--format", "expected text, json or csv", o.Format,
                                  TFormats{{"text", TReportFormat::Text}, {"json", TReportFormat::Json},
                                           {"csv", TReportFormat::Csv}}));
    line.Value("--input", [&](const std::string& v) -> std::string {
        inputGiven = true;
        const conversion::TInputLayout* layout = conversion::FindInputLayout(v);
        if (layout == nullptr || !layout->Named) return Bad("--input", v, "expected " + conversion::InputLayoutNames());
        o.Layout = v;
        return {};
    });
    line.Value("--author", [&](const std::string& v) {
        o.Author = v;
        return std::string();
    });
    line.Flag("--all-mechanisms", flag(o.AllMechanisms));
    line.Value("--columns", [&](const std::string& v) {
        const std::string why = formats::ParseColumnsOption(v, o.Columns);
        columnsGiven = true;
        return why.empty() ? why : Bad("--columns", v, why);
    });
    line.Value("--planes", choice("--planes", "expected given or instability", o.Settings.Planes,
                                  TPlanes{{"given", stress::TPlaneRule::Given},
                                          {"instability", stress::TPlaneRule::Instability}}));
    line.Value("--friction", [&](const std::string& v) { return Friction(v, o.Settings.Friction); });
    line.Value("--iterations", count("--iterations", o.Settings.Iterations, 1));
    line.Value("--noise", [&, step = count("--noise", o.Settings.NoiseRealizations, 0)](const std::string& v) {
        noiseGiven = true;
        return step(v);
    });
    line.Value("--noise-degrees", number("--noise-degrees", o.Settings.NoiseDegrees));
    line.Value("--bootstrap", [&, step = count("--bootstrap", o.Settings.BootstrapRealizations, 0)](const std::string& v) {
        bootstrapGiven = true;
        return step(v);
    });
    line.Value("--flip", number("--flip", o.Settings.Flip));
    line.Value("--confidence", number("--confidence", o.Settings.Confidence));
    line.Value("--seed", [&](const std::string& v) -> std::string {
        long long seed;
        if (!Whole(v, seed) || seed < 0) return Bad("--seed", v, "expected a whole number of at least 0");
        o.Settings.Seed = static_cast<std::uint64_t>(seed);
        return {};
    });
    line.Value("--threads", count("--threads", o.Settings.Threads, 1));
    line.Value("--mechanisms", [&](const std::string& v) {
        o.MechanismsFile = v;
        return std::string();
    });
    line.Value("--realizations", [&](const std::string& v) {
        o.RealizationsFile = v;
        return std::string();
    });
    line.Value("--group-by", [&](const std::string& v) {
        o.GroupBy = v;
        return v.empty() ? Bad("--group-by", v, "expected a column name") : std::string();
    });
    line.Value("--cells", [&](const std::string& v) -> std::string {
        const std::size_t comma = v.find(',');
        o.Cells = true;
        if (comma == std::string::npos || !Number(v.substr(0, comma), o.CellLon) ||
            !Number(v.substr(comma + 1), o.CellLat) || !(o.CellLon > 0) || !(o.CellLat > 0)) {
            return Bad("--cells", v, "expected two sizes above 0 in degrees, LON,LAT");
        }
        return {};
    });
    line.Value("--min-per-cell", [&](const std::string& v) {
        int n = 0;
        const std::string problem = count("--min-per-cell", n, 1)(v);
        o.MinPerCell = static_cast<std::size_t>(n);
        return problem;
    });
#if !PELVARO_HAVE_PLOT
    // Refused with or without its value.
    line.Value("--plot", [](const std::string&) { return std::string("option '--plot' is not available in this build"); },
               "is not available in this build");
#else
    line.Value("--plot", [&](const std::string& v) -> std::string {
        if (!plot::PictureFormatOfPath(v)) return "unknown picture format of '" + v + "' (the name ends in .svg, .pdf or .png)";
        if (!o.PlotFile.empty() && o.PlotFile != v) return "more than one picture given ('" + o.PlotFile + "' and '" + v + "')";
        o.PlotFile = v;
        return {};
    });
#endif
    line.Value("--plot-kind", [&, step = choice("--plot-kind", "expected stress, mohr or ratio", o.PlotKind,
                                                TKinds{{"stress", TPictureKind::Stress}, {"mohr", TPictureKind::Mohr},
                                                       {"ratio", TPictureKind::Ratio}})](const std::string& v) {
        if (withoutPlot.empty()) withoutPlot = "--plot-kind";
        return step(v);
    });
    line.Value("--size", [&](const std::string& v) -> std::string {
        long long n = 0;
        sizeGiven = true;
        if (withoutPlot.empty()) withoutPlot = "--size";
        if (!Whole(v, n) || n < 100 || n > 10000) return Bad("--size", v, "expected pixels from 100 to 10000");
        o.PlotSize = static_cast<int>(n);
        return {};
    });
    if (std::string error = line.Parse(arguments); !error.empty()) return error;
    if (o.Help || o.Version) return {};
    if (!o.HaveInput) return "no input file given";
    if (columnsGiven || o.Header) {
        if (inputGiven && o.Layout != "nied") return "--columns and --header are for delimited tables, not --input " + o.Layout;
        o.Layout = "columns";
    }
    if (!o.GroupBy.empty() && o.Cells) return "--group-by and --cells cannot be given together";
    if (o.PlotFile.empty() && !withoutPlot.empty()) return "option '" + withoutPlot + "' needs --plot";
#if !PELVARO_HAVE_PLOT
    (void)sizeGiven;
#else
    if (sizeGiven && !o.PlotFile.empty() && plot::PictureFormatOfPath(o.PlotFile) != plot::TPictureFormat::Png) {
        return "option '--size' is for PNG pictures only";
    }
#endif
    for (const std::string* other : {&o.Output, &o.MechanismsFile, &o.RealizationsFile}) {
        if (!o.PlotFile.empty() && *other == o.PlotFile) return "the picture and another output are the same file ('" + o.PlotFile + "')";
    }
    if (bootstrapGiven && !noiseGiven) o.Settings.NoiseRealizations = 0;
    try {
        stress::CheckSettings(o.Settings);
    } catch (const stress::EStressError& e) {
        return e.what();
    }
    return {};
}

}  // namespace pelvaro::stress_program
