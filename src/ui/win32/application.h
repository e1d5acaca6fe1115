// The Win32 desktop program's life: the application's title and icon, the
// main window and the About window, the message loop, the end.
#pragma once

#include <windows.h>

namespace pelvaro::win32 {

// Runs the program and returns its exit code: 0 after the loop, 1 when the
// windows could not be created.
int RunDesktopProgram(HINSTANCE instance, int show);

}  // namespace pelvaro::win32
