// The converter's command line.
#include "options.h"

#include <cstdlib>

#include "conversion/input_layouts.h"
#include "conversion/output_formats.h"
#include "platform/file_replace.h"

namespace pelvaro::convert {

namespace {

// The help text in parts: the stereonet options exist only in builds with
// the pictures, and the decimal separator and the replacement of files are
// the platform's.
constexpr const char* kUsageHead =
    "Usage: pelvaro-convert INPUT [-o OUTPUT] [--plane PLANE] [--format FORMAT]\n";
// This line is added after the head only when PELVARO_HAVE_PLOT is set, as are the plot options
// and the plot example.
constexpr const char* kUsagePlotLine =
    "                       [--plot PICTURE [--plot-kind KIND] [--net NET] ...]\n";
// The body stops after --plane because UsageText inserts the --format rows from the output
// formats' table right here, so moving an option across this cut changes its place in the help.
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
    ;
// The formats and layouts come from their tables, between these parts.
constexpr const char* kUsageTableOption =
    "  --table             the same as --format table\n";
// These options follow the --input rows that UsageText builds from the named input layouts.
constexpr const char* kUsageLayoutOptions =
    "  --author NAME       isc: only the solutions of this agency\n"
    "  --all-mechanisms    quakeml: every mechanism of an event, not only its\n"
    "                      preferred one (or its first)\n";
// Giving --columns or --header switches the layout to columns in ParseArguments; --cell is listed
// here but changes no layout.
constexpr const char* kUsageColumns =
    "  --columns LIST      a delimited table (commas, semicolons, or blanks)\n"
    "                      with the fields by number: strike=N,dip=N,rake=N\n"
    "                      and optionally id, time, lat, lon, depth, mag,\n"
    "                      mag_type=N\n"
    "  --cell DEGREES      the size of satsi's grid cells (default 1)\n"
    "  --header            the first line of the table names its columns\n"
    "                      (Strike, Dip, Rake, Lat, Lon, Depth, Mw, ID, Time,\n"
    "                      ...); --columns wins for the fields it gives\n";
// These options are registered by AddPlotOptions and checked by CheckPlotOptions, the last step of
// ParseArguments.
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
// Neither option needs an input file: ParseArguments skips the missing-input error when either is
// set.
constexpr const char* kUsageHelpOptions =
    "  -h, --help          show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n";
#ifdef _WIN32
// Each platform has its own kUsageLocale and kUsageReplacement, and UsageText appends whichever
// pair is compiled at the same place.
constexpr const char* kUsageLocale =
    "This build reads no QuakeML and no gzip-compressed files (it has no XML\n"
    "or zlib library): --input quakeml is not offered; unpack a .gz file first.\n"
    "\n"
    "The decimal separator of the KFL and table numbers is the decimal symbol\n"
    "of the user's regional settings, as in the desktop program; csv and jsonl\n"
    "write every number as the shortest text that reads back to the same single-\n"
    "precision value, with the point. The input always uses the point.\n"
    "\n";
// This describes the Windows path of the output target, including the refusal of device names that
// WriteToPath makes before inspecting the target.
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
// The replacement here also keeps permissions, owner and group, so an owner or group that cannot
// be kept leads to writing in place.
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
// This part ends every build's text; only the plot example can follow it.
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
    "  pelvaro-convert cmt.txt --input meca-c --format stressinverse\n";
constexpr const char* kUsagePlotExample =
    "  pelvaro-convert faults.txt -o faults.kfl --plot faults.svg --plot-kind pt\n";

// The option's name padded to the column of the help texts, then the help
// texts of a table's rows.
std::string TableOption(const char* option, const std::vector<std::string>& helps) {
    // kColumn is where the help texts start, kWidth the line width WrapHelp keeps to.
    constexpr std::size_t kColumn = 22, kWidth = 75;
    std::string text = "  " + std::string(option);
    // resize both pads and truncates, so a name passed here must stay under 21 characters after
    // the two leading spaces; for example, "  --format FORMAT" is 17 characters and gets five
    // spaces.
    text.resize(kColumn, ' ');
    return text + conversion::WrapHelp(helps, kColumn, kWidth);
}

}  // namespace

// The parts are joined in a fixed order; the format and layout rows come from their tables, so a
// new table row appears in the help without any edit of these texts.
std::string UsageText() {
    std::string text = kUsageHead;
    // PELVARO_HAVE_PLOT is tested as an ordinary expression, so every part compiles in each build
    // and only the text changes.
    if (PELVARO_HAVE_PLOT) text += kUsagePlotLine;
    text += kUsageBody;
    std::vector<std::string> helps;
    // Each format's Help is one item of the --format entry, in table order.
    for (const conversion::TOutputFormat& format : conversion::OutputFormats()) helps.push_back(format.Help);
    text += TableOption("--format FORMAT", helps);
    text += kUsageTableOption;
    helps.clear();
    for (const conversion::TInputLayout& layout : conversion::InputLayouts()) {
        // Only named layouts are listed, just as --input refuses a layout that is not Named.
        if (layout.Named) helps.push_back(layout.Help);
    }
    // This closing item holds for every layout, so it goes after all the layouts' own items in the
    // same --input entry.
    helps.push_back("the agencies' downloads' listed second plane is the auxiliary plane, and a moment tensor "
                    "without planes gives its best double couple. Without --input a file is recognised by its "
                    "content where a layout knows it (QuakeML, GeoJSON, ndk, F-net, ISC, ISC-GEM), anything else "
                    "is read as nied");
    text += TableOption("--input LAYOUT", helps);
    text += kUsageLayoutOptions;
    text += kUsageColumns;
    if (PELVARO_HAVE_PLOT) text += kUsagePlotOptions;
    text += kUsageHelpOptions;
    text += kUsageLocale;
    text += kUsageReplacement;
    text += kUsageEnd;
    if (PELVARO_HAVE_PLOT) text += kUsagePlotExample;
    return text;
}

namespace {

// --format and --table share this check: naming the same format again is accepted, a different one
// is refused. For example, --format table --table passes, while --format csv --table fails with
// text as the option written.
std::string SetFormat(TOptions& options, const std::string& format, bool& formatGiven, const std::string& text) {
    if (formatGiven && options.Format != format) return "more than one output format given ('" + text + "')";
    options.Format = format;
    formatGiven = true;
    return {};
}

}  // namespace

// Fills options; returns an empty text, or the usage error.
std::string ParseArguments(const std::vector<std::string>& arguments, TOptions& options) {
    // These flags tell an option given from a default, so a repeat can be compared with the
    // earlier value instead of being refused outright.
    bool formatGiven = false;
    bool planeGiven = false;
    bool inputGiven = false;
    bool columnsGiven = false;
    // This holds --input's value until the layout is settled after parsing, since --columns and
    // --header can override it.
    std::string input;
    TCommandLine line;
    // Operands are the input file; a second one is refused, naming both.
    line.Operands([&](const std::string& a) -> std::string {
        if (options.HaveInput) return "more than one input file given ('" + options.Input + "' and '" + a + "')";
        options.Input = a;
        options.HaveInput = true;
        return {};
    });
    // Each -o overwrites the earlier value; "-" is kept as written and means standard output in
    // WriteOutput.
    line.Value("-o,--output", [&](const std::string& value) {
        options.Output = value;
        options.HaveOutput = true;
        return std::string();
    }, "needs a file name");
    // The same plane twice passes; two different planes are an error.
    line.Value("--plane", [&](const std::string& value) -> std::string {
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
        return {};
    });
    // The name is checked against the table first, so an unknown format gets its own message
    // before the repeat check in SetFormat.
    line.Value("--format", [&](const std::string& value) -> std::string {
        if (conversion::FindOutputFormat(value) == nullptr)
            return "unknown format '" + value + "' (" + conversion::OutputFormatNames() + ")";
        return SetFormat(options, value, formatGiven, value);
    });
    line.Flag("--table", [&] { return SetFormat(options, "table", formatGiven, "--table"); });
    // A layout that exists in the table but is not Named is refused as if unknown, matching the
    // help, which lists only named ones.
    line.Value("--input", [&](const std::string& value) -> std::string {
        const conversion::TInputLayout* layout = conversion::FindInputLayout(value);
        if (layout == nullptr || !layout->Named)
            return "unknown input '" + value + "' (" + conversion::InputLayoutNames() + ")";
        // As with --format, repeating the same layout passes and a different one fails.
        if (inputGiven && input != value) return "more than one input layout given ('" + value + "')";
        input = value;
        inputGiven = true;
        return {};
    });
    line.Value("--columns", [&](const std::string& value) -> std::string {
        // Unlike --format or --plane, --columns may appear only once, even with the same list.
        if (columnsGiven) return "option '--columns' given twice";
        // The list is parsed at once into options.Columns, and its error text is prefixed with the
        // option name.
        if (std::string e = formats::ParseColumnsOption(value, options.Columns); !e.empty()) return "--columns: " + e;
        columnsGiven = true;
        return {};
    });
    line.Flag("--header", [&] {
        options.Header = true;
        return std::string();
    });
    line.Value("--cell", [&](const std::string& value) -> std::string {
        char* end = nullptr;
        const double cell = std::strtod(value.c_str(), &end);
        // strtod must consume the whole text, so "1x" fails; the empty check comes first. The
        // negated range test also refuses NaN: "nan" parses, but cell > 0 is false, so it is
        // rejected. "inf" fails cell <= 360.
        if (value.empty() || *end != '\0' || !(cell > 0 && cell <= 360))
            return "--cell: '" + value + "' is not a cell size in degrees (above 0, at most 360)";
        options.Cell = cell;
        return {};
    });
    line.Value("--author", [&](const std::string& value) {
        options.Author = value;
        return std::string();
    });
    line.Flag("--all-mechanisms", [&] {
        options.AllMechanisms = true;
        return std::string();
    });
    // The plot options fill options.Plot and are checked only at the end by CheckPlotOptions.
    AddPlotOptions(line, options.Plot);
    line.Flag("-h,--help", [&] {
        options.Help = true;
        return std::string();
    });
    line.Flag("--version", [&] {
        options.Version = true;
        return std::string();
    });
    // Parsing stops at the first handler that returns a non-empty text; that text is returned as
    // the usage error.
    if (std::string error = line.Parse(arguments); !error.empty()) return error;

    // A run with --help or --version may have no input, since it only prints text.
    if (!options.HaveInput && !options.Help && !options.Version) return "no input file given";
    // Both options describe a delimited table, so they select the columns layout; an --input of
    // nied is accepted and still read as columns.
    if (columnsGiven || options.Header) {
        if (inputGiven && input != "nied") return "--columns and --header read delimited tables, not meca files";
        options.Layout = "columns";
    } else {
        // Without them the layout is --input's value, empty when none was given, so the input's
        // first bytes choose it.
        options.Layout = input;
    }
    // The files are compared, not the names, so two paths to one file are caught; "-" on either
    // side is a standard stream and is skipped.
    if (options.HaveInput && options.HaveOutput && options.Input != "-" && options.Output != "-" &&
        NameTheSameFile(options.Input, options.Output))
        return "the output and the input are the same file ('" + options.Output + "')";
    // A format may take one plane per mechanism only.
    if (const conversion::TOutputFormat* format = conversion::FindOutputFormat(options.Format);
        format != nullptr && !format->RefusesBothPlanes.empty() && options.Plane == TPlaneChoice::Both)
        return format->RefusesBothPlanes;
    // The plot checks run last, after every other error, and their text is the result, empty when
    // all options are accepted.
    return CheckPlotOptions(options);
}

}  // namespace pelvaro::convert
