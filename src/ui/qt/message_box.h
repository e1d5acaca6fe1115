// The message box and the general error handler's box: modal for the whole
// program, centred on the screen, the application title as caption, the text
// wrapped within half the screen's width and one OK button that Enter and Esc
// also press. The error box adds the error icon.
#pragma once

#include <QDialog>
#include <QString>
#include <string_view>

class QLabel;
class QPushButton;

namespace pelvaro::qt {

// Text laid out within a width limit, broken at word boundaries and, for a
// word longer than the limit, anywhere.
class TWrappedText : public QWidget {
    Q_OBJECT
public:
    TWrappedText(const QString& text, int maxWidth, QWidget* parent = nullptr);
    const QString& Text() const { return text_; }
    QSize sizeHint() const override { return size_; }
    QSize minimumSizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    int maxWidth_;
    QSize size_;
};

class TFrameCentring;

class TMessageBox : public QDialog {
    Q_OBJECT
public:
    enum class TKind { Plain, Error };
    TMessageBox(TKind kind, const QString& caption, const QString& text, QWidget* parent = nullptr);

    const QString& Text() const;
    TKind Kind() const { return kind_; }
    QPushButton* OkButton() const { return ok_; }
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TKind kind_;
    TWrappedText* text_ = nullptr;
    QPushButton* ok_ = nullptr;
    TFrameCentring* centring_ = nullptr;
};

// The width a window needs for its whole caption in a window manager's title
// bar, with the bar's icon and buttons.
int CaptionWidth(const QString& caption);

// The application title: the caption of both boxes.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

// Shows the message box and returns once the user has closed it.
void ShowMessageBox(std::string_view text);
// The general error handler: the error box with the error's text as the
// dispatcher made it (full-stop rule applied).
void ShowErrorBox(std::string_view text);

}  // namespace pelvaro::qt
