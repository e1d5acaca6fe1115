// The About window: a dialog frame with the icon, the program's name in
// Arial Black, the version, a line of description and the Ok button, which
// Enter, the space bar and Alt+O press (IsDialogMessage in the loop).
#include "win32/form_about.h"

#include <stdexcept>
#include <string>

#include "commands/ui_texts.h"
#include "platform/unicode_win32.h"

namespace pelvaro::win32 {

namespace {

// The class name is registered by the constructor, which ties every window of this class to
// TFormAbout::Procedure.
constexpr wchar_t kClassName[] = L"PelvaroFormAbout";
// The Ok button's control id, which arrives in the low word of WM_COMMAND when the button is
// clicked.
constexpr int kButton1 = 1;

// Text that cannot be converted to UTF-16 becomes an empty string, so a label shows nothing rather
// than failing.
std::wstring W(const char* text) { return Utf16Of(text).value_or(L""); }

// SS_NOPREFIX shows an & in the text as itself instead of underlining the next letter. The font is
// set without a redraw because the window is not yet shown.
HWND Label(HWND parent, const char* text, int x, int y, int width, int height, HFONT font) {
    const HWND label = ::CreateWindowExW(0, L"STATIC", W(text).c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, x,
                                         y, width, height, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return label;
}

}  // namespace

TFormAbout::TFormAbout(HWND owner, HICON icon) {
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &TFormAbout::Procedure;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    ::RegisterClassExW(&wc);

    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const DWORD exStyle = WS_EX_DLGMODALFRAME;
    // This is the client area. AdjustWindowRectEx grows it by the caption and modal frame, so the
    // window keeps a 242 x 135 inside for the controls placed below.
    RECT frame {0, 0, 242, 135};
    ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    window_ = ::CreateWindowExW(exStyle, kClassName, W(ui::kAboutCaption).c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                                frame.right - frame.left, frame.bottom - frame.top, owner, nullptr,
                                ::GetModuleHandleW(nullptr), this);
    // RunDesktopProgram catches this, shows the text in a message box and ends the program with
    // code 1.
    if (window_ == nullptr) throw std::runtime_error("the About window could not be created");
    // Dialog frames show no icon; the picture is a part of its own.
    font_ = ::CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial");
    // A negative height asks GDI for a character height of 24 units rather than a cell height.
    titleFont_ = ::CreateFontW(-24, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial Black");
    // In the order of the class's parts: StaticText1, StaticText2, Image1,
    // StaticText5, Button1.
    Label(window_, ui::kAboutProgramName, 112, 0, 115, 37, titleFont_);
    Label(window_, ui::kAboutDescription, 8, 72, 232, 19, font_);
    // The 32 x 32 size matches the icon that LoadIconResource loads.
    const HWND image = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_ICON, 8, 8, 32, 32, window_,
                                         nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(image, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    Label(window_, ui::kAboutVersion, 112, 40, 66, 19, font_);
    // As the default push button, it receives the IDOK that IsDialogMessage sends when Enter is
    // pressed.
    button1_ = ::CreateWindowExW(0, L"BUTTON", W(ui::kAboutButton).c_str(),
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 160, 96, 75, 33, window_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButton1)), ::GetModuleHandleW(nullptr),
                                 nullptr);
    ::SendMessageW(button1_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
}

// The window and its controls go first, because the controls use the fonts until they are
// destroyed.
TFormAbout::~TFormAbout() {
    if (window_ != nullptr) ::DestroyWindow(window_);
    if (font_ != nullptr) ::DeleteObject(font_);
    if (titleFont_ != nullptr) ::DeleteObject(titleFont_);
}

void TFormAbout::ShowAbout() {
    if (Visible()) return;
    // The window is centred only on its first showing. For example, a 1920-pixel-wide screen and a
    // 250-pixel-wide window give x = 835. Later showings keep the place it was hidden at.
    if (!shownBefore_) {
        RECT r;
        ::GetWindowRect(window_, &r);
        const int width = r.right - r.left, height = r.bottom - r.top;
        ::SetWindowPos(window_, nullptr, (::GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                       (::GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        shownBefore_ = true;
    }
    ::ShowWindow(window_, SW_SHOW);
    ::SetFocus(button1_);
}

// The window is hidden, not destroyed, so ShowAbout can show the same window again.
void TFormAbout::Button1Click() { ::ShowWindow(window_, SW_HIDE); }

LRESULT CALLBACK TFormAbout::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Messages that arrive before WM_NCCREATE find no pointer here, which is why every case checks
    // form.
    auto* form = reinterpret_cast<TFormAbout*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_COMMAND:
        // IDOK comes from Enter (the default button); Esc's IDCANCEL does
        // nothing, as the window has no cancel button.
        if (form != nullptr && (LOWORD(w) == kButton1 || LOWORD(w) == IDOK)) form->Button1Click();
        return 0;
    case WM_ACTIVATE:
        // Each activation puts the focus back on the button, so Enter and space reach it.
        if (form != nullptr && LOWORD(w) != WA_INACTIVE) ::SetFocus(form->button1_);
        return 0;
    case WM_CLOSE:
        // The close button and Alt+F4 only hide the window; DefWindowProc would have destroyed it.
        if (form != nullptr) form->Button1Click();
        return 0;
    default: break;
    }
    return ::DefWindowProcW(window, message, w, l);
}

}  // namespace pelvaro::win32
