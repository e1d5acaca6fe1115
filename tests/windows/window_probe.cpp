// A helper of the desktop session test, run under Wine beside the program:
// prints the program's visible top-level windows, one a line, as
//   CLASS<TAB>TITLE<TAB>TEXTS
// where TEXTS are the texts of the window's child controls joined by " | "
// (the status bar's panel, a message box's text). With an argument, it
// holds that file open for writing (others may read) until killed.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& w) {
    if (w.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

std::wstring TextOf(HWND window) {
    wchar_t text[1024] = {};
    ::SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000, nullptr);
    return text;
}

BOOL CALLBACK Child(HWND child, LPARAM texts) {
    const std::wstring text = TextOf(child);
    if (!text.empty() && ::IsWindowVisible(child)) {
        auto* all = reinterpret_cast<std::wstring*>(texts);
        if (!all->empty()) *all += L" | ";
        *all += text;
    }
    return TRUE;
}

BOOL CALLBACK TopLevel(HWND window, LPARAM) {
    if (!::IsWindowVisible(window)) return TRUE;
    wchar_t className[256] = {};
    ::GetClassNameW(window, className, 256);
    std::wstring texts;
    ::EnumChildWindows(window, &Child, reinterpret_cast<LPARAM>(&texts));
    std::printf("%s\t%s\t%s\n", Utf8(className).c_str(), Utf8(TextOf(window)).c_str(), Utf8(texts).c_str());
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 1) {
        const HANDLE h = ::CreateFileW(argv[1], GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return 1;
        std::printf("holding\n");
        std::fflush(stdout);
        ::Sleep(INFINITE);
    }
    ::EnumWindows(&TopLevel, 0);
    return 0;
}
