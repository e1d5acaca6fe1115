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

bool IsDeviceName(std::string_view path) {
    // The device namespace and literal paths bypass the names' rule.
    for (const std::string_view prefix : {"\\\\.\\", "\\\\?\\", "//./", "//?/"})
        if (path.substr(0, prefix.size()) == prefix) return false;
    const std::size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // A drive-relative path: C:aux.
    if (slash == std::string_view::npos && name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
    // The name before its extension (or a stream), without trailing blanks.
    name = name.substr(0, name.find_first_of(".:"));
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
    if (upper.size() < 4 || (upper.compare(0, 3, "COM") != 0 && upper.compare(0, 3, "LPT") != 0)) return false;
    const std::string_view number = std::string_view(upper).substr(3);
    return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xC2\xB9" || number == "\xC2\xB2" ||
           number == "\xC2\xB3";
}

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
