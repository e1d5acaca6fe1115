// The Stereonet window: the picture of the last opened data, the choices of
// kind, net and grid, and "Save picture...". Not modal; created once,
// hidden, shown from View > Stereonet. Its choices and its button run the
// command logic of TStereonetCommands through the dispatcher.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <optional>

#include "commands/stereonet.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QPushButton;

namespace pelvaro::qt {

// Draws the picture as large as the widget allows, square and centred.
class TStereonetView : public QWidget {
public:
    explicit TStereonetView(QWidget* parent = nullptr);
    void SetPicture(std::shared_ptr<const plot::TStereonet> picture);
    QSize sizeHint() const override { return {560, 560}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const plot::TStereonet> picture_;
    QImage image_;  // the picture at the side it was drawn for
};

class TStereonetWindow : public QWidget {
    Q_OBJECT
public:
    explicit TStereonetWindow(ui::TStereonetCommands& commands);

    // Makes the window visible and brings it to the front.
    void ShowStereonet();
    void SetPicture(std::shared_ptr<const plot::TStereonet> picture);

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
