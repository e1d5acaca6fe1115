// Busy cursor.
#include "qt/busy_cursor.h"

#include <QApplication>
#include <QCursor>

namespace pelvaro::qt {

namespace {
bool active = false;
}

void TBusyCursor::Begin() {
    if (active) return;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    active = true;
}

void TBusyCursor::End() {
    if (!active) return;
    QApplication::restoreOverrideCursor();
    active = false;
}

bool TBusyCursor::Active() { return active; }

TBusyCursor::TPause::TPause() : wasActive_(active) { End(); }

TBusyCursor::TPause::~TPause() {
    if (wasActive_) Begin();
}

}  // namespace pelvaro::qt
