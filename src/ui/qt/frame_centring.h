// Centring a window's outer frame on its screen. A window manager frames a
// window only after it is shown, so the frame's size is known late: the
// window is placed by the best estimate first (the frame of a window already
// framed) and centred again as soon as its own frame's size is known or
// changes, for as long as it stays shown.
#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace pelvaro::qt {

// Where the outer top-left corner goes for a frame of that size to be
// centred in the area.
QPoint CentredFramePosition(const QRect& area, const QSize& frameSize);

class TFrameCentring : public QObject {
public:
    // Watches window; lives as its child.
    explicit TFrameCentring(QWidget* window);

    // Centres the window now (shown or about to be) and keeps it centred
    // while its frame's size changes, until it is hidden.
    void Centre();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSize FrameSize() const;
    void Place();

    QWidget* window_;
    bool active_ = false;
    QSize placedFor_;
};

}  // namespace pelvaro::qt
