// Acts on the next modal window that a blocking call opens: the test queues
// the action, then makes the call, which returns once the action closed it.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QDir>
#include <QLineEdit>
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

// Chooses name (a file name, or a path relative to folder, which exists) in
// an open file dialog and accepts it. The dialog's folder model loads in the
// background and may meanwhile take back a folder or a name it was given, and
// a folder it cannot show (a missing one) is not taken at all: the existing
// folder is set, then the name typed relative to it, each again until the
// dialog reports it (as its selection, or typed), and the choice is accepted until the dialog has closed.
inline void AcceptFile(QFileDialog* dialog, const QString& folder, const QString& name) {
    const QString root = QDir(folder).absolutePath();
    const QString wanted = QDir(root).absoluteFilePath(name);
    for (int i = 0; i < 500 && dialog->isVisible(); ++i) {
        if (dialog->directory().absolutePath() != root) dialog->setDirectory(root);
        dialog->selectFile(name);
        const QString chosen = dialog->selectedFiles().value(0);
        const auto* typed = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (chosen == wanted || chosen.startsWith(wanted + ".") || (typed != nullptr && typed->text() == name))
            static_cast<QDialog*>(dialog)->accept();
        if (dialog->isVisible()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

}  // namespace pelvaro::testing
