// The fonts of the two windows, with substitutes where the designed ones are
// missing. The main window's font keeps the designed font's half-width
// digits: IPAGothic (6-pixel half-width characters at 12 pixels, as the
// designed font has), else the next family at the largest size up to 12
// pixels at which every table text fits its cell. Liberation Sans stands in
// for Arial and a heavy sans for Arial Black, else the default sans.
#pragma once

#include <QFont>
#include <QString>

namespace pelvaro::qt {

// The table's cells are 50 pixels wide and draw their text 2 pixels in from
// either edge.
inline constexpr int kCellWidth = 50;
inline constexpr int kCellTextMargin = 2;
// The longest number text a cell shows whole at the table's font size:
// "12346.0", "-1234.5", a row number up to 9999999, "-1.2E5".
inline constexpr int kCellTextLength = 7;
// The longest text a cell can be given: angles in the scientific form
// ("-1.2346E5", "-3.4028E38") and row numbers up to 2147483647. Texts longer
// than kCellTextLength are drawn in a smaller size of the same font.
inline constexpr int kLongestCellText = 10;
// Every character of the table's number texts (both decimal separators, the
// scientific form's E, INF and NAN) and of its sense letters.
inline constexpr const char* kCellCharacters = "0123456789-.,EINFASRD";

// The main window and its table: 12 pixels, regular, smaller only where the
// family would not fit the texts.
QFont MainWindowFont();
// The font at the largest pixel size, up to its own, at which every table
// text fits its cell.
QFont FittedToCells(QFont font);
// The widest text of kCellTextLength characters that font can draw of
// kCellCharacters, or a header, whichever is wider (in pixels).
qreal WidestCellText(const QFont& font);
// The font a cell draws text in: font itself where the text fits room
// pixels, else the largest smaller pixel size at which it does.
QFont CellTextFont(const QFont& font, const QString& text, qreal room);
// The About window: Arial, 12 pixels, regular.
QFont AboutFont();
// The About window's program name: Arial Black, 24 pixels.
QFont AboutTitleFont();

}  // namespace pelvaro::qt
