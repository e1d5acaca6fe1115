// What every cell of the table must show whole, for the windows' choice of
// a font size: a number text of seven characters ("12346.0", "-1234.5", a
// row number up to 9999999) in the widest of the characters such texts are
// made of, and each of the other texts as it is (the headers, -INF, NAN, the
// short scientific form).
#pragma once

#include <functional>
#include <string_view>

namespace pelvaro::ui {

// Cells are 50 pixels wide and draw their text 2 pixels in from either edge.
inline constexpr int kCellWidth = 50;
inline constexpr int kCellTextMargin = 2;
inline constexpr int kCellTextLength = 7;
// The characters of the fixed form and of the row numbers: digits, the sign
// and both decimal separators.
inline constexpr const char* kCellDigits = "0123456789-.,";
// The table's texts beside the headers that hold letters.
inline constexpr const char* kCellLetterTexts[3] = {"-INF", "NAN", "-1.2E5"};

// The largest pixel size from pixels down to 6 at which every table text
// fits its cell; widthOf(size, text) is the text's drawn width in pixels.
int FittedCellFontPixels(int pixels, const std::function<double(int size, std::string_view text)>& widthOf);

}  // namespace pelvaro::ui
