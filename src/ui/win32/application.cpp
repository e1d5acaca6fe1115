// The Win32 desktop program's life.
#include "win32/application.h"

#include <commctrl.h>

#include <exception>
#include <memory>
#include <string>

#include "commands/application_title.h"
#include "platform/decimal_separator.h"
#include "platform/extended.h"
#include "platform/messages.h"
#include "platform/unicode_win32.h"
#include "win32/form_about.h"
#include "win32/form_tollivar_window.h"
#include "win32/resources.h"

namespace pelvaro::win32 {

namespace {

std::wstring ProgramTitle() {
    wchar_t path[32768] = {};
    ::GetModuleFileNameW(nullptr, path, 32768);
    return Utf16Of(ui::ApplicationTitle(Utf8Of(path))).value_or(L"Pelvaro");
}

HICON LoadIconResource(int id) {
    return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, 32, 32, 0));
}

constexpr wchar_t kApplicationClass[] = L"PelvaroApplication";

// The hidden owner of the windows: the task bar entry carries its title, the
// application's, rather than the main window's caption.
HWND CreateApplicationWindow(const std::wstring& title, HICON icon) {
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hIcon = icon;
    wc.lpszClassName = kApplicationClass;
    ::RegisterClassExW(&wc);
    return ::CreateWindowExW(WS_EX_TOOLWINDOW, kApplicationClass, title.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr,
                             nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

int RunDesktopProgram(HINSTANCE, int show) {
    InitFloatingPoint();
    INITCOMMONCONTROLSEX controls {sizeof controls, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    InitFloatingPoint();

    // 1. The application: title, icon, task bar entry.
    const std::wstring title = ProgramTitle();
    const HICON applicationIcon = LoadIconResource(PELVARO_ICON_APPLICATION);
    const HICON windowIcon = LoadIconResource(PELVARO_ICON_WINDOW);
    LoadDecimalSeparatorFromLocale();
    SetMessageHandler([&title](std::string_view text) { ShowModalBox(title, text, 0); });

    // 2. and 3. The main window, then the About window, hidden. An error here
    // ends the program before the loop starts.
    const HWND application = CreateApplicationWindow(title, applicationIcon);
    std::unique_ptr<TFormTollivarWindow> formTollivar;
    std::unique_ptr<TFormAbout> formAbout;
    try {
        formTollivar = std::make_unique<TFormTollivarWindow>(application, title, windowIcon);
        formAbout = std::make_unique<TFormAbout>(formTollivar->Handle(), applicationIcon);
        formTollivar->SetShowAbout([about = formAbout.get()] { about->ShowAbout(); });
    } catch (const std::exception& e) {
        ::MessageBoxW(nullptr, Utf16Of(e.what()).value_or(L"").c_str(), title.c_str(), MB_OK | MB_ICONERROR);
        return 1;
    }

    // 4. The loop, which shows the main window first (maximised or minimised
    // when the system starts the program so).
    ::ShowWindow(formTollivar->Handle(), show == SW_SHOWMAXIMIZED || show == SW_SHOWMINIMIZED || show == SW_MINIMIZE
                                             ? show
                                             : SW_SHOWNORMAL);
    ::UpdateWindow(formTollivar->Handle());
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The About window's keys: Enter, space and Alt+O press its button.
        if (formAbout->Visible() && ::IsDialogMessageW(formAbout->Handle(), &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }

    // 5. Both windows go; nothing is asked or saved.
    SetMessageHandler(nullptr);
    formAbout.reset();
    formTollivar.reset();
    ::DestroyWindow(application);
    return 0;
}

}  // namespace pelvaro::win32
