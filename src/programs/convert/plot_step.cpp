// The converter's stereonet picture.
#include "plot_step.h"

#include <charconv>

#include "conversion/input_layouts.h"
#include "options.h"
#include "platform/file_replace.h"
#include "platform/messages.h"
#include "plot/data_set_plot.h"

namespace pelvaro::convert {

namespace {

bool WholeNumber(const std::string& text, std::int64_t& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

void Note(TPlotRequest& plot, const std::string& option) {
    if (plot.WithoutPlot.empty()) plot.WithoutPlot = option;
}

}  // namespace

void AddPlotOptions(TCommandLine& line, TPlotRequest& plot) {
    line.Value("--plot", [&plot](const std::string& value) -> std::string {
#if !PELVARO_HAVE_PLOT
        (void)plot;
        (void)value;
        return "option '--plot' is not available in this build";
#else
        const auto format = plot::PictureFormatOfPath(value);
        if (!format) return "unknown picture format of '" + value + "' (the name ends in .svg, .pdf or .png)";
        if (plot.Have && plot.Path != value) return "more than one picture given ('" + plot.Path + "' and '" + value + "')";
        plot.Have = true;
        plot.Path = value;
        plot.Format = *format;
        return {};
#endif
    });
    line.Value("--plot-kind", [&plot](const std::string& value) -> std::string {
        Note(plot, "--plot-kind");
        if (value == "angelier") plot.Kind = plot::TPlotKind::Angelier;
        else if (value == "hoeppener") plot.Kind = plot::TPlotKind::Hoeppener;
        else if (value == "pt") plot.Kind = plot::TPlotKind::Pt;
        else return "unknown plot kind '" + value + "' (angelier, hoeppener or pt)";
        return {};
    });
    line.Value("--net", [&plot](const std::string& value) -> std::string {
        Note(plot, "--net");
        if (value == "schmidt") plot.Net = plot::TNet::Schmidt;
        else if (value == "wulff") plot.Net = plot::TNet::Wulff;
        else return "unknown net '" + value + "' (schmidt or wulff)";
        return {};
    });
    line.Value("--size", [&plot](const std::string& value) -> std::string {
        Note(plot, "--size");
        std::int64_t size = 0;
        if (!WholeNumber(value, size) || size < plot::kMinPngSide || size > plot::kMaxPngSide) {
            return "invalid size '" + value + "' (pixels from " + std::to_string(plot::kMinPngSide) + " to " +
                   std::to_string(plot::kMaxPngSide) + ")";
        }
        plot.Size = static_cast<int>(size);
        plot.SizeGiven = true;
        return {};
    });
    line.Value("--contour-above", [&plot](const std::string& value) -> std::string {
        Note(plot, "--contour-above");
        if (!WholeNumber(value, plot.ContourAbove) || plot.ContourAbove < 0) return "invalid record count '" + value + "'";
        return {};
    });
    line.Flag("--grid", [&plot] {
        Note(plot, "--grid");
        plot.Grid = true;
        return std::string();
    });
}

std::string CheckPlotOptions(const TOptions& options) {
    const TPlotRequest& plot = options.Plot;
    if (!plot.Have) return plot.WithoutPlot.empty() ? std::string() : "option '" + plot.WithoutPlot + "' needs --plot";
    if (plot.SizeGiven && plot.Format != plot::TPictureFormat::Png) return "option '--size' is for PNG pictures only";
    if (options.HaveOutput && options.Output != "-" &&
        (options.Output == plot.Path || NameTheSameFile(options.Output, plot.Path)))
        return "the picture and the output are the same file ('" + plot.Path + "')";
    if (options.Input != "-" && NameTheSameFile(options.Input, plot.Path))
        return "the picture and the input are the same file ('" + plot.Path + "')";
    return {};
}

std::vector<unsigned char> PictureOf(const TOptions& options, const TDataSet& set) {
    const TPlotRequest& request = options.Plot;
#if !PELVARO_HAVE_PLOT
    // Never asked for: the option is refused when it is parsed.
    (void)set;
    (void)request;
    return {};
#else
    plot::TStereonetOptions o;
    o.Kind = request.Kind;
    o.Net = request.Net;
    o.Grid = request.Grid;
    o.ContourAbove = request.ContourAbove;
    o.Planes = options.Plane == TPlaneChoice::Given       ? plot::TPlanes::Given
               : options.Plane == TPlaneChoice::Auxiliary ? plot::TPlanes::Auxiliary
                                                          : plot::TPlanes::Both;
    const std::string& input = options.Input;
    o.FileName = input == "-" ? std::string(conversion::kStandardInputName) : plot::PictureFileName(input);
    const plot::TStereonet net = plot::StereonetOfDataSet(set, o);
    if (const std::string warning = net.Warning(); !warning.empty()) ShowMessage(warning);
    return plot::PictureBytes(net, request.Format, request.Size);
#endif
}

}  // namespace pelvaro::convert
