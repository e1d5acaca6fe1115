// The Win32 main window.
#include "win32/form_tollivar_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "commands/dispatch.h"
#include "commands/ui_texts.h"
#include "platform/decimal_separator.h"
#include "platform/file_system.h"
#include "platform/unicode_win32.h"
#include "win32/resources.h"

namespace pelvaro::win32 {

namespace {

// The settings both file dialogs share: the first filter chosen, the
// read-only box hidden, a resizable Explorer-style dialog.
OPENFILENAMEW DialogOf(HWND owner, const std::wstring& filter, wchar_t* path, const std::wstring& title,
                       DWORD flags) {
    OPENFILENAMEW ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | flags;
    return ofn;
}

// While a file dialog runs, the program's other windows (the About window)
// take no input: the dialog disables only its owner, the main window. The
// application window, the task bar entry, stays enabled so that choosing the
// entry passes the activation on to the dialog.
class TOtherWindowsDisabled {
public:
    explicit TOtherWindowsDisabled(HWND owner) : owner_(owner) {
        ::EnumThreadWindows(::GetCurrentThreadId(), &TOtherWindowsDisabled::Disable, reinterpret_cast<LPARAM>(this));
    }
    ~TOtherWindowsDisabled() {
        for (const HWND window : disabled_) ::EnableWindow(window, TRUE);
    }
    TOtherWindowsDisabled(const TOtherWindowsDisabled&) = delete;
    TOtherWindowsDisabled& operator=(const TOtherWindowsDisabled&) = delete;

private:
    static BOOL CALLBACK Disable(HWND window, LPARAM self) {
        auto* me = reinterpret_cast<TOtherWindowsDisabled*>(self);
        if (window != me->owner_ && window != ::GetWindow(me->owner_, GW_OWNER) && ::IsWindowVisible(window) &&
            ::IsWindowEnabled(window)) {
            ::EnableWindow(window, FALSE);
            me->disabled_.push_back(window);
        }
        return TRUE;
    }

    HWND owner_;
    std::vector<HWND> disabled_;
};

// The file name of a path: what follows its last \, / or drive colon.
std::string FileNameOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/:");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

constexpr wchar_t kClassName[] = L"PelvaroFormTollivar";
constexpr int kStringGrid1 = 10;
constexpr int kStatusBar1 = 11;

std::wstring W(std::string_view text) { return Utf16Of(text).value_or(L""); }

// A dialog filter: name and patterns pairs, each ended by NUL, and a final NUL.
std::wstring Filter(std::initializer_list<std::pair<const char*, const char*>> entries) {
    std::wstring filter;
    for (const auto& [name, patterns] : entries) {
        filter += W(name);
        filter += L'\0';
        filter += W(patterns);
        filter += L'\0';
    }
    filter += L'\0';
    return filter;
}

HMENU MakeMenu() {
    const HMENU file = ::CreatePopupMenu();
    ::AppendMenuW(file, MF_STRING, PELVARO_CMD_OPEN, L"&Open");
    ::AppendMenuW(file, MF_STRING, PELVARO_CMD_SAVE, L"&Save");
    ::AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(file, MF_STRING, PELVARO_CMD_EXIT, L"E&xit");
    const HMENU bar = ::CreateMenu();
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    ::AppendMenuW(bar, MF_STRING | MF_GRAYED, PELVARO_CMD_EDIT, L"&Edit");
    // Run at once from the bar: an item, not a drop-down.
    ::AppendMenuW(bar, MF_STRING, PELVARO_CMD_ABOUT, L"&About");
    return bar;
}

}  // namespace

void ShowModalBox(const std::wstring& title, std::string_view text, UINT icon) {
    // Task-modal without an owner: every window of the program waits. The
    // window that was active gets the keyboard back afterwards.
    const HWND active = ::GetActiveWindow();
    ::MessageBoxW(nullptr, W(text).c_str(), title.c_str(), MB_OK | MB_TASKMODAL | icon);
    if (active != nullptr && ::IsWindowVisible(active)) ::SetActiveWindow(active);
}

void ShowErrorBox(const std::wstring& title, const std::string& text) { ShowModalBox(title, text, MB_ICONERROR); }

TFormTollivarWindow::TFormTollivarWindow(HWND owner, std::wstring title, HICON icon) : title_(std::move(title)) {
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &TFormTollivarWindow::Procedure;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hIcon = icon;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    ::RegisterClassExW(&wc);

    // A single-line frame of fixed size with system menu, minimise and
    // maximise buttons; client area 483 x 267 at (191, 120).
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
    RECT frame {0, 0, 483, 267};
    ::AdjustWindowRectEx(&frame, style, TRUE, 0);
    window_ = ::CreateWindowExW(0, kClassName, W(ui::kMainCaption).c_str(), style, 191, 120, frame.right - frame.left,
                                frame.bottom - frame.top, owner, MakeMenu(), ::GetModuleHandleW(nullptr), this);
    if (window_ == nullptr) throw std::runtime_error("the main window could not be created");
    ::DragAcceptFiles(window_, TRUE);
    font_ = CreateTableFont();
    stringGrid1_ = std::make_unique<TStringGrid>(window_, kStringGrid1, RECT{0, 0, 481, 249}, font_);
    statusBar1_ = ::CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window_,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusBar1)),
                                    ::GetModuleHandleW(nullptr), nullptr);
    // One panel: as the last one it reaches to the bar's right end.
    int parts[1] = {-1};
    ::SendMessageW(statusBar1_, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));
    ::SendMessageW(statusBar1_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    taskbarCreated_ = ::RegisterWindowMessageW(L"TaskbarCreated");
    form_.FormCreate();
}

TFormTollivarWindow::~TFormTollivarWindow() {
    stringGrid1_.reset();
    if (window_ != nullptr) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
    if (font_ != nullptr) ::DeleteObject(font_);
}

void TFormTollivarWindow::SetCaption(std::string_view text) { ::SetWindowTextW(window_, W(text).c_str()); }

void TFormTollivarWindow::SetStatusText(std::string_view text) {
    ::SendMessageW(statusBar1_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(W(text).c_str()));
}

void TFormTollivarWindow::SetRowCount(std::int32_t count) { stringGrid1_->SetRowCount(count); }

std::int32_t TFormTollivarWindow::RowCount() const { return stringGrid1_->RowCount(); }

void TFormTollivarWindow::SetCell(int column, int row, std::string_view text) { stringGrid1_->SetCell(column, row, text); }

std::optional<std::string> TFormTollivarWindow::ChooseFileToOpen() {
    const std::wstring filter = Filter({{ui::kOpenFilterName, "*.txt; *.prn"}});
    wchar_t path[MAX_PATH] = {};
    lastOpened_.copy(path, MAX_PATH - 1);
    const std::wstring title = W(ui::kOpenDialogTitle);
    // A typed name of a missing file is a choice as well.
    OPENFILENAMEW ofn = DialogOf(window_, filter, path, title, OFN_NOCHANGEDIR);
    TOtherWindowsDisabled modal(window_);
    if (!::GetOpenFileNameW(&ofn)) return std::nullopt;
    lastOpened_ = path;
    return Utf8Of(path);
}

std::optional<std::string> TFormTollivarWindow::ChooseFileToSave() {
    const std::wstring filter = Filter({{ui::kSaveFilterKfl, "*.kfl"}, {ui::kSaveFilterKmv, "*.kmv"}});
    wchar_t path[MAX_PATH] = {};
    lastSaved_.copy(path, MAX_PATH - 1);
    const std::wstring title = W(ui::kSaveDialogTitle);
    const std::wstring extension = W(ui::kSaveDefaultSuffix);
    OPENFILENAMEW ofn = DialogOf(window_, filter, path, title, OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR);
    ofn.lpstrDefExt = extension.c_str();
    TOtherWindowsDisabled modal(window_);
    // A device name (aux.kfl) would write to the device, not into a file:
    // the dialog says so and asks again.
    for (;;) {
        if (!::GetSaveFileNameW(&ofn)) return std::nullopt;
        const std::string chosen = Utf8Of(path);
        if (!IsDeviceName(chosen)) break;
        ShowModalBox(title_, "Cannot save as \"" + FileNameOf(chosen) +
                                 "\": Windows keeps this name for a device, so no file would be written. "
                                 "Choose another name.",
                     MB_ICONWARNING);
    }
    lastSaved_ = path;
    return Utf8Of(path);
}

void TFormTollivarWindow::ShowMessage(std::string_view text) { ShowModalBox(title_, text, 0); }

void TFormTollivarWindow::EndApplication() { ::PostQuitMessage(0); }

void TFormTollivarWindow::ShowAboutWindow() {
    if (showAbout_) showAbout_();
}

ui::TCellRange TFormTollivarWindow::SelectedCells() const {
    const TStringGrid& grid = *stringGrid1_;
    return ui::TCellRange{std::min(grid.AnchorColumn(), grid.CurrentColumn()), std::min(grid.AnchorRow(), grid.CurrentRow()),
                          std::max(grid.AnchorColumn(), grid.CurrentColumn()), std::max(grid.AnchorRow(), grid.CurrentRow())};
}

std::string TFormTollivarWindow::CellText(int column, std::int32_t row) const {
    return std::string(stringGrid1_->Cell(column, row));
}

void TFormTollivarWindow::CopyToClipboard(std::string_view text) {
    // The clipboard's text has CR LF line ends. The cells hold the number
    // texts in the system's code page.
    std::wstring wide;
    for (const wchar_t c : Utf16OfCodePageText(text)) {
        if (c == L'\n') wide += L'\r';
        wide += c;
    }
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) return;
    if (void* data = ::GlobalLock(memory)) {
        std::memcpy(data, wide.c_str(), bytes);
        ::GlobalUnlock(memory);
        if (::OpenClipboard(window_)) {
            ::EmptyClipboard();
            if (::SetClipboardData(CF_UNICODETEXT, memory) != nullptr) {
                ::CloseClipboard();
                return;
            }
            ::CloseClipboard();
        }
    }
    ::GlobalFree(memory);
}

void TFormTollivarWindow::Run(void (ui::TFormTollivar::*handler)()) {
    Run([this, handler] { (form_.*handler)(); });
}

void TFormTollivarWindow::Run(const std::function<void()>& handler) {
    const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    ui::DispatchHandler(handler, [this](const std::string& text) { ShowErrorBox(title_, text); });
    ::SetCursor(previous);
}

void TFormTollivarWindow::DropFiles(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring name(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        name.resize(::DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
        paths.push_back(Utf8Of(name));
    }
    // The drop is over once its message is taken, so the sender no longer
    // waits while the file is read.
    ::DragFinish(drop);
    Run([this, &paths] { form_.FormDropFiles(paths); });
}

LRESULT CALLBACK TFormTollivarWindow::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<TFormTollivarWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr || form->window_ == nullptr) return ::DefWindowProcW(window, message, w, l);
    return form->OnMessage(message, w, l);
}

LRESULT TFormTollivarWindow::OnMessage(UINT message, WPARAM w, LPARAM l) {
    if (message == taskbarCreated_ && taskbarCreated_ != 0) {
        LoadDecimalSeparatorFromLocale();
        return 0;
    }
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(w)) {
        case PELVARO_CMD_OPEN: Run(&ui::TFormTollivar::Open1Click); return 0;
        case PELVARO_CMD_SAVE: Run(&ui::TFormTollivar::MenuSaveClick); return 0;
        case PELVARO_CMD_EXIT: Run(&ui::TFormTollivar::MenuExitClick); return 0;
        case PELVARO_CMD_ABOUT: Run(&ui::TFormTollivar::MenuAboutClick); return 0;
        default: break;
        }
        break;
    case WM_COPY: Run(&ui::TFormTollivar::StringGrid1Copy); return 0;
    case WM_DROPFILES: DropFiles(reinterpret_cast<HDROP>(w)); return 0;
    case WM_SETTINGCHANGE:
        // A change of the regional settings applies to the next fill or save.
        LoadDecimalSeparatorFromLocale();
        break;
    case WM_SIZE:
        // The status bar follows the bottom edge; the grid keeps its place.
        if (statusBar1_ != nullptr) ::SendMessageW(statusBar1_, WM_SIZE, 0, 0);
        return 0;
    case WM_SETFOCUS:
        if (stringGrid1_) ::SetFocus(stringGrid1_->Handle());
        return 0;
    case WM_SYSCOMMAND:
        // Minimised, the window would have no task bar entry of its own to
        // come back by: its owner, the application, is minimised instead.
        if ((w & 0xFFF0) == SC_MINIMIZE && ::GetWindow(window_, GW_OWNER) != nullptr) {
            ::SendMessageW(::GetWindow(window_, GW_OWNER), WM_SYSCOMMAND, SC_MINIMIZE, 0);
            return 0;
        }
        break;
    case WM_CLOSE: Run(&ui::TFormTollivar::MenuExitClick); return 0;
    default: break;
    }
    return ::DefWindowProcW(window_, message, w, l);
}

}  // namespace pelvaro::win32
