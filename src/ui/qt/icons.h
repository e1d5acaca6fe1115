// The program's two icons, 32 x 32 pixels in 16 colours, drawn by
// icons/make_icons.py: the application's (a net with a black arc, a red slip
// disc with its arrow and a blue arc) and the main window's own (a table).
#pragma once

#include <QIcon>
#include <QPixmap>

namespace pelvaro::qt {

QPixmap ApplicationIconPixmap();
QIcon ApplicationIcon();
QIcon MainWindowIcon();

}  // namespace pelvaro::qt
