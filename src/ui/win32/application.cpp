// The Win32 desktop program's life.
#include "win32/application.h"

#include <commctrl.h>

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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
// Posted to the application window to pass its activation on.
constexpr UINT kActivateProgram = WM_APP + 1;

// The application window: the owner of the main window and the program's
// entry on the task bar (and in Alt+Tab), which carries the application's
// title rather than the main window's caption. It has no size of its own.
// Minimising the main window minimises it instead: every window of the
// program is hidden and the entry remains, which restores them all.
class TApplicationWindow {
public:
    TApplicationWindow(const std::wstring& title, HICON icon) {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &TApplicationWindow::Procedure;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hIcon = icon;
        wc.lpszClassName = kApplicationClass;
        ::RegisterClassExW(&wc);
        // A caption and a system menu, so that the task bar shows the title
        // and offers Restore, Minimise and Close.
        window_ = ::CreateWindowExW(0, kApplicationClass, title.c_str(),
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 191, 120, 0, 0, nullptr,
                                    nullptr, ::GetModuleHandleW(nullptr), this);
        if (window_ == nullptr) throw std::runtime_error("the application window could not be created");
        const HMENU menu = ::GetSystemMenu(window_, FALSE);
        for (const UINT item : {SC_MAXIMIZE, SC_SIZE, SC_MOVE}) ::DeleteMenu(menu, item, MF_BYCOMMAND);
    }
    ~TApplicationWindow() { ::DestroyWindow(window_); }
    TApplicationWindow(const TApplicationWindow&) = delete;
    TApplicationWindow& operator=(const TApplicationWindow&) = delete;

    HWND Handle() const { return window_; }
    void SetMainWindow(HWND main) { main_ = main; }
    // The task bar entry appears; the window itself stays without size.
    void Show() { ::ShowWindow(window_, SW_SHOWNA); }

    void Minimise() {
        if (::IsIconic(window_)) return;
        hidden_.clear();
        ::EnumThreadWindows(::GetCurrentThreadId(), &TApplicationWindow::CollectShown, reinterpret_cast<LPARAM>(this));
        active_ = ::GetActiveWindow();
        // From the bottom up, so the top window goes last.
        for (auto it = hidden_.rbegin(); it != hidden_.rend(); ++it) ::ShowWindow(*it, SW_HIDE);
        ::ShowWindow(window_, SW_MINIMIZE);
    }

    void Restore() {
        if (::IsIconic(window_)) ::ShowWindow(window_, SW_RESTORE);
        ShowHidden();
    }

private:
    // True when the application window owns window, directly or by way of
    // the windows that own it.
    bool Owns(HWND window) const {
        for (HWND owner = ::GetWindow(window, GW_OWNER); owner != nullptr; owner = ::GetWindow(owner, GW_OWNER))
            if (owner == window_) return true;
        return false;
    }

    static BOOL CALLBACK CollectShown(HWND window, LPARAM self) {
        auto* me = reinterpret_cast<TApplicationWindow*>(self);
        if (::IsWindowVisible(window) && me->Owns(window)) me->hidden_.push_back(window);
        return TRUE;
    }

    void ShowHidden() {
        if (hidden_.empty()) return;
        const std::vector<HWND> windows = std::exchange(hidden_, {});
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            if (::IsWindow(*it)) ::ShowWindow(*it, SW_SHOWNA);
        const HWND active = active_ != nullptr && ::IsWindow(active_) && ::IsWindowVisible(active_) ? active_ : main_;
        if (active != nullptr) ::SetForegroundWindow(active);
    }

    // The program's top window that takes input: a dialog over the main
    // window, the About window, or the main window itself.
    static BOOL CALLBACK FindTop(HWND window, LPARAM self) {
        auto* me = reinterpret_cast<TApplicationWindow*>(self);
        if (!::IsWindowVisible(window) || !::IsWindowEnabled(window) || !me->Owns(window)) return TRUE;
        me->top_ = window;
        return FALSE;
    }

    void ActivateProgram() {
        if (::IsIconic(window_) || ::GetActiveWindow() != window_) return;
        top_ = nullptr;
        ::EnumThreadWindows(::GetCurrentThreadId(), &TApplicationWindow::FindTop, reinterpret_cast<LPARAM>(this));
        if (top_ != nullptr) ::SetForegroundWindow(top_);
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
            ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* me = reinterpret_cast<TApplicationWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (me == nullptr) return ::DefWindowProcW(window, message, w, l);
        switch (message) {
        case WM_SYSCOMMAND:
            switch (w & 0xFFF0) {
            case SC_MINIMIZE: me->Minimise(); return 0;
            case SC_RESTORE: me->Restore(); return 0;
            // Closing the entry closes the main window, which ends the program.
            case SC_CLOSE:
                if (me->main_ != nullptr) ::SendMessageW(me->main_, WM_CLOSE, 0, 0);
                return 0;
            default: break;
            }
            break;
        case WM_SIZE:
            // Restored by other means than its system command.
            if (w != SIZE_MINIMIZED) me->ShowHidden();
            break;
        case WM_ACTIVATE:
            // Chosen on the task bar or by Alt+Tab: the program's windows
            // take the activation, once this one has it.
            if (LOWORD(w) != WA_INACTIVE) ::PostMessageW(window, kActivateProgram, 0, 0);
            return 0;
        case kActivateProgram: me->ActivateProgram(); return 0;
        default: break;
        }
        return ::DefWindowProcW(window, message, w, l);
    }

    HWND window_ = nullptr;
    HWND main_ = nullptr;
    HWND active_ = nullptr;
    HWND top_ = nullptr;
    std::vector<HWND> hidden_;
};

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
    std::unique_ptr<TApplicationWindow> application;
    std::unique_ptr<TFormTollivarWindow> formTollivar;
    std::unique_ptr<TFormAbout> formAbout;
    try {
        application = std::make_unique<TApplicationWindow>(title, applicationIcon);
        formTollivar = std::make_unique<TFormTollivarWindow>(application->Handle(), title, windowIcon);
        application->SetMainWindow(formTollivar->Handle());
        formAbout = std::make_unique<TFormAbout>(formTollivar->Handle(), applicationIcon);
        formTollivar->SetShowAbout([about = formAbout.get()] { about->ShowAbout(); });
    } catch (const std::exception& e) {
        ::MessageBoxW(nullptr, Utf16Of(e.what()).value_or(L"").c_str(), title.c_str(), MB_OK | MB_ICONERROR);
        return 1;
    }

    // 4. The loop, which shows the main window first (maximised, or with the
    // application minimised, when the system starts the program so).
    application->Show();
    ::ShowWindow(formTollivar->Handle(), show == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    ::UpdateWindow(formTollivar->Handle());
    if (show == SW_SHOWMINIMIZED || show == SW_MINIMIZE || show == SW_SHOWMINNOACTIVE) application->Minimise();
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
    application.reset();
    return 0;
}

}  // namespace pelvaro::win32
