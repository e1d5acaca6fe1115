// Files that are removed when SIGINT or SIGTERM (on Windows a console
// interrupt) ends the program: temporary files beside their targets, a copy
// of piped input. The first registration installs the handlers; they remove
// the files, then end the program as the interrupt would have ended it (on
// POSIX status 128 + the signal's number, by the signal's default action).
#pragma once

#include <string>

namespace pelvaro {

// At most this many files at once; further ones are not removed on an
// interrupt (a failure or the normal end still removes them).
inline constexpr int kMaxInterruptFiles = 16;

void RemoveOnInterrupt(const std::string& path);
void KeepOnInterrupt(const std::string& path);

}  // namespace pelvaro
