// Names taken from paths: the application title from the program file's name,
// and the file name shown in the main window's caption.
#pragma once

#include <string>
#include <string_view>

namespace pelvaro::ui {

// Which characters end a path's folders. On Windows "\", ":" (after a drive)
// and "/"; on POSIX systems only "/", as "\" and ":" are ordinary characters
// of file names there.
enum class TPathRule { Windows, Posix };
#ifdef _WIN32
inline constexpr TPathRule kNativePathRule = TPathRule::Windows;
#else
inline constexpr TPathRule kNativePathRule = TPathRule::Posix;
#endif

// The part of a path after its last folder separator of the rule, extension
// included. Paths are UTF-8, so no byte of a multi-byte character is taken
// for a separator.
std::string_view FileNameOfPath(std::string_view path, TPathRule rule = kNativePathRule);

// The program file's name without its folders, cut off at its first full
// stop, every character after the first in lower case (the first keeps its
// case): /opt/PELVARO.BIN gives "Pelvaro", pelvaro.old.exe gives "pelvaro".
std::string ApplicationTitle(std::string_view programPath, TPathRule rule = kNativePathRule);

// The lower-case form of a character where it has one (Latin, Greek,
// Cyrillic and full-width Latin letters); every other character unchanged.
char32_t LowerCaseOf(char32_t c);

}  // namespace pelvaro::ui
