// Font choice.
#include "qt/fonts.h"

#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>

#include "commands/ui_texts.h"

namespace pelvaro::qt {

namespace {

QFont PixelFont(const QStringList& families, int pixels, QFont::Weight weight) {
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

}  // namespace

qreal WidestCellText(const QFont& font) {
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const char* c = kCellCharacters; *c != '\0'; ++c)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(*c)));
    widest *= kCellTextLength;
    for (const char* header : ui::kColumnHeaders)
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromLatin1(header)));
    return widest;
}

QFont MainWindowFont() {
    // The designed font first, where it is installed; then fonts whose
    // half-width characters have its 6-pixel advance at 12 pixels. A
    // proportional substitute such as IPAPGothic has 7.5-pixel digits, which
    // would cut "12346.0" inside its cell.
    QFont font = PixelFont({QString::fromUtf8("ＭＳ Ｐゴシック"), "MS PGothic", "IPAGothic", QString::fromUtf8("IPAゴシック"),
                            "VL Gothic", "Noto Sans Mono CJK JP", "sans-serif"},
                           12, QFont::Normal);
    // Advances hinted in height only are the same on every platform and at
    // every hinting setting of the desktop, so what is measured here is what
    // the table draws.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return FittedToCells(font);
}

QFont FittedToCells(QFont font) {
    const qreal room = kCellWidth - 2 * kCellTextMargin;
    for (int pixels = font.pixelSize(); pixels > 6 && WidestCellText(font) > room;) font.setPixelSize(--pixels);
    return font;
}

namespace {

bool Fits(const QFont& font, const QString& text, qreal room) {
    const QFontMetricsF metrics(font);
    return metrics.horizontalAdvance(text) <= room && metrics.boundingRect(text).right() <= room;
}

}  // namespace

QFont CellTextFont(const QFont& font, const QString& text, qreal room) {
    if (Fits(font, text, room)) return font;
    QFont smaller = font;
    for (int pixels = font.pixelSize(); pixels > 4 && !Fits(smaller, text, room);) smaller.setPixelSize(--pixels);
    return smaller;
}

QFont AboutFont() { return PixelFont({"Arial", "Liberation Sans", "Arimo", "sans-serif"}, 12, QFont::Normal); }

QFont AboutTitleFont() {
    return PixelFont({"Arial Black", "Liberation Sans", "DejaVu Sans", "sans-serif"}, 24, QFont::Black);
}

}  // namespace pelvaro::qt
