// A stereonet picture of fault-slip data: the net, the data drawn by the
// chosen kind, the texts and the legend. One drawing code serves every
// output: SVG, PDF and PNG files and an image in memory for a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "plot/density.h"
#include "plot/plot_data.h"

namespace pelvaro::plot {

// A picture could not be made or written.
class EPlotError : public EPelvaroError {
public:
    using EPelvaroError::EPelvaroError;
};

enum class TPictureFormat : std::uint8_t { Svg, Pdf, Png };

// The format named by a file name's extension (.svg, .pdf, .png, in any
// case); nothing for any other name.
std::optional<TPictureFormat> PictureFormatOfPath(std::string_view path);

// The side of the square picture: PNG pictures in pixels, SVG and PDF
// pictures in points.
inline constexpr int kDefaultPngSide = 800;
inline constexpr int kMinPngSide = 100;
inline constexpr int kMaxPngSide = 10000;
inline constexpr double kVectorSide = 500.0;

// Where the net stands on a square picture of the given side, in the
// picture's units with y downwards.
struct TNetLayout {
    double CentreX = 0;
    double CentreY = 0;
    double Radius = 0;
    double Unit = 0;  // a hundredth of the side: sizes of lines, symbols, texts
};
TNetLayout NetLayout(double side);

// The colours of the sense letters and of the axes, as red, green, blue in
// [0, 1].
struct TColour {
    double r = 0, g = 0, b = 0;
};
TColour SenseColour(char sense);
inline constexpr TColour kPColour{0.10, 0.30, 0.85};
inline constexpr TColour kTColour{0.85, 0.10, 0.10};
inline constexpr TColour kBColour{0.0, 0.0, 0.0};

// The data of one picture and how to draw it. The number of records is
// given first: it decides what is kept of each record added (all of it when
// it is drawn record by record, the axes alone for a density), so a picture
// of a million records holds a few bytes per record.
class TStereonet {
public:
    TStereonet(TStereonetOptions options, std::int64_t recordCount);
    TStereonet(TStereonetOptions options, std::span<const TPlotRecord> records);

    void Add(const TPlotRecord& record);

    const TStereonetOptions& Options() const { return options_; }
    std::int64_t RecordCount() const { return recordCount_; }

    // The plane kinds above kMaxDrawnPlaneRecords records draw the density
    // of the poles.
    bool DrawsPoleDensity() const;
    // The P and T axes are drawn as densities above ContourAbove records.
    bool DrawsAxisDensity() const;
    // The warning that the picture also shows, or empty.
    std::string Warning() const;

    // What is drawn, for the drawing code.
    std::span<const TPlotRecord> Records() const { return records_; }
    const TDensityGrid& PoleDensity() const;
    const TDensityGrid& PDensity() const;
    const TDensityGrid& TDensity() const;
    // Makes now the densities that the drawing would make on first use, so
    // that the picture can then be drawn on several threads at once. stop,
    // when given, is asked while they are made: a density it stops is not
    // kept (the drawing would make it), for a caller that drops the picture.
    void ComputeDensities(const std::function<bool()>& stop = nullptr) const;

private:
    TStereonetOptions options_;
    std::int64_t recordCount_;
    std::vector<TPlotRecord> records_;
    std::vector<TAxis3> poles_, pAxes_, tAxes_;
    mutable std::optional<TDensityGrid> poleDensity_, pDensity_, tDensity_;
};

// Receives the bytes of a picture; false when they could not be written.
using TPictureSink = std::function<bool(const unsigned char* data, std::size_t length)>;

// Draws the picture in the format and hands its bytes to sink; pngSide is
// the PNG's side in pixels. Throws EPlotError when drawing or the sink fails.
void WritePicture(const TStereonet& net, TPictureFormat format, int pngSide, const TPictureSink& sink);

// The picture's bytes.
std::vector<unsigned char> PictureBytes(const TStereonet& net, TPictureFormat format, int pngSide);

// Writes the picture to the file: into a new file beside it first, which
// then replaces the target, so a failure leaves the target as it was.
void SavePicture(const TStereonet& net, const std::string& path, TPictureFormat format, int pngSide);

// The picture as pixels, for a window: 32 bits per pixel in the platform's
// byte order as 0xffRRGGBB, rows of Stride bytes.
struct TImage {
    int Width = 0;
    int Height = 0;
    int Stride = 0;
    std::vector<unsigned char> Pixels;
};
TImage RenderImage(const TStereonet& net, int side);

}  // namespace pelvaro::plot
