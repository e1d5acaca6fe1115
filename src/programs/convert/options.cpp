// The converter's command line.
#include "options.h"

#include "formats/format_writers.h"

namespace pelvaro::convert {

namespace {

// The help text in parts: the stereonet options exist only in builds with
// the pictures, and the decimal separator and the replacement of files are
// the platform's.
constexpr const char* kUsageHead =
    "Usage: pelvaro-convert INPUT [-o OUTPUT] [--plane PLANE] [--format FORMAT]\n";
constexpr const char* kUsagePlotLine =
    "                       [--plot PICTURE [--plot-kind KIND] [--net NET] ...]\n";
constexpr const char* kUsageBody =
    "Converts focal mechanisms (strike, dip and rake as the first three numbers\n"
    "of each line) into KFL fault-slip data: dip direction and dip of the fault\n"
    "plane, azimuth and plunge of the slip line, and the sense of slip, one line\n"
    "per fault ended by CR LF.\n"
    "\n"
    "  INPUT               the input file; - reads standard input\n"
    "  -o, --output FILE   write to FILE instead of standard output (- is\n"
    "                      standard output); a regular file is replaced only\n"
    "                      once the whole conversion has succeeded (see below)\n"
    "  --plane PLANE       given (the default): the plane of the input;\n"
    "                      auxiliary: the other nodal plane of the mechanism;\n"
    "                      both: the given plane, then the auxiliary plane, for\n"
    "                      each record\n"
    "  --format FORMAT     kfl (the default): KFL lines;\n"
    "                      table: the table of the desktop window, a header row,\n"
    "                      then one row per plane (record number and the eight\n"
    "                      values), tab-separated;\n"
    "                      csv: a header row, then one row per plane with the\n"
    "                      input angles, the KFL values, the P, T and B axes\n"
    "                      (trend and plunge) and the stress regime;\n"
    "                      jsonl: the same as one JSON object per line;\n"
    "                      stressinverse: strike dip rake (STRESSINVERSE);\n"
    "                      satsi: X Y dipdir dip rake, X and Y from lon and\n"
    "                      lat rounded (SATSI); slick: dipdir dip rake after\n"
    "                      a comment line (slick); meca-a, meca-c: the GMT\n"
    "                      meca -Sa and -Sc tables, with the carried fields\n"
    "  --table             the same as --format table\n"
    "  --input LAYOUT      nied: strike, dip and rake as the first three numbers\n"
    "                      of each record; meca-a, meca-c: GMT meca -Sa or -Sc\n"
    "                      tables (for meca-c, --plane auxiliary and both take\n"
    "                      the listed second plane); the agencies' downloads:\n"
    "                      fnet (NIED F-net), ndk (Global CMT, also .ndk.gz),\n"
    "                      isc (ISC bulletin CSV), isc-gem (ISC-GEM CSV),\n"
    "                      geojson (USGS event detail or query), quakeml\n"
    "                      (QuakeML 1.2), meca-m (GMT meca -Sm, -Sd, -Sz);\n"
    "                      their listed second plane is the auxiliary plane,\n"
    "                      and a moment tensor without planes gives its best\n"
    "                      double couple. Without --input a QuakeML, GeoJSON,\n"
    "                      ndk, F-net, ISC or ISC-GEM file is recognised by its\n"
    "                      content, anything else is read as nied\n"
    "  --author NAME       isc: only the solutions of this agency\n"
    "  --all-mechanisms    quakeml: every mechanism of an event, not only its\n"
    "                      preferred one (or its first)\n"
    "  --columns LIST      a delimited table (commas, semicolons, or blanks)\n"
    "                      with the fields by number: strike=N,dip=N,rake=N\n"
    "                      and optionally id, time, lat, lon, depth, mag=N\n"
    "  --header            the first line of the table names its columns\n"
    "                      (Strike, Dip, Rake, Lat, Lon, Depth, Mw, ID, Time,\n"
    "                      ...); --columns wins for the fields it gives\n";
constexpr const char* kUsagePlotOptions =
    "  --plot FILE         also draw the data on a stereonet into FILE: SVG,\n"
    "                      PDF or PNG by the name's ending (.svg, .pdf, .png);\n"
    "                      like the output, written only when all succeeds\n"
    "  --plot-kind KIND    angelier (the default): the planes as great circles\n"
    "                      with the slip lines and the hanging wall's motion;\n"
    "                      hoeppener: the poles with the hanging wall's motion;\n"
    "                      pt: the P, T and B axes, drawn as densities of P and\n"
    "                      T above --contour-above records; above 20000 records\n"
    "                      the plane kinds draw the density of the poles\n"
    "                      (--plane chooses the planes drawn; both dashes the\n"
    "                      auxiliary ones)\n"
    "  --net NET           schmidt (equal area, the default) or wulff (equal\n"
    "                      angle), lower hemisphere\n"
    "  --size PIXELS       the side of a square PNG picture (default 800)\n"
    "  --grid              draw the 10-degree net\n"
    "  --contour-above N   pt draws densities above N records (default 1000)\n";
constexpr const char* kUsageHelpOptions =
    "  -h, --help          show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n";
#ifdef _WIN32
constexpr const char* kUsageLocale =
    "This build reads no QuakeML and no gzip-compressed files (it has no XML\n"
    "or zlib library): --input quakeml is not offered; unpack a .gz file first.\n"
    "\n"
    "The decimal separator of the KFL and table numbers is the decimal symbol\n"
    "of the user's regional settings, as in the desktop program; csv and jsonl\n"
    "write every number as the shortest text that reads back to the same single-\n"
    "precision value, with the point. The input always uses the point.\n"
    "\n";
constexpr const char* kUsageReplacement =
    "The output goes to a new file beside FILE, renamed over it at the end. A\n"
    "symbolic link is followed: the file it leads to is replaced or created.\n"
    "FILE is written in place instead, after the whole conversion, when it has\n"
    "other names (hard links) or when no file can be created in its folder;\n"
    "only a failed write can then leave it partly written. A read-only, hidden\n"
    "or system file is not replaced. A name that Windows keeps for a device\n"
    "(CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with any extension) is\n"
    "refused, as no file would be written; -o NUL alone discards the output.\n"
    "\n";
#else
constexpr const char* kUsageLocale =
    "The decimal separator of the KFL and table numbers comes from the locale\n"
    "(LC_ALL, LC_NUMERIC, LANG), as in the desktop program; csv and jsonl write\n"
    "every number as the shortest text that reads back to the same single-\n"
    "precision value, with the point. The input always uses the point.\n"
    "\n";
constexpr const char* kUsageReplacement =
    "The output goes to a new file beside FILE, renamed over it at the end,\n"
    "with FILE's permissions, owner and group. A symbolic link is followed\n"
    "(also one to a missing file): the file it leads to is replaced or created.\n"
    "FILE is written in place instead, after the whole conversion, when it has\n"
    "other names (hard links), when its owner or group cannot be kept, or when\n"
    "no file can be created in its folder; only a failed write can then leave\n"
    "it partly written. A named pipe is written only while a program reads it.\n"
    "\n";
#endif
constexpr const char* kUsageEnd =
    "Exit status: 0 on success; 1 when the input cannot be read or holds an\n"
    "invalid number, or the output cannot be written (no output file is then\n"
    "created or changed, but for a failed write in place); 2 for a usage error.\n"
    "\n"
    "Example:\n"
    "  pelvaro-convert faults.txt -o faults.kfl\n"
    "  pelvaro-convert faults.txt --table\n"
    "  pelvaro-convert faults.txt --plane both --format csv -o mechanisms.csv\n"
    "  pelvaro-convert catalogue.csv --header --format satsi -o catalogue.sat\n"
    "  pelvaro-convert cmt.txt --input meca-c --plane both --format stressinverse\n";
constexpr const char* kUsagePlotExample =
    "  pelvaro-convert faults.txt -o faults.kfl --plot faults.svg --plot-kind pt\n";

}  // namespace

std::string UsageText() {
    std::string text = kUsageHead;
    if (PELVARO_HAVE_PLOT) text += kUsagePlotLine;
    text += kUsageBody;
    if (PELVARO_HAVE_PLOT) text += kUsagePlotOptions;
    text += kUsageHelpOptions;
    text += kUsageLocale;
    text += kUsageReplacement;
    text += kUsageEnd;
    if (PELVARO_HAVE_PLOT) text += kUsagePlotExample;
    return text;
}

bool OptionValue(const std::vector<std::string>& arguments, std::size_t& i, const std::string& name,
                 std::string& value, std::string& error) {
    const std::string& a = arguments[i];
    if (a == name) {
        if (i + 1 == arguments.size()) {
            error = "option '" + name + "' needs a value";
        } else {
            value = arguments[++i];
        }
        return true;
    }
    if (a.rfind(name + "=", 0) == 0) {
        value = a.substr(name.size() + 1);
        return true;
    }
    return false;
}

namespace {

TOutputFormat CatalogueFormat(formats::TOutputFormat format) {
    switch (format) {
    case formats::TOutputFormat::StressInverse: return TOutputFormat::StressInverse;
    case formats::TOutputFormat::Satsi: return TOutputFormat::Satsi;
    case formats::TOutputFormat::Slick: return TOutputFormat::Slick;
    case formats::TOutputFormat::MecaA: return TOutputFormat::MecaA;
    case formats::TOutputFormat::MecaC: return TOutputFormat::MecaC;
    }
    return TOutputFormat::StressInverse;
}

std::string SetFormat(TOptions& options, TOutputFormat format, bool& formatGiven, const std::string& text) {
    if (formatGiven && options.Format != format) return "more than one output format given ('" + text + "')";
    options.Format = format;
    formatGiven = true;
    return {};
}

}  // namespace

// Fills options; returns an empty text, or the usage error.
std::string ParseArguments(const std::vector<std::string>& arguments, TOptions& options) {
    bool onlyOperands = false;
    bool formatGiven = false;
    bool planeGiven = false;
    bool inputGiven = false;
    bool columnsGiven = false;
    TInputKind input = TInputKind::Nied;
    std::string value, error;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        const bool isOption = !onlyOperands && a.size() > 1 && a[0] == '-';
        if (!isOption) {
            if (options.HaveInput) return "more than one input file given ('" + options.Input + "' and '" + a + "')";
            options.Input = a;
            options.HaveInput = true;
        } else if (a == "--") {
            onlyOperands = true;
        } else if (a == "-o" || a == "--output") {
            if (i + 1 == arguments.size()) return "option '" + a + "' needs a file name";
            options.Output = arguments[++i];
            options.HaveOutput = true;
        } else if (a.rfind("--output=", 0) == 0) {
            options.Output = a.substr(9);
            options.HaveOutput = true;
        } else if (a.rfind("-o", 0) == 0) {
            options.Output = a.substr(2);
            options.HaveOutput = true;
        } else if (OptionValue(arguments, i, "--plane", value, error)) {
            if (!error.empty()) return error;
            TPlaneChoice plane;
            if (value == "given") {
                plane = TPlaneChoice::Given;
            } else if (value == "auxiliary") {
                plane = TPlaneChoice::Auxiliary;
            } else if (value == "both") {
                plane = TPlaneChoice::Both;
            } else {
                return "unknown plane '" + value + "' (given, auxiliary or both)";
            }
            if (planeGiven && options.Plane != plane) return "more than one plane choice given ('" + value + "')";
            options.Plane = plane;
            planeGiven = true;
        } else if (OptionValue(arguments, i, "--format", value, error)) {
            if (!error.empty()) return error;
            TOutputFormat format;
            if (value == "kfl") {
                format = TOutputFormat::Kfl;
            } else if (value == "table") {
                format = TOutputFormat::Table;
            } else if (value == "csv") {
                format = TOutputFormat::Csv;
            } else if (value == "jsonl") {
                format = TOutputFormat::Jsonl;
            } else if (formats::TOutputFormat f; formats::OutputFormatOfName(value, f)) {
                format = CatalogueFormat(f);
            } else {
                return "unknown format '" + value +
                       "' (kfl, table, csv, jsonl, stressinverse, satsi, slick, meca-a or meca-c)";
            }
            if (std::string e = SetFormat(options, format, formatGiven, value); !e.empty()) return e;
        } else if (a == "--table") {
            if (std::string e = SetFormat(options, TOutputFormat::Table, formatGiven, a); !e.empty()) return e;
        } else if (OptionValue(arguments, i, "--input", value, error)) {
            if (!error.empty()) return error;
            TInputKind kind;
            if (value == "nied") {
                kind = TInputKind::Nied;
            } else if (value == "meca-a") {
                kind = TInputKind::MecaA;
            } else if (value == "meca-c") {
                kind = TInputKind::MecaC;
            } else if (inputs::TInputLayout layout; inputs::LayoutOfName(value, layout)) {
                kind = TInputKind::Layout;
                options.Layout = layout;
            } else {
                return "unknown input '" + value + "' (nied, meca-a, meca-c, fnet, ndk, isc, isc-gem, geojson, " +
                       (inputs::LayoutAvailable(inputs::TInputLayout::QuakeMl) ? "quakeml, " : "") + "meca-m)";
            }
            if (inputGiven && input != kind) return "more than one input layout given ('" + value + "')";
            input = kind;
            inputGiven = true;
        } else if (OptionValue(arguments, i, "--columns", value, error)) {
            if (!error.empty()) return error;
            if (columnsGiven) return "option '--columns' given twice";
            if (std::string e = formats::ParseColumnsOption(value, options.Columns); !e.empty()) return "--columns: " + e;
            columnsGiven = true;
        } else if (a == "--header") {
            options.Header = true;
        } else if (OptionValue(arguments, i, "--author", value, error)) {
            if (!error.empty()) return error;
            options.LayoutOptions.Author = value;
        } else if (a == "--all-mechanisms") {
            options.LayoutOptions.AllMechanisms = true;
        } else if (ParsePlotOption(arguments, i, options.Plot, error)) {
            if (!error.empty()) return error;
        } else if (a == "-h" || a == "--help") {
            options.Help = true;
        } else if (a == "--version") {
            options.Version = true;
        } else {
            return "unknown option '" + a + "'";
        }
    }
    if (!options.HaveInput && !options.Help && !options.Version) return "no input file given";
    if (columnsGiven || options.Header) {
        if (inputGiven && input != TInputKind::Nied) return "--columns and --header read delimited tables, not meca files";
        options.InputKind = TInputKind::Columns;
    } else {
        options.InputKind = input;
        options.DetectLayout = !inputGiven;
    }
    return CheckPlotOptions(options);
}

}  // namespace pelvaro::convert
