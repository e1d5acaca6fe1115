// Acts on the next modal window that a blocking call opens: the test queues
// the action, then makes the call, which returns once the action closed it.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace pelvaro::testing {

// Polls until a modal window of type T is active, then runs act on it. Gives
// up after about two seconds (the test then fails on what it expected).
template <class T>
void WhenModal(std::function<void(T*)> act) {
    auto timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        T* w = qobject_cast<T*>(QApplication::activeModalWidget());
        if (w == nullptr && ++*tries < 200) return;
        timer->stop();
        timer->deleteLater();
        if (w != nullptr) act(w);
    });
    timer->start();
}

}  // namespace pelvaro::testing
