// The Stereonet window's commands.
#include "commands/stereonet.h"

#include "plot/data_set_plot.h"

namespace pelvaro::ui {

void TStereonetCommands::DataOpened(const TDataSet& set, std::string_view path) {
    data_.DataCount = set.DataCount;
    data_.Data.assign(set.Data.begin(), set.Data.begin() + (static_cast<std::size_t>(set.DataCount) + 1));
    options_.FileName = plot::PictureFileName(path);
    // The picture is made only once somebody looks at it.
    if (opened_) Update();
}

void TStereonetCommands::MenuStereonetClick() {
    if (!opened_ || !picture_) {
        opened_ = true;
        Update();
    }
    window_.ShowStereonetWindow();
}

void TStereonetCommands::KindChanged(plot::TPlotKind kind) {
    if (options_.Kind == kind) return;
    options_.Kind = kind;
    Update();
}

void TStereonetCommands::NetChanged(plot::TNet net) {
    if (options_.Net == net) return;
    options_.Net = net;
    Update();
}

void TStereonetCommands::GridChanged(bool grid) {
    if (options_.Grid == grid) return;
    options_.Grid = grid;
    Update();
}

void TStereonetCommands::SavePictureClick() {
    if (!picture_) Update();
    const std::optional<std::string> chosen = window_.ChooseFileToSavePicture();
    if (!chosen) return;
    const std::optional<plot::TPictureFormat> format = plot::PictureFormatOfPath(*chosen);
    if (!format) throw plot::EPlotError("The name of a picture ends in .svg, .pdf or .png");
    plot::SavePicture(*picture_, *chosen, *format, plot::kDefaultPngSide);
}

void TStereonetCommands::Update() {
    picture_ = std::make_shared<const plot::TStereonet>(plot::StereonetOfDataSet(data_, options_));
    window_.ShowStereonet(picture_);
}

}  // namespace pelvaro::ui
