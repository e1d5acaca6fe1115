// Font choice.
#include "qt/fonts.h"

#include <QStringList>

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

QFont MainWindowFont() {
    return PixelFont({QString::fromUtf8("ＭＳ Ｐゴシック"), "MS PGothic", "IPAPGothic", QString::fromUtf8("IPA Pゴシック"),
                      "VL PGothic", "Noto Sans CJK JP", "sans-serif"},
                     12, QFont::Normal);
}

QFont AboutFont() { return PixelFont({"Arial", "Liberation Sans", "Arimo", "sans-serif"}, 12, QFont::Normal); }

QFont AboutTitleFont() {
    return PixelFont({"Arial Black", "Liberation Sans", "DejaVu Sans", "sans-serif"}, 24, QFont::Black);
}

}  // namespace pelvaro::qt
