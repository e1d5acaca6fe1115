// Decimal separator held by the core, and on POSIX its reading from the
// locale (decimal_separator_win32.cpp reads the regional settings).
#include "platform/decimal_separator.h"

#include <atomic>
#ifndef _WIN32
#include <clocale>
#include <langinfo.h>
#include <locale.h>
#endif

namespace pelvaro {

namespace {
std::atomic<char> separator{'.'};
}

char DecimalSeparator() noexcept { return separator.load(std::memory_order_relaxed); }

void SetDecimalSeparator(char value) noexcept { separator.store(value, std::memory_order_relaxed); }

char SeparatorFromDecimalPoint(std::string_view decimalPoint) noexcept {
    return decimalPoint.size() == 1 ? decimalPoint[0] : '.';
}

#ifndef _WIN32
char LoadDecimalSeparatorFromLocale() {
    char result = '.';
    // newlocale with "" reads LC_ALL / LC_NUMERIC / LANG; an unknown locale
    // gives null, and then the full stop stays.
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (user != static_cast<locale_t>(nullptr)) {
        const char* point = nl_langinfo_l(RADIXCHAR, user);
        if (point != nullptr) result = SeparatorFromDecimalPoint(point);
        freelocale(user);
    }
    SetDecimalSeparator(result);
    return result;
}
#endif

}  // namespace pelvaro
