// Centring of outer frames.
#include "qt/frame_centring.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace pelvaro::qt {

namespace {

// The frame of another shown window of the program: what the window manager
// will most likely put around this one too.
QMargins EstimatedFrame(const QWidget* window) {
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || other->windowHandle() == nullptr) continue;
        const QMargins m = other->windowHandle()->frameMargins();
        if (!m.isNull()) return m;
    }
    return {};
}

}  // namespace

QPoint CentredFramePosition(const QRect& area, const QSize& frameSize) {
    return QPoint(area.x() + (area.width() - frameSize.width()) / 2,
                  area.y() + (area.height() - frameSize.height()) / 2);
}

TFrameCentring::TFrameCentring(QWidget* window) : QObject(window), window_(window) {
    window_->installEventFilter(this);
}

QSize TFrameCentring::FrameSize() const {
    const QWindow* handle = window_->windowHandle();
    QMargins frame = handle != nullptr ? handle->frameMargins() : QMargins();
    // Until the window manager has framed the window, its frame is estimated.
    if (frame.isNull()) frame = EstimatedFrame(window_);
    return window_->size().grownBy(frame);
}

void TFrameCentring::Place() {
    const QScreen* screen = window_->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    placedFor_ = FrameSize();
    const QPoint corner = CentredFramePosition(screen->geometry(), placedFor_);
    // A top-level window's position is that of its outer frame.
    window_->move(corner);
}

void TFrameCentring::Centre() {
    active_ = true;
    Place();
}

bool TFrameCentring::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && active_) {
        switch (event->type()) {
        case QEvent::Hide: active_ = false; break;
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        // A window manager that keeps the window where it asked to be moves
        // nothing once it has framed it: the first paint or activation is
        // the next chance to see the frame.
        case QEvent::Paint:
        case QEvent::WindowActivate:
            // The window manager has framed the window, or changed its frame.
            if (window_->isVisible() && FrameSize() != placedFor_) Place();
            break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace pelvaro::qt
