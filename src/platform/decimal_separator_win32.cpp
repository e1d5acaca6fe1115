// The user's decimal symbol from the regional settings of Windows.
#include <windows.h>

#include "platform/decimal_separator.h"
#include "platform/unicode_win32.h"

namespace pelvaro {

char LoadDecimalSeparatorFromLocale() {
    char result = '.';
    wchar_t symbol[16] = {};
    const int n = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, symbol, 16);
    // n counts the terminating NUL; 0 means the setting could not be read.
    if (n > 1) result = SeparatorFromDecimalPoint(Utf8Of(std::wstring_view(symbol, static_cast<std::size_t>(n - 1))));
    SetDecimalSeparator(result);
    return result;
}

}  // namespace pelvaro
