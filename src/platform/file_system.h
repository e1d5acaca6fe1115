// What a path names, without opening it, and the few other questions a
// program asks the system about files and its own start: the permission bits
// of a new file, binary standard streams, the arguments as UTF-8.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelvaro {

// The characters after which a path's file name begins.
#ifdef _WIN32
inline constexpr const char* kPathSeparators = "/\\:";
#else
inline constexpr const char* kPathSeparators = "/";
#endif

enum class TPathKind { Missing, Regular, Folder, Other };

struct TPathInfo {
    TPathKind Kind = TPathKind::Missing;
    std::uint64_t Size = 0;  // bytes of a regular file
};

// The kind of object the path names (links followed) and a regular file's
// size; Missing also when the system cannot tell.
TPathInfo PathInfoOf(const std::string& path);

// True when the path's last component is a name that Windows keeps for a
// device: CON, PRN, AUX, NUL, COM1 to COM9 or LPT1 to LPT9 (COM and LPT also
// with the digits ¹, ² and ³), in any case, with blanks after it and with any
// extension. Writing to such a name reaches the device, not a file. A path in
// the device namespace (\\.\) or one taken literally (\\?\) names no such
// name. Always false on POSIX, where a device has a path of its own.
bool IsDeviceName(std::string_view path);

// Fails with EInOutError 1200 (io_codes::BadDevice) when an output path is a
// device name on Windows: the file that was meant would not be written. The
// bare NUL stays allowed, as scripts name it to discard the output (where
// /dev/null serves elsewhere). Nothing on POSIX.
void RefuseDeviceNameAsOutput(const std::string& path);

// Permission bits of a newly created file: 0666 less the process's mask.
mode_t NewFileMode();

// Standard input, output and error carry bytes unchanged (no CR LF
// translation where the C runtime would make one).
void UseBinaryStandardStreams();

// The program's command-line arguments after its name, in UTF-8.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace pelvaro
