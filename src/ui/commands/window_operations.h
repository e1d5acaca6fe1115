// The operations that the main window's command logic needs from a window.
// The Qt main window provides them; tests provide a recording stand-in.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "faultdata/fault_data.h"

namespace pelvaro::plot {
class TStereonet;
}

namespace pelvaro::ui {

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
    // Makes the About window visible; nothing when it is visible already.
    virtual void ShowAboutWindow() = 0;

    // The Stereonet window: made visible and brought to the front, shown a
    // new picture, and its save dialog (SVG, PDF, PNG) run: the chosen full
    // path, or nothing on cancel. A provider without that window (a stand-in
    // that needs only the main window) leaves them as they are: nothing
    // shown, nothing chosen.
    virtual void ShowStereonetWindow() {}
    virtual void ShowStereonet(std::shared_ptr<const plot::TStereonet> /*picture*/) {}
    virtual std::optional<std::string> ChooseFileToSavePicture() { return std::nullopt; }
};

}  // namespace pelvaro::ui
