// The font size at which the table's texts fit their cells.
#include "commands/cell_fit.h"

#include <algorithm>

#include "commands/ui_texts.h"

namespace pelvaro::ui {

namespace {

double WidestCellText(int size, const std::function<double(int, std::string_view)>& widthOf) {
    double widest = 0;
    for (const char* c = kCellDigits; *c != '\0'; ++c) widest = std::max(widest, widthOf(size, std::string_view(c, 1)));
    widest *= kCellTextLength;
    for (const char* text : kColumnHeaders) widest = std::max(widest, widthOf(size, text));
    for (const char* text : kCellLetterTexts) widest = std::max(widest, widthOf(size, text));
    return widest;
}

}  // namespace

int FittedCellFontPixels(int pixels, const std::function<double(int size, std::string_view text)>& widthOf) {
    const double room = kCellWidth - 2 * kCellTextMargin;
    while (pixels > 6 && WidestCellText(pixels, widthOf) > room) --pixels;
    return pixels;
}

}  // namespace pelvaro::ui
