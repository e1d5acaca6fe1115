// Time and peak memory of stereonet pictures, one case per process so that
// each peak is its own:
//   pelvaro-plot-bench KIND FORMAT COUNT FILE
// KIND angelier, hoeppener or pt; FORMAT png or svg (the PNG 800 pixels
// wide). COUNT records of strike, dip and rake drawn as the generated inputs
// draw them go through the three passes first (not timed); then the picture
// is made (mechanisms, densities, drawing) and written to FILE.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

#include "faultdata/fault_data.h"
#include "plot/data_set_plot.h"
#include "plot/picture_file.h"
#include "plot/stereonet.h"

using namespace pelvaro;

namespace {

class TNoTexts final : public TGridCells {
public:
    void SetCell(int, int, std::string_view) override {}
    bool WantsTexts() const override { return false; }
};

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: pelvaro-plot-bench angelier|hoeppener|pt png|svg COUNT FILE\n");
        return 2;
    }
    const std::string kind = argv[1], format = argv[2];
    const long long count = std::atoll(argv[3]);
    TDataSet set;
    ResizeData(set, static_cast<std::int32_t>(count));
    set.DataCount = static_cast<std::int32_t>(count);
    std::mt19937_64 random(20240611u);
    std::uniform_int_distribution<int> strike(0, 3599), dip(0, 900), rake(-1800, 1800);
    for (long long i = 1; i <= count; ++i) {
        TDat& d = set.Data[static_cast<std::size_t>(i)];
        d.Strike = static_cast<float>(strike(random)) / 10.0f;
        d.Dip = static_cast<float>(dip(random)) / 10.0f;
        d.Rake = static_cast<float>(rake(random)) / 10.0f;
    }
    TNoTexts noTexts;
    ComputeFaultPlanes(set, noTexts);
    ComputeSlipLines(set, noTexts);
    const double before = PeakMegabytes();

    plot::TStereonetOptions options;
    options.Kind = kind == "pt" ? plot::TPlotKind::Pt : kind == "hoeppener" ? plot::TPlotKind::Hoeppener : plot::TPlotKind::Angelier;
    options.FileName = "generated.txt";
    const auto wall0 = std::chrono::steady_clock::now();
    const std::clock_t cpu0 = std::clock();
    const plot::TStereonet net = plot::StereonetOfDataSet(set, options);
    const auto bytes =
        plot::PictureBytes(net, format == "svg" ? plot::TPictureFormat::Svg : plot::TPictureFormat::Png, plot::kDefaultPngSide);
    plot::TPictureFile file(argv[4], bytes);
    file.Commit();
    const double cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    std::printf("%-9s %s %8lld records: %.2f s (%.2f s CPU), peak %.0f MB (%.0f MB before the picture), %zu bytes%s\n",
                kind.c_str(), format.c_str(), count, wall, cpu, PeakMegabytes(), before, bytes.size(),
                net.DrawsAxisDensity() || net.DrawsPoleDensity() ? ", densities" : "");
    return 0;
}
