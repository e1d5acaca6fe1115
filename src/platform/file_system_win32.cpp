// Paths and program start on Windows: attributes by UTF-16 path, binary
// standard streams, the wide command line as UTF-8.
#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/file_system.h"
#include "platform/unicode_win32.h"

namespace pelvaro {

TPathInfo PathInfoOf(const std::string& path) {
    const std::optional<std::wstring> wide = Utf16Of(path);
    if (!wide || wide->empty()) return {};
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!::GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data)) {
        // A device such as NUL or CON has no attributes but opens.
        return ::GetLastError() == ERROR_FILE_NOT_FOUND || ::GetLastError() == ERROR_PATH_NOT_FOUND ||
                       ::GetLastError() == ERROR_INVALID_NAME
                   ? TPathInfo{}
                   : TPathInfo{TPathKind::Other, 0};
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {TPathKind::Folder, 0};
    const HANDLE h = ::CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        const DWORD type = ::GetFileType(h);
        ::CloseHandle(h);
        if (type != FILE_TYPE_DISK) return {TPathKind::Other, 0};
    }
    const std::uint64_t size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return {TPathKind::Regular, size};
}

// Links are replaced as the files they are: the system's own rename handles
// a link by name, and the programs never create one.
std::string LinkTargetOf(const std::string& path) { return path; }

mode_t NewFileMode() { return 0666; }

void UseBinaryStandardStreams() {
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(Utf8Of(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

}  // namespace pelvaro
