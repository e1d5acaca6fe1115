// The fonts of the two windows, with substitutes where the designed ones are
// missing: IPAPGothic (metric-compatible) for "ＭＳ Ｐゴシック", Liberation Sans
// for Arial and a heavy sans for Arial Black, else the default sans.
#pragma once

#include <QFont>

namespace pelvaro::qt {

// The main window and its table: 12 pixels, regular.
QFont MainWindowFont();
// The About window: Arial, 12 pixels, regular.
QFont AboutFont();
// The About window's program name: Arial Black, 24 pixels.
QFont AboutTitleFont();

}  // namespace pelvaro::qt
