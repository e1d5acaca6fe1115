// Times the desktop program's Open on a generated input: the real main window
// (its grid, status bar and command logic) on Qt's offscreen platform, with
// the open dialog answered by the path given. Prints the time from the chosen
// path to the filled and painted table; run it under /usr/bin/time -v for the
// peak memory of the whole process.
//   pelvaro-desktop-open INPUT [REPEATS] [--phases]
// With --phases it also times the steps of an Open one by one on the same
// window: counting, value pass, table set-up and the three passes.
#include <QApplication>
#include <QElapsedTimer>
#include <QAction>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "faultdata/fault_data.h"
#include "files/input_reader.h"
#include "platform/extended.h"
#include "qt/busy_cursor.h"
#include "qt/form_tollivar_window.h"
#include "qt/string_grid.h"

namespace {

// The main window with the open dialog answered at once.
class TScriptedWindow final : public pelvaro::qt::TFormTollivarWindow {
public:
    std::string Path;
    std::optional<std::string> ChooseFileToOpen() override {
        pelvaro::qt::TBusyCursor::Begin();
        return Path;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pelvaro-desktop-open INPUT [REPEATS]\n");
        return 2;
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    TScriptedWindow window;
    window.Path = argv[1];
    window.show();
    QApplication::processEvents();
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 1;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        window.Open1->trigger();
        window.StringGrid1->viewport()->repaint();
        QApplication::processEvents();
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        std::printf("open %.1f ms, %s, last row %s %s\n", ms, window.StatusText().toStdString().c_str(),
                    std::string(window.StringGrid1->Cell(0, window.StringGrid1->RowCount() - 1)).c_str(),
                    std::string(window.StringGrid1->Cell(8, window.StringGrid1->RowCount() - 1)).c_str());
    }
    if (argc > 3 && std::strcmp(argv[3], "--phases") == 0) {
        pelvaro::InitFloatingPoint();
        pelvaro::TDataSet set;
        QElapsedTimer timer;
        auto lap = [&timer](const char* what) {
            std::printf("  %-18s %8.1f ms\n", what, static_cast<double>(timer.nsecsElapsed()) / 1e6);
            timer.restart();
        };
        timer.start();
        const std::int32_t count = pelvaro::CountRecords(window.Path);
        lap("CountRecords");
        pelvaro::ResizeData(set, count);
        set.DataCount = count;
        window.Commands().SetupGrid(count);
        lap("ResizeData+SetupGrid");
        pelvaro::ReadRecords(window.Path, count, set.Data);
        lap("ReadRecords");
        pelvaro::ShowInputAngles(set, window);
        lap("ShowInputAngles");
        pelvaro::ComputeFaultPlanes(set, window);
        lap("ComputeFaultPlanes");
        pelvaro::ComputeSlipLines(set, window);
        lap("ComputeSlipLines");
    }
    return 0;
}
