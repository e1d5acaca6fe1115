// Command logic of the Stereonet window: it shows the data of the last Open
// that ran to its end, as the kind, net and grid chosen, and saves the
// picture as SVG, PDF or PNG. It works on the window only through
// TWindowOperations.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "commands/window_operations.h"
#include "faultdata/fault_data.h"
#include "plot/plot_data.h"
#include "plot/stereonet.h"

namespace pelvaro::ui {

class TStereonetCommands {
public:
    explicit TStereonetCommands(TWindowOperations& window) : window_(window) {}

    // After an Open has run to its end: the records shown from now on.
    void DataOpened(const TDataSet& set, std::string_view path);

    // View > Stereonet: shows the window with the picture.
    void MenuStereonetClick();
    // The window's choices.
    void KindChanged(plot::TPlotKind kind);
    void NetChanged(plot::TNet net);
    void GridChanged(bool grid);
    // Save picture...: the format follows the chosen name's ending; PNG
    // pictures are kDefaultPngSide pixels wide, as the converter's.
    void SavePictureClick();

    const plot::TStereonetOptions& Options() const { return options_; }
    // The picture shown last (none before the window was first shown).
    const std::shared_ptr<const plot::TStereonet>& Picture() const { return picture_; }

private:
    void Update();

    TWindowOperations& window_;
    TDataSet data_;  // records 1..DataCount of the last Open
    plot::TStereonetOptions options_;
    std::shared_ptr<const plot::TStereonet> picture_;
    bool opened_ = false;  // the window was shown once: keep its picture current
};

}  // namespace pelvaro::ui
