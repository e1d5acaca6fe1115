// The About window of the Win32 program: created once, hidden; not modal.
#pragma once

#include <windows.h>

namespace pelvaro::win32 {

class TFormAbout {
public:
    TFormAbout(HWND owner, HICON icon);
    ~TFormAbout();
    TFormAbout(const TFormAbout&) = delete;
    TFormAbout& operator=(const TFormAbout&) = delete;

    HWND Handle() const { return window_; }
    // Visible again (centred the first time, else where it was hidden);
    // nothing when it is visible already.
    void ShowAbout();
    void Button1Click();
    bool Visible() const { return ::IsWindowVisible(window_) != FALSE; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);

    HWND window_ = nullptr;
    HWND button1_ = nullptr;
    HFONT font_ = nullptr;
    HFONT titleFont_ = nullptr;
    bool shownBefore_ = false;
};

}  // namespace pelvaro::win32
