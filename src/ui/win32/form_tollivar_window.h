// The Win32 main window: frame, menu, the string grid and the one-panel status
// bar, the system's file dialogs and message box, as the window operations
// that the command logic of TFormTollivar uses.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "commands/form_tollivar.h"
#include "commands/window_operations.h"
#include "win32/string_grid.h"

namespace pelvaro::win32 {

class TFormTollivarWindow final : public ui::TWindowOperations {
public:
    // Creates the window (hidden) and runs FormCreate; throws when the
    // system refuses a part.
    TFormTollivarWindow(HWND owner, std::wstring title, HICON icon);
    ~TFormTollivarWindow() override;
    TFormTollivarWindow(const TFormTollivarWindow&) = delete;
    TFormTollivarWindow& operator=(const TFormTollivarWindow&) = delete;

    HWND Handle() const { return window_; }
    void SetShowAbout(std::function<void()> showAbout) { showAbout_ = std::move(showAbout); }
    const ui::TFormTollivar& Form() const { return form_; }

    // TWindowOperations
    void SetCaption(std::string_view text) override;
    void SetStatusText(std::string_view text) override;
    void SetRowCount(std::int32_t count) override;
    std::int32_t RowCount() const override;
    void SetCell(int column, int row, std::string_view text) override;
    std::optional<std::string> ChooseFileToOpen() override;
    std::optional<std::string> ChooseFileToSave() override;
    void ShowMessage(std::string_view text) override;
    void EndApplication() override;
    void ShowAboutWindow() override;
    ui::TCellRange SelectedCells() const override;
    std::string CellText(int column, std::int32_t row) const override;
    void CopyToClipboard(std::string_view text) override;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT OnMessage(UINT message, WPARAM w, LPARAM l);
    void Run(void (ui::TFormTollivar::*handler)());
    void Run(const std::function<void()>& handler);
    // The files of a drop, then the Open of the first as a chosen file.
    void DropFiles(HDROP drop);

    HWND window_ = nullptr;
    HWND statusBar1_ = nullptr;
    HFONT font_ = nullptr;
    std::unique_ptr<TStringGrid> stringGrid1_;
    std::wstring title_;
    std::wstring lastOpened_, lastSaved_;
    std::function<void()> showAbout_;
    UINT taskbarCreated_ = 0;
    ui::TFormTollivar form_{*this};
};

// The message box: the application title as caption, the text, one OK
// button, the given icon (0 for none); modal for every window of the program.
void ShowModalBox(const std::wstring& title, std::string_view text, UINT icon);

// The general error handler's box: the application title as caption, the
// error icon, the text, one OK button; modal for every window of the program.
void ShowErrorBox(const std::wstring& title, const std::string& text);

}  // namespace pelvaro::win32
