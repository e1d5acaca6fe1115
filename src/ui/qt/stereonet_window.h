// The Stereonet window: the picture of the last opened data, the choices of
// kind, net and grid, and "Save picture...". Not modal; created once,
// hidden, shown from View > Stereonet. Its choices and its button run the
// command logic of TStereonetCommands through the dispatcher.
#pragma once

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "commands/stereonet.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QPushButton;

namespace pelvaro::qt {

// Shows the picture's pixels as large as the widget allows, square and
// centred; pixels drawn for another side are scaled until the new ones come.
// While a drawing is under way it says so over the picture.
class TStereonetView : public QWidget {
public:
    explicit TStereonetView(QWidget* parent = nullptr);
    void SetImage(std::shared_ptr<const plot::TImage> image);
    void SetDrawing(bool drawing);
    bool Drawing() const { return drawing_; }
    // The pixels shown (scaled when drawn for another side).
    const QImage& Image() const { return image_; }
    // The side of the square the picture is shown in.
    int Side() const { return std::min(width(), height()); }
    // Told the side whenever it changes.
    std::function<void(int side)> SideChanged;
    QSize sizeHint() const override { return {560, 560}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage image_;
    bool drawing_ = false;
};

class TStereonetWindow : public QWidget {
    Q_OBJECT
public:
    explicit TStereonetWindow(ui::TStereonetCommands& commands);

    // Makes the window visible and brings it to the front.
    void ShowStereonet();
    void SetPicture(std::shared_ptr<const plot::TStereonet> picture, std::shared_ptr<const plot::TImage> image);
    void SetDrawing(bool drawing);

    QComboBox* KindBox = nullptr;
    QComboBox* NetBox = nullptr;
    QCheckBox* GridBox = nullptr;
    QPushButton* SaveButton = nullptr;
    TStereonetView* View = nullptr;

private:
    ui::TStereonetCommands& commands_;
};

// The picture's save dialog: SVG, PDF and PNG, the suffix of the chosen type
// added to a name without one, a question before a file is replaced.
void ConfigurePictureDialog(QFileDialog& dialog, const QString& lastPath);
// Runs it over parent: the chosen full path, or nothing on cancel.
std::optional<QString> ChoosePictureFile(QWidget* parent, QString& lastPath);

}  // namespace pelvaro::qt
