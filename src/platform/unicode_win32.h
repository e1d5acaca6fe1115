// UTF-8 inside the program, UTF-16 at the Windows system calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelvaro {

// The UTF-16 form of UTF-8 text; nothing for bytes that are not UTF-8 or for
// a NUL byte inside.
std::optional<std::wstring> Utf16Of(std::string_view text);

// The UTF-16 form of text in the system's code page: the table's number
// texts, whose decimal separator is a byte of that code page.
std::wstring Utf16OfCodePageText(std::string_view text);

// The UTF-8 form of UTF-16 text (an unpaired surrogate becomes U+FFFD).
std::string Utf8Of(std::wstring_view text);

}  // namespace pelvaro
