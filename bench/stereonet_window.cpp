// How the Stereonet window responds at many records: the real main window
// and Stereonet window on Qt's offscreen platform, the data set of COUNT
// generated records (drawn as bench/plot_bench.cpp draws them) handed to the
// window's commands as an Open would. For each change (the window shown,
// each kind, the other net, the grid) it prints how long the handler held
// the event loop, the longest gap between the ticks of a 5 ms timer while
// the drawing ran (what the user feels as a frozen window), and the time
// until the drawing was shown. Then three changes 100 ms apart, of which
// only the last is drawn to the end.
//   pelvaro-stereonet-window COUNT [--stages]
// With --stages it also times the steps one by one on this thread, as the
// window ran them on each change before they moved to a worker: the
// picture (mechanisms where the kind needs them), its densities, and the
// pixels at 560 pixels.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>

#include "faultdata/fault_data.h"
#include "platform/extended.h"
#include "plot/data_set_plot.h"
#include "plot/stereonet.h"
#include "qt/dispatcher.h"
#include "qt/form_tollivar_window.h"
#include "qt/stereonet_window.h"

using namespace pelvaro;

namespace {

class TNoTexts final : public TGridCells {
public:
    void SetCell(int, int, std::string_view) override {}
    bool WantsTexts() const override { return false; }
};

TDataSet Generated(std::int32_t count) {
    TDataSet set;
    ResizeData(set, count);
    set.DataCount = count;
    std::mt19937_64 random(20240611u);
    std::uniform_int_distribution<int> strike(0, 3599), dip(0, 900), rake(-1800, 1800);
    for (std::int32_t i = 1; i <= count; ++i) {
        TDat& d = set.Data[static_cast<std::size_t>(i)];
        d.Strike = static_cast<float>(strike(random)) / 10.0f;
        d.Dip = static_cast<float>(dip(random)) / 10.0f;
        d.Rake = static_cast<float>(rake(random)) / 10.0f;
    }
    TNoTexts noTexts;
    ComputeFaultPlanes(set, noTexts);
    ComputeSlipLines(set, noTexts);
    return set;
}

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// Runs change as the window's event loop would, then the loop until the
// drawing is shown; prints the handler's time, the longest tick gap and the
// time to the picture.
void Measure(const char* what, ui::TStereonetCommands& commands, const std::function<void()>& change) {
    QElapsedTimer total, sinceTick;
    double longestGap = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, Ms(sinceTick));
        sinceTick.restart();
    });
    total.start();
    qt::Dispatch(change);
    const double handler = Ms(total);
    sinceTick.start();
    ticker.start();
    while (commands.Drawing()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QApplication::processEvents();
    ticker.stop();
    longestGap = std::max(longestGap, Ms(sinceTick));
    std::printf("  %-28s handler %7.1f ms, longest gap while drawing %6.1f ms, shown after %7.1f ms\n", what, handler,
                longestGap, Ms(total));
}

void Stages(const TDataSet& set) {
    for (const plot::TPlotKind kind : {plot::TPlotKind::Angelier, plot::TPlotKind::Hoeppener, plot::TPlotKind::Pt}) {
        plot::TStereonetOptions options;
        options.Kind = kind;
        options.FileName = "generated.txt";
        QElapsedTimer t;
        t.start();
        const plot::TStereonet net = plot::StereonetOfDataSet(set, options);
        const double made = Ms(t);
        t.restart();
        net.ComputeDensities();
        const double densities = Ms(t);
        t.restart();
        const plot::TImage image = plot::RenderImage(net, 560);
        const double pixels = Ms(t);
        std::printf("  %-9s picture %7.1f ms, densities %7.1f ms, pixels %6.1f ms: %7.1f ms in all\n",
                    kind == plot::TPlotKind::Pt ? "pt" : kind == plot::TPlotKind::Hoeppener ? "hoeppener" : "angelier", made,
                    densities, pixels, made + densities + pixels);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pelvaro-stereonet-window COUNT [--stages]\n");
        return 2;
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    InitFloatingPoint();
    const auto count = static_cast<std::int32_t>(std::atol(argv[1]));
    const TDataSet set = Generated(count);
    std::printf("%d records\n", count);
    if (argc > 2 && std::strcmp(argv[2], "--stages") == 0) {
        std::printf("the steps on one thread (what each change cost the window before):\n");
        Stages(set);
    }

    qt::TFormTollivarWindow window;
    window.show();
    ui::TStereonetCommands& commands = window.Commands().Stereonet();
    commands.DataOpened(set, "generated.txt");
    qt::TStereonetWindow* net = window.StereonetWindow();
    std::printf("the Stereonet window:\n");
    Measure("View > Stereonet (angelier)", commands, [&] { window.Commands().MenuStereonetClick(); });
    Measure("kind hoeppener", commands, [&] { commands.KindChanged(plot::TPlotKind::Hoeppener); });
    Measure("kind pt", commands, [&] { commands.KindChanged(plot::TPlotKind::Pt); });
    Measure("net wulff", commands, [&] { commands.NetChanged(plot::TNet::Wulff); });
    Measure("grid on", commands, [&] { commands.GridChanged(true); });
    Measure("window resized", commands, [&] { net->resize(net->width() + 100, net->height() + 100); });
    Measure("kind angelier", commands, [&] { commands.KindChanged(plot::TPlotKind::Angelier); });
    Measure("pt, hoeppener, angelier", commands, [&] {
        commands.KindChanged(plot::TPlotKind::Pt);
        QElapsedTimer pause;
        pause.start();
        while (Ms(pause) < 100) QApplication::processEvents(QEventLoop::AllEvents, 10);
        commands.KindChanged(plot::TPlotKind::Hoeppener);
        pause.restart();
        while (Ms(pause) < 100) QApplication::processEvents(QEventLoop::AllEvents, 10);
        commands.KindChanged(plot::TPlotKind::Angelier);
    });
    return 0;
}
