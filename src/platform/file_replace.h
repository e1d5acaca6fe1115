// What replacing an output file needs from the system beyond plain file
// access: what a path names once its symbolic links are followed, whether two
// paths name one file, and the identity (permission bits, owner, group) that
// a replacement takes over from the file it replaces. Each platform supplies
// these functions; the steps of a replacement, and the temporary names, are
// the output-file step's (output_file.h).
#pragma once

#include <cstdint>
#include <string>

namespace pelvaro {

class TFileHandle;

enum class TTargetKind { Missing, Regular, CharacterDevice, Pipe, Folder, Other };

struct TOutputTarget {
    // The name to write: for a regular file the path with every symbolic
    // link resolved; for a missing file the name that the path's chain of
    // links ends in (a dangling link names the file it would lead to); for
    // anything else the path as given.
    std::string Path;
    TTargetKind Kind = TTargetKind::Missing;
    // Names (hard links) of an existing file; 0 when it is missing.
    std::uint64_t Links = 0;
};

// Says what path names, following symbolic links. Fails with EInOutError:
// 3 for an empty path, a folder on the way that is a file, or a loop of
// links; 5 when a folder on the way may not be searched; 123 for a name
// holding a NUL byte.
TOutputTarget InspectOutputTarget(const std::string& path);

// Whether two paths name one file: the same file where both exist (also
// through links and further names), else the same name once links, also
// dangling ones, are followed and the folders resolved. False when either
// cannot be told.
bool NameTheSameFile(const std::string& a, const std::string& b);

// Gives replacement, a file this program has just created, the permission
// bits, owner and group of original, an open regular file. Returns false,
// leaving replacement's owner and group as they were, when the system does
// not permit keeping them (an unprivileged user cannot give a file to
// another user or to a group of which the user is no member); the caller
// then writes original in place instead. Fails with EInOutError when the
// permission bits cannot be set.
bool TakeOverIdentity(TFileHandle& replacement, const TFileHandle& original);

// Gives a file this program has just created (private to its writer) the
// permission bits of a newly created file (on POSIX 0666 less the umask; on
// Windows no read-only attribute).
void GiveNewFileMode(TFileHandle& file);

}  // namespace pelvaro
