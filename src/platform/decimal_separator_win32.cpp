// The user's decimal symbol from the regional settings of Windows.
#include <windows.h>

#include "platform/decimal_separator.h"

namespace pelvaro {

char LoadDecimalSeparatorFromLocale() {
    char result = '.';
    wchar_t symbol[16] = {};
    const int n = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, symbol, 16);
    // n counts the terminating NUL; 0 means the setting could not be read.
    if (n > 1) {
        // The symbol as the system's code page writes it: one byte is used
        // whatever its code (the middle dot is B7 in code page 1252); more
        // than one, or a character that code page lacks, gives the full stop.
        const UINT codePage = ::GetACP();
        const bool utf8 = codePage == CP_UTF8;
        char bytes[8] = {};
        BOOL lacking = FALSE;
        const int m = ::WideCharToMultiByte(codePage, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, symbol, n - 1, bytes,
                                            sizeof bytes, nullptr, utf8 ? nullptr : &lacking);
        if (m == 1 && !lacking) result = bytes[0];
    }
    SetDecimalSeparator(result);
    return result;
}

}  // namespace pelvaro
