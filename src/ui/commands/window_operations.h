// The operations that the main window's command logic needs from a window.
// The Qt main window provides them; tests provide a recording stand-in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "faultdata/fault_data.h"

namespace pelvaro::plot {
class TStereonet;
struct TImage;
}

namespace pelvaro::ui {

// A rectangle of table cells, both corners included.
struct TCellRange {
    int Left = 0;
    std::int32_t Top = 0;
    int Right = 0;
    std::int32_t Bottom = 0;
    bool operator==(const TCellRange&) const = default;
};

// SetCell comes from TGridCells, so the fault passes write straight into the
// table.
class TWindowOperations : public TGridCells {
public:
    // The main window's title bar shows the text.
    virtual void SetCaption(std::string_view text) = 0;
    // The status bar's only panel shows the text.
    virtual void SetStatusText(std::string_view text) = 0;
    // The table gets that many rows; a count below 1 is taken as 1, and a
    // count not larger than the fixed rows makes them count - 1. The rows
    // that remain keep their texts.
    virtual void SetRowCount(std::int32_t count) = 0;
    virtual std::int32_t RowCount() const = 0;
    // Run the open or save dialog: the chosen full path, or nothing on cancel.
    virtual std::optional<std::string> ChooseFileToOpen() = 0;
    virtual std::optional<std::string> ChooseFileToSave() = 0;
    // Shows the message box and returns once the user has closed it.
    virtual void ShowMessage(std::string_view text) = 0;
    // Ends the message loop once the running command has returned.
    virtual void EndApplication() = 0;
    // Makes the About window visible; when it is visible already, brings it
    // to the front and gives it the focus (also out of being minimised).
    virtual void ShowAboutWindow() = 0;

    // The Stereonet window: made visible and brought to the front; told that
    // a drawing has begun (true) or that the one wanted is shown (false);
    // shown a picture with its pixels drawn for the side the window gave
    // (none before it gave one); and its save dialog (SVG, PDF, PNG) run: the
    // chosen full path, or nothing on cancel. A provider without that window
    // (a stand-in that needs only the main window) leaves them as they are:
    // nothing shown, nothing chosen.
    virtual void ShowStereonetWindow() {}
    virtual void ShowStereonetDrawing(bool /*drawing*/) {}
    virtual void ShowStereonet(std::shared_ptr<const plot::TStereonet> /*picture*/,
                               std::shared_ptr<const plot::TImage> /*image*/) {}
    virtual std::optional<std::string> ChooseFileToSavePicture() { return std::nullopt; }
    // Runs task on the user-interface thread after the running handler, as a
    // handler of its own (an escaping error goes to the general error
    // handler). Called from the Stereonet window's worker thread; a provider
    // without that window is never called.
    virtual void PostToUiThread(std::function<void()> /*task*/) {}
    // The table's selected rectangle of cells; it holds at least the current
    // cell.
    virtual TCellRange SelectedCells() const = 0;
    // The text a cell of the table shows.
    virtual std::string CellText(int column, std::int32_t row) const = 0;
    // Puts the text on the clipboard. Its lines end in "\n"; the provider
    // gives them the platform's line ends where that differs.
    virtual void CopyToClipboard(std::string_view text) = 0;
};

}  // namespace pelvaro::ui
