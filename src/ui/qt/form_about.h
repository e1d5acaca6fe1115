// The About window: the application's icon, name, version and purpose, and an
// Ok button that hides it. Not modal; created once, hidden, and shown again
// where it was when it was hidden (centred on the screen the first time).
#pragma once

#include <QDialog>
#include <QPoint>
#include <optional>

class QLabel;
class QPushButton;

namespace pelvaro::qt {

class TFrameCentring;

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);

    // Makes the window visible, or, when it is visible already, brings it
    // back from being minimised, to the front and active.
    void ShowAbout();
    // Hides the window.
    void Button1Click();

    // Its parts, in the order the window declares them.
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* StaticText5 = nullptr;
    QPushButton* Button1 = nullptr;

public slots:
    // Esc: the window has no cancel button, so it stays open.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::optional<QPoint> hiddenAt_;
    TFrameCentring* centring_ = nullptr;
};

}  // namespace pelvaro::qt
