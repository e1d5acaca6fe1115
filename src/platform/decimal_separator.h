// The decimal separator of number texts: one byte, taken from the user's
// locale by the program and held here for the text rules.
#pragma once

#include <string_view>

namespace pelvaro {

char DecimalSeparator() noexcept;
void SetDecimalSeparator(char separator) noexcept;

// The separator a locale's decimal point gives: its byte when it is one byte
// long, else the full stop.
char SeparatorFromDecimalPoint(std::string_view decimalPoint) noexcept;

// Reads the decimal point of the user's locale (LC_NUMERIC from the
// environment) without changing the program's own C locale, and sets it.
// Returns the separator now in use.
char LoadDecimalSeparatorFromLocale();

}  // namespace pelvaro
