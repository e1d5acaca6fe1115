// Paths and program start on POSIX: stat and umask.
#include "platform/file_system.h"

#include <sys/stat.h>

namespace pelvaro {

TPathInfo PathInfoOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    if (S_ISREG(st.st_mode)) return {TPathKind::Regular, static_cast<std::uint64_t>(st.st_size)};
    if (S_ISDIR(st.st_mode)) return {TPathKind::Folder, 0};
    return {TPathKind::Other, 0};
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool IsDeviceName(std::string_view) { return false; }

void UseBinaryStandardStreams() {}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace pelvaro
