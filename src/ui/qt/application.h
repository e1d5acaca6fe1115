// The desktop program's life: set up the application (title, icon, decimal
// separator, message box), create the main window and the hidden About
// window, run the message loop, destroy both windows and end.
#pragma once

namespace pelvaro::qt {

// True when Qt has somewhere to show windows: an X11 or Wayland display, or a
// platform plugin named in QT_QPA_PLATFORM.
bool DisplayAvailable();

// Runs the program: 0 after the loop has ended, 1 when there is no display or
// the windows cannot be created.
int RunDesktopProgram(int argc, char** argv);

}  // namespace pelvaro::qt
