// Icons from the XPM pictures compiled into the program.
#include "qt/icons.h"

#include "qt/icons/application_icon.xpm"
#include "qt/icons/window_icon.xpm"

namespace pelvaro::qt {

QPixmap ApplicationIconPixmap() { return QPixmap(application_icon_xpm); }

QIcon ApplicationIcon() { return QIcon(ApplicationIconPixmap()); }

QIcon MainWindowIcon() { return QIcon(QPixmap(window_icon_xpm)); }

}  // namespace pelvaro::qt
