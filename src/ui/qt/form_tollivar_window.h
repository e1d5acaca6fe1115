// The main window: the table, the status bar and the menu, the provider of the
// window operations on which the command logic runs. It owns the command
// logic and with it the data set.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>

#include "commands/form_tollivar.h"
#include "commands/window_operations.h"
#include "qt/file_dialogs.h"

class QAction;
class QLabel;
class QMenu;
class QStatusBar;

namespace pelvaro::qt {

class TStringGrid;
class TStereonetWindow;

class TFormTollivarWindow : public QMainWindow, public ui::TWindowOperations {
    Q_OBJECT
public:
    // Builds the window and runs FormCreate; an error there escapes to the
    // caller (the program then ends).
    explicit TFormTollivarWindow(QWidget* parent = nullptr);
    ~TFormTollivarWindow() override;

    // What "show About window" does; set once the About window exists.
    void SetShowAbout(std::function<void()> showAbout) { showAbout_ = std::move(showAbout); }

    ui::TFormTollivar& Commands() { return commands_; }
    QString StatusText() const;

    // Window operations.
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
    void ShowStereonetWindow() override;
    void ShowStereonetDrawing(bool drawing) override;
    void ShowStereonet(std::shared_ptr<const plot::TStereonet> picture, std::shared_ptr<const plot::TImage> image) override;
    void PostToUiThread(std::function<void()> task) override;
    std::optional<std::string> ChooseFileToSavePicture() override;
    ui::TCellRange SelectedCells() const override;
    std::string CellText(int column, std::int32_t row) const override;
    void CopyToClipboard(std::string_view text) override;

    // Its parts.
    TFileDialog SaveDialog1{TFileDialog::TKind::Save};
    TFileDialog OpenDialog1{TFileDialog::TKind::Open};
    TStringGrid* StringGrid1 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* MenuFile = nullptr;
    QAction* Open1 = nullptr;
    QMenu* MenuEdit = nullptr;
    QAction* MenuAbout = nullptr;
    QAction* MenuSave = nullptr;
    QAction* N1 = nullptr;
    QAction* MenuExit = nullptr;
    QMenu* MenuView = nullptr;
    QAction* MenuStereonet = nullptr;
    TStereonetWindow* StereonetWindow() const { return stereonetWindow_.get(); }
    QStatusBar* StatusBar1 = nullptr;

    // The designed client area (below the menu bar) and place.
    static constexpr int kClientWidth = 483;
    static constexpr int kClientHeight = 267;
    static constexpr int kLeft = 191;
    static constexpr int kTop = 120;
    // The window's outer size without the frame: the client area and the
    // menu bar above it.
    QSize DesignedSize() const { return designedSize_; }
    // The size step offered to the window manager while the window is
    // neither maximised nor full screen: larger than any screen, so that
    // dragging the frame always comes back to the designed size.
    static constexpr int kNoDragStep = 32767;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ApplySizeHints();

    QLabel* statusPanel_ = nullptr;
    QSize designedSize_;
    std::function<void()> showAbout_;
    std::unique_ptr<TStereonetWindow> stereonetWindow_;
    QString lastPicturePath_;
    ui::TFormTollivar commands_{*this};
};

}  // namespace pelvaro::qt
