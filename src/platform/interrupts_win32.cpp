// Removal of files on a console interrupt (Ctrl+C, Ctrl+Break, the console
// closed). The handler runs on a thread of its own; it removes the files and
// leaves the interrupt to the default handler, which ends the program with
// the status of an interrupted console program.
#include "platform/interrupts.h"

#include <windows.h>

#include <mutex>
#include <vector>

#include "platform/unicode_win32.h"

namespace pelvaro {

namespace {

std::mutex mutex;
std::vector<std::string> paths;
bool installed = false;

BOOL WINAPI RemoveFiles(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        std::lock_guard lock(mutex);
        for (const std::string& path : paths) {
            if (const auto wide = Utf16Of(path)) ::DeleteFileW(wide->c_str());
        }
    }
    return FALSE;
}

}  // namespace

void RemoveOnInterrupt(const std::string& path) {
    std::lock_guard lock(mutex);
    if (!installed) {
        installed = ::SetConsoleCtrlHandler(RemoveFiles, TRUE) != 0;
    }
    paths.push_back(path);
}

void KeepOnInterrupt(const std::string& path) {
    std::lock_guard lock(mutex);
    for (auto it = paths.begin(); it != paths.end(); ++it) {
        if (*it == path) {
            paths.erase(it);
            return;
        }
    }
}

}  // namespace pelvaro
