// Entry point of pelvaro.exe, the native Win32 desktop program.
#include <windows.h>

#include "win32/application.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    return pelvaro::win32::RunDesktopProgram(instance, show);
}
