// The Stress inversion window: the state of the inversion of the last opened
// data (its progress with Cancel while it runs), its report, its three
// pictures in tabs, and "Save results..." and "Save picture...". Not modal;
// created once, hidden, shown from View > Stress inversion. Its buttons run
// the command logic of TStressCommands through the dispatcher.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <memory>

#include "commands/stress_view.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace pelvaro::qt {

// Draws a stress picture as large as the widget allows, square and centred.
class TStressPictureView : public QWidget {
public:
    explicit TStressPictureView(QWidget* parent = nullptr);
    void SetPicture(std::shared_ptr<const plot::TStressPicture> picture);
    QSize sizeHint() const override { return {520, 520}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const plot::TStressPicture> picture_;
    QImage image_;
};

class TStressWindow : public QWidget {
    Q_OBJECT
public:
    explicit TStressWindow(ui::TStressCommands& commands);

    // Makes the window visible and brings it to the front.
    void ShowStress();
    void SetState(const ui::TStressViewState& state);
    // The kind of the picture whose tab is shown.
    plot::TStressPlotKind ShownKind() const;

    QLabel* StatusLabel = nullptr;
    QProgressBar* Progress = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* InvertButton = nullptr;
    QPlainTextEdit* Report = nullptr;
    QTabWidget* Pictures = nullptr;
    std::array<TStressPictureView*, 3> Views{};
    QPushButton* SaveResultsButton = nullptr;
    QPushButton* SavePictureButton = nullptr;

private:
    ui::TStressCommands& commands_;
};

// The results' save dialog: text (.txt) or json (.json), the suffix of the
// chosen type added to a name without one, a question before a file is
// replaced. Runs over parent: the chosen full path, or nothing on cancel.
std::optional<QString> ChooseResultsFile(QWidget* parent, QString& lastPath);

}  // namespace pelvaro::qt
