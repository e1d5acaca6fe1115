// The desktop program's life.
#include "qt/application.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "commands/application_title.h"
#include "platform/decimal_separator.h"
#include "platform/extended.h"
#include "platform/messages.h"
#include "qt/form_about.h"
#include "qt/form_tollivar_window.h"
#include "qt/icons.h"
#include "qt/message_box.h"

namespace pelvaro::qt {

namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

QString TitleOf(const QString& programPath) {
    return QString::fromStdString(ui::ApplicationTitle(programPath.toStdString()));
}

}  // namespace

bool DisplayAvailable() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM"); }

int RunDesktopProgram(int argc, char** argv) {
    if (!DisplayAvailable()) {
        std::fprintf(stderr,
                     "pelvaro: no display found (DISPLAY and WAYLAND_DISPLAY are not set).\n"
                     "Start the program from a desktop session, or set QT_QPA_PLATFORM.\n");
        return 1;
    }
    InitFloatingPoint();
    QApplication app(argc, argv);
    // The toolkit must not have left the x87 unit in another mode.
    InitFloatingPoint();

    // 1. The application: title, icon and task bar entry.
    QString programPath = QCoreApplication::applicationFilePath();
    if (programPath.isEmpty() && argc > 0) programPath = QString::fromLocal8Bit(argv[0]);
    const QString title = TitleOf(programPath);
    SetApplicationTitle(title);
    QCoreApplication::setApplicationName(title);
    QGuiApplication::setDesktopFileName(QStringLiteral("pelvaro"));
    QGuiApplication::setWindowIcon(ApplicationIcon());
    // Exit and the main window's close button end the loop; the About
    // window's close button only hides it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    LoadDecimalSeparatorFromLocale();
    SetMessageHandler([](std::string_view text) { ShowMessageBox(text); });

    // 2. and 3. The main window, then the About window, hidden. An error here
    // ends the program before the loop starts.
    std::unique_ptr<TFormTollivarWindow> formTollivar;
    std::unique_ptr<TFormAbout> formAbout;
    try {
        formTollivar = std::make_unique<TFormTollivarWindow>();
        formAbout = std::make_unique<TFormAbout>();
        formTollivar->SetShowAbout([about = formAbout.get()] { about->ShowAbout(); });
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, title, QString::fromUtf8(e.what()));
        return 1;
    } catch (...) {
        QMessageBox::critical(nullptr, title, QStringLiteral("The windows could not be created."));
        return 1;
    }

    // 4. The message loop, which shows the main window first.
    formTollivar->show();
    app.exec();

    // 5. Both windows go; nothing is asked or saved.
    SetMessageHandler(nullptr);
    formAbout.reset();
    formTollivar.reset();
    return 0;
}

}  // namespace pelvaro::qt
