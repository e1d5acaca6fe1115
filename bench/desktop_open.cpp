// Times the desktop program's Open on a generated input: the real main window
// (its grid, status bar and command logic) on Qt's offscreen platform, with
// the open dialog answered by the path given. Prints the time from the chosen
// path to the filled and painted table; run it under /usr/bin/time -v for the
// peak memory of the whole process.
//   pelvaro-desktop-open INPUT [REPEATS]
#include <QApplication>
#include <QElapsedTimer>
#include <QAction>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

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
    return 0;
}
