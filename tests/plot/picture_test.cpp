// The pictures as files: the SVG read as XML with the net, great circles
// and points found where they belong; PNG and PDF read back by size and
// pixels; the window's image equal to the PNG; the density rules; failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "plot/stereonet.h"
#include "support/plot_test_support.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace pelvaro::plot {
namespace {

using pelvaro::testing::TTempFolder;
using testing::HasInk;
using testing::Near;
using testing::RecordOf;
using testing::TPng;

const double kR45 = std::sqrt(2.0) * std::sin(std::numbers::pi / 8);

// A horizontal normal-class plane, a vertical sinistral plane through north
// and the reverse fault 0/45/90, each of its own colour.
std::vector<TPlotRecord> KnownFaults() {
    return {RecordOf(45, 0, -100), RecordOf(0, 90, 0), RecordOf(0, 45, 90)};
}

TStereonetOptions Options(TPlotKind kind, TNet net = TNet::Schmidt) {
    TStereonetOptions o;
    o.Kind = kind;
    o.Net = net;
    o.FileName = "known.txt";
    return o;
}

std::string PictureText(const TStereonet& net, TPictureFormat format, int side = kDefaultPngSide) {
    std::string out;
    WritePicture(net, format, side, [&](const unsigned char* data, std::size_t length) {
        out.append(reinterpret_cast<const char*>(data), length);
        return true;
    });
    return out;
}

using testing::SameColour;
using testing::SvgPaths;
using testing::TSvgPath;

// A sub-path all of whose points the test accepts.
template <typename Test>
int CountParts(const std::vector<TSvgPath>& paths, bool stroked, const TColour& colour, Test&& test) {
    int count = 0;
    for (const TSvgPath& p : paths) {
        if (p.Stroked != stroked || !SameColour(p.Colour, colour)) continue;
        for (const auto& part : p.Parts) count += part.size() > 1 && test(part) ? 1 : 0;
    }
    return count;
}

// A round dot centred at the point (the middle of its bounding box).
auto DotAt(TPoint2 at, double unit) {
    return [at, unit](const std::vector<TPoint2>& part) {
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (const TPoint2& p : part) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        return part.size() > 8 && std::hypot((x0 + x1) / 2 - at.x, (y0 + y1) / 2 - at.y) < 0.05 &&
               std::fabs((x1 - x0) - (y1 - y0)) < 0.05 && x1 - x0 > 0.8 * unit && x1 - x0 < 1.3 * unit;
    };
}

TEST(SvgPicture, NetGreatCirclesAndPointsWhereTheyBelong) {
    const auto records = KnownFaults();
    ASSERT_EQ(records[0].Given.Sense, 'N');
    ASSERT_EQ(records[1].Given.Sense, 'S');
    ASSERT_EQ(records[2].Given.Sense, 'R');
    for (TNet net : {TNet::Schmidt, TNet::Wulff}) {
        SCOPED_TRACE(net == TNet::Schmidt ? "Schmidt" : "Wulff");
        double width = 0;
        const auto paths = SvgPaths(PictureText(TStereonet(Options(TPlotKind::Angelier, net), records), TPictureFormat::Svg), width);
        ASSERT_EQ(width, kVectorSide);
        const TNetLayout L = NetLayout(kVectorSide);
        auto onCircle = [&](const std::vector<TPoint2>& part) {
            double minAngle = 10, maxAngle = -10;
            for (const TPoint2& p : part) {
                if (std::fabs(std::hypot(p.x - L.CentreX, p.y - L.CentreY) - L.Radius) > 0.05) return false;
                const double a = std::atan2(p.y - L.CentreY, p.x - L.CentreX);
                minAngle = std::min(minAngle, a);
                maxAngle = std::max(maxAngle, a);
            }
            return maxAngle - minAngle > 6.0;  // all the way round
        };
        // The primitive circle in black; the horizontal plane on it in its colour.
        EXPECT_EQ(CountParts(paths, true, {0, 0, 0}, onCircle), 1);
        EXPECT_EQ(CountParts(paths, true, SenseColour('N'), onCircle), 1);
        // The vertical plane through north: the north-south diameter.
        EXPECT_EQ(CountParts(paths, true, SenseColour('S'), [&](const std::vector<TPoint2>& part) {
                      double top = 1e9, bottom = -1e9;
                      for (const TPoint2& p : part) {
                          if (std::fabs(p.x - L.CentreX) > 0.05) return false;
                          top = std::min(top, p.y);
                          bottom = std::max(bottom, p.y);
                      }
                      return std::fabs(top - (L.CentreY - L.Radius)) < 0.05 && std::fabs(bottom - (L.CentreY + L.Radius)) < 0.05;
                  }),
                  1);
        // The reverse fault's great circle passes through its slip point,
        // the dot east of the centre at the net's radius of a 45 degree plunge.
        const double r = net == TNet::Schmidt ? kR45 : std::tan(std::numbers::pi / 8);
        const TPoint2 slip{L.CentreX + L.Radius * r, L.CentreY};
        EXPECT_EQ(CountParts(paths, true, SenseColour('R'), [&](const std::vector<TPoint2>& part) {
                      if (part.size() < 50) return false;
                      double closest = 1e9;
                      for (const TPoint2& p : part) closest = std::min(closest, std::hypot(p.x - slip.x, p.y - slip.y));
                      return closest < 0.3;
                  }),
                  1);
        EXPECT_EQ(CountParts(paths, false, SenseColour('R'), DotAt(slip, L.Unit)), 1);
        // The arrow's head points west: its tip is the westmost corner, left of the dot.
        EXPECT_EQ(CountParts(paths, false, SenseColour('R'), [&](const std::vector<TPoint2>& part) {
                      if (part.size() != 4) return false;
                      const TPoint2 tip = part[0];
                      return std::fabs(tip.y - slip.y) < 0.05 && tip.x < slip.x - 3.5 * L.Unit && part[1].x > tip.x &&
                             part[2].x > tip.x;
                  }),
                  1);
    }
}

TEST(SvgPicture, HoeppenerPolesWithTheirArrows) {
    double width = 0;
    const auto paths = SvgPaths(PictureText(TStereonet(Options(TPlotKind::Hoeppener), KnownFaults()), TPictureFormat::Svg), width);
    const TNetLayout L = NetLayout(kVectorSide);
    // 0/45/90: the pole plunges 45 west, the hanging wall moves up the dip,
    // to the west: the head lies west of the pole.
    const TPoint2 pole{L.CentreX - L.Radius * kR45, L.CentreY};
    EXPECT_EQ(CountParts(paths, false, SenseColour('R'), [&](const std::vector<TPoint2>& part) {
                  if (part.size() != 4) return false;
                  return std::fabs(part[0].y - pole.y) < 0.05 && part[0].x < pole.x - 2 * L.Unit;
              }),
              1);
    // The horizontal plane's pole is the centre.
    EXPECT_EQ(CountParts(paths, false, SenseColour('N'), DotAt({L.CentreX, L.CentreY}, L.Unit)), 1);
}

TEST(SvgPicture, SameDataSameBytes) {
    // Other surfaces drawn in between do not change the document.
    const TStereonet net(Options(TPlotKind::Angelier), KnownFaults());
    const std::string first = PictureText(net, TPictureFormat::Svg);
    RenderImage(net, 50);
    EXPECT_EQ(PictureText(net, TPictureFormat::Svg), first);
}

// --- PNG and PDF read back.

TEST(PngPicture, SizeAndPixelsAtKnownPoints) {
    TTempFolder folder;
    for (int side : {400, 1000}) {
        SCOPED_TRACE(side);
        const std::string file = folder.Path("net.png");
        SavePicture(TStereonet(Options(TPlotKind::Angelier), KnownFaults()), file, TPictureFormat::Png, side);
        TPng png(file);
        ASSERT_TRUE(png.Ok());
        EXPECT_EQ(png.Width(), side);
        EXPECT_EQ(png.Height(), side);
        const TNetLayout L = NetLayout(side);
        EXPECT_TRUE(Near(png.At(L.CentreX + L.Radius * kR45, L.CentreY), SenseColour('R')));
        // The vertical plane through north, half way to the south.
        EXPECT_TRUE(HasInk(png, L.CentreX, L.CentreY + L.Radius / 2, SenseColour('S')));
        EXPECT_FALSE(HasInk(png, L.CentreX, L.CentreY + L.Radius / 2, SenseColour('N')));
        // Left of the centre on the west-east line nothing is drawn.
        EXPECT_TRUE(Near(png.At(L.CentreX - L.Radius / 2, L.CentreY), {1, 1, 1}, 5));
        EXPECT_TRUE(Near(png.At(2, 2), {1, 1, 1}, 0));
    }
}

TEST(PngPicture, TheWindowsImageIsThePngsPicture) {
    TTempFolder folder;
    const TStereonet net(Options(TPlotKind::Hoeppener, TNet::Wulff), KnownFaults());
    SavePicture(net, folder.Path("net.png"), TPictureFormat::Png, 300);
    TPng png(folder.Path("net.png"));
    const TImage image = RenderImage(net, 300);
    ASSERT_EQ(image.Width, 300);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            pixels.push_back(*reinterpret_cast<const std::uint32_t*>(&image.Pixels[y * image.Stride + 4 * x]) & 0xffffff);
    EXPECT_TRUE(pixels == png.Rgb());
}

TEST(PngPicture, PAxisOfANormalFaultAtTheCentre) {
    // Axes as the mechanism of 0/45/-90 has them: P vertical, T plunging 0
    // towards 90, B along the strike.
    TPlotRecord r = RecordOf(0, 45, -90);
    r.HasAxes = true;
    r.P = {0, 90};
    r.T = {90, 0};
    r.B = {0, 0};
    TTempFolder folder;
    SavePicture(TStereonet(Options(TPlotKind::Pt), std::vector<TPlotRecord>{r}), folder.Path("pt.png"), TPictureFormat::Png, 500);
    TPng png(folder.Path("pt.png"));
    const TNetLayout L = NetLayout(500);
    EXPECT_TRUE(Near(png.At(L.CentreX + 2, L.CentreY + 2), kPColour));
    EXPECT_TRUE(Near(png.At(L.CentreX + L.Radius - 0.5 * L.Unit, L.CentreY + 0.3 * L.Unit), kTColour));
}

// A PDF carries its creation date; SOURCE_DATE_EPOCH fixes it, so that the
// same picture made at another time is the same file.
TEST(PdfPicture, CreationDateFromSourceDateEpoch) {
    TTempFolder folder;
    const TStereonet net(Options(TPlotKind::Angelier), KnownFaults());
    const pelvaro::testing::TScopedEnvironment epoch("SOURCE_DATE_EPOCH", "1700000000");
    SavePicture(net, folder.Path("a.pdf"), TPictureFormat::Pdf, 0);
    const std::string first = TTempFolder::Read(folder.Path("a.pdf"));
    // cairo 1.16 leaves out the date's "D:", which readers such as poppler accept.
    EXPECT_NE(first.find("20231114221320Z)"), std::string::npos);
    SavePicture(net, folder.Path("b.pdf"), TPictureFormat::Pdf, 0);
    EXPECT_TRUE(first == TTempFolder::Read(folder.Path("b.pdf")));
}

#ifdef PELVARO_PDFTOPPM
TEST(PdfPicture, SizeAndPixelsAtKnownPoints) {
    TTempFolder folder;
    const std::string pdf = folder.Path("net.pdf");
    SavePicture(TStereonet(Options(TPlotKind::Angelier), KnownFaults()), pdf, TPictureFormat::Pdf, 0);
    EXPECT_EQ(TTempFolder::Read(pdf).rfind("%PDF-", 0), 0u);
    // At 72 dots per inch a point is a pixel.
    const std::string command = std::string(PELVARO_PDFTOPPM) + " -png -r 72 -singlefile '" + pdf + "' '" + folder.Path("page") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    TPng png(folder.Path("page.png"));
    ASSERT_TRUE(png.Ok());
    EXPECT_EQ(png.Width(), static_cast<int>(kVectorSide));
    EXPECT_EQ(png.Height(), static_cast<int>(kVectorSide));
    const TNetLayout L = NetLayout(kVectorSide);
    EXPECT_TRUE(Near(png.At(L.CentreX + L.Radius * kR45, L.CentreY), SenseColour('R')));
    EXPECT_TRUE(HasInk(png, L.CentreX, L.CentreY + L.Radius / 2, SenseColour('S')));
    EXPECT_TRUE(Near(png.At(L.CentreX - L.Radius / 2, L.CentreY), {1, 1, 1}, 5));
}
#endif

// --- What is drawn for many data.

std::vector<TPlotRecord> RandomRecords(int count) {
    std::mt19937 random(count);
    std::uniform_real_distribution<float> strike(0, 360), dip(0, 90), rake(-180, 180);
    std::vector<TPlotRecord> records;
    for (int i = 0; i < count; ++i) records.push_back(RecordOf(strike(random), dip(random), rake(random)));
    return records;
}

int PixelsOf(const TImage& image, const TColour& colour) {
    int count = 0;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const auto v = *reinterpret_cast<const std::uint32_t*>(&image.Pixels[y * image.Stride + 4 * x]);
            count += Near({static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff), static_cast<int>(v & 0xff)}, colour, 2);
        }
    return count;
}

TEST(ManyData, PlaneKindsDrawThePolesDensityAboveTheLimit) {
    const auto records = RandomRecords(static_cast<int>(kMaxDrawnPlaneRecords) + 1);
    for (TPlotKind kind : {TPlotKind::Angelier, TPlotKind::Hoeppener}) {
        const std::span<const TPlotRecord> all(records);
        const TStereonet atLimit(Options(kind), all.first(kMaxDrawnPlaneRecords));
        EXPECT_FALSE(atLimit.DrawsPoleDensity());
        EXPECT_EQ(atLimit.Warning(), "");
        EXPECT_GT(PixelsOf(RenderImage(atLimit, 120), SenseColour('N')), 0);
        const TStereonet above(Options(kind), all);
        EXPECT_TRUE(above.DrawsPoleDensity());
        EXPECT_NE(above.Warning().find("poles' density"), std::string::npos);
        EXPECT_EQ(PixelsOf(RenderImage(above, 120), SenseColour('N')), 0);
        EXPECT_TRUE(above.Records().empty());  // only the poles are kept
    }
}

TEST(ManyData, AxesBecomeDensitiesAboveTheChosenCount) {
    // Eleven mechanisms with P near vertical and T near east.
    std::vector<TPlotRecord> records;
    for (int i = 0; i < 11; ++i) {
        TPlotRecord r = RecordOf(0, 45, -90);
        r.HasAxes = true;
        r.P = {static_cast<float>(i * 30), 88.0f - i * 0.3f};
        r.T = {90.0f + i, 1.0f};
        r.B = {static_cast<float>(i), 1.0f};
        records.push_back(r);
    }
    TStereonetOptions o = Options(TPlotKind::Pt);
    o.ContourAbove = 11;
    const TStereonet symbols(o, records);
    EXPECT_FALSE(symbols.DrawsAxisDensity());
    o.ContourAbove = 10;
    const TStereonet contours(o, records);
    ASSERT_TRUE(contours.DrawsAxisDensity());
    EXPECT_GT(contours.PDensity().Max, 4.0);
    // Contour lines of P ring the centre; no symbols are drawn.
    const TImage image = RenderImage(contours, 400);
    EXPECT_GT(PixelsOf(image, kPColour), 50);
    const TNetLayout L = NetLayout(400);
    const auto centre = *reinterpret_cast<const std::uint32_t*>(&image.Pixels[static_cast<int>(L.CentreY - 3) * image.Stride + 4 * static_cast<int>(L.CentreX + 3)]);
    EXPECT_EQ(centre & 0xffffff, 0xffffffu);
}

// --- Formats and failures.

TEST(PictureFiles, FormatFromTheExtension) {
    struct Case {
        const char* path;
        std::optional<TPictureFormat> format;
    };
    const Case cases[] = {
        {"net.svg", TPictureFormat::Svg}, {"/a/b/NET.PNG", TPictureFormat::Png}, {"x.Pdf", TPictureFormat::Pdf},
        {"net.txt", std::nullopt},        {"net", std::nullopt},                 {"dir.svg/net", std::nullopt},
        {"net.svg.gz", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(PictureFormatOfPath(c.path), c.format) << c.path;
}

TEST(PictureFiles, FailuresLeaveNothingBehind) {
    TTempFolder folder;
    const TStereonet net(Options(TPlotKind::Angelier), KnownFaults());
    try {
        SavePicture(net, folder.Path("missing/net.svg"), TPictureFormat::Svg, 0);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), io_codes::PathNotFound);
    }
    EXPECT_THROW(SavePicture(net, folder.Path("net.png"), TPictureFormat::Png, 99), EPlotError);
    EXPECT_THROW(SavePicture(net, folder.Path("net.png"), TPictureFormat::Png, kMaxPngSide + 1), EPlotError);
    // A sink that fails.
    EXPECT_THROW(WritePicture(net, TPictureFormat::Pdf, 0, [](const unsigned char*, std::size_t) { return false; }), EPlotError);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Root()));
    // A picture over an existing file replaces it, with nothing left beside it.
    folder.Write("net.svg", "old");
    SavePicture(net, folder.Path("net.svg"), TPictureFormat::Svg, 0);
    EXPECT_EQ(TTempFolder::Read(folder.Path("net.svg")).rfind("<?xml", 0), 0u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Root()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace pelvaro::plot
