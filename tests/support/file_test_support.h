// Helpers of the file tests: a lock held as another program would hold it,
// and running a piece of code in a child process (as an unprivileged user, or
// with a lowered limit) that reports one number back. The temporary folder
// and whole-file reads and writes are support/temp_folder.h's.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace pelvaro::testing {

inline constexpr uid_t kNobody = 65534;

inline bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

inline std::size_t EntriesIn(const std::string& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

// A file held open with an open-file-description lock, as another program
// using the same sharing rules holds it: F_RDLCK for a reader, F_WRLCK for a
// writer.
class ForeignLock {
public:
    ForeignLock(const std::string& path, short type) {
        fd_ = ::open(path.c_str(), type == F_RDLCK ? O_RDONLY : O_RDWR);
        if (fd_ < 0) throw std::runtime_error("cannot open " + path);
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        if (::fcntl(fd_, F_OFD_SETLK, &lock) != 0) throw std::runtime_error("cannot lock " + path);
    }
    ~ForeignLock() { ::close(fd_); }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

private:
    int fd_ = -1;
};

// True when a writer could lock the file now: nobody holds it open with a lock.
inline bool IsUnlocked(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR);
    if (fd < 0) return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool free = ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
    ::close(fd);
    return free;
}

// Runs body in a child process and returns the number it gave, or nothing
// when the child did not finish normally. prepare runs first in the child
// (drop privileges, lower a limit); it returns false when that failed.
inline std::optional<int> RunInChild(const std::function<bool()>& prepare, const std::function<int()>& body) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        int result = -1;
        if (prepare()) result = body();
        const ssize_t ignored = ::write(pipeFds[1], &result, sizeof result);
        (void)ignored;
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    int result = 0;
    const bool got = ::read(pipeFds[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!got || !WIFEXITED(status)) return std::nullopt;
    return result;
}

// Becomes the unprivileged user nobody when running as root (CI does), so
// that the system's permission checks apply.
inline bool BecomeUnprivileged() {
    if (::geteuid() != 0) return true;
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
           ::setresuid(kNobody, kNobody, kNobody) == 0;
}

}  // namespace pelvaro::testing
