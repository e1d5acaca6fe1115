// The desktop program's life.
#include "qt/application.h"

#include <QApplication>
#include <QMessageBox>
#include <QtGlobal>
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

const char* ValueOr(const char* name, const char* otherwise) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : otherwise;
}

// While the application object connects to the display, a fatal message of
// the toolkit (no server behind DISPLAY, access refused, no usable platform
// plugin) would abort the program; it ends it with exit code 1 and a message
// that names the display instead. Other messages go on to the toolkit's own
// handler.
QtMessageHandler toolkitHandler = nullptr;

void StartUpMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (toolkitHandler != nullptr) toolkitHandler(type, context, message);
        return;
    }
    std::fprintf(stderr,
                 "pelvaro: the display cannot be opened (DISPLAY=%s, WAYLAND_DISPLAY=%s, QT_QPA_PLATFORM=%s).\n"
                 "Check that the display server runs and lets this user connect.\n",
                 ValueOr("DISPLAY", "(not set)"), ValueOr("WAYLAND_DISPLAY", "(not set)"),
                 ValueOr("QT_QPA_PLATFORM", "(not set)"));
    std::fflush(stderr);
    // Nothing of the half-made application object can be cleaned up.
    std::_Exit(1);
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
    toolkitHandler = qInstallMessageHandler(StartUpMessageHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(toolkitHandler);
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
