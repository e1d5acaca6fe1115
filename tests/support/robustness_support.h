// Helpers of the robustness tests: another process that holds a file open
// with a lock, a child process that reports a text back, the converter run as
// a program (with its peak memory), and the peak memory of this process.
// Whole-file reads and writes are the temporary folder's (support/temp_folder.h).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/file_test_support.h"
#include "support/temp_folder.h"

namespace pelvaro::robustness {

using testing::Exists;
using testing::ReadFile;
using testing::TTempFolder;
using testing::WriteFile;

inline std::vector<std::string> EntriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Writes all of text to fd; false on failure.
inline bool WriteAll(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

inline std::string ReadAll(int fd) {
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// Another process holding the file open with an open-file-description lock,
// as a program that follows the same sharing rules holds it: F_RDLCK as a
// reader, F_WRLCK as a writer. The process ends when this object goes.
class LockHolder {
public:
    LockHolder(const std::string& path, short type) {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(path.c_str(), type == F_RDLCK ? O_RDONLY : O_RDWR);
            struct flock lock {};
            lock.l_type = type;
            lock.l_whence = SEEK_SET;
            const char answer = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 'y' : 'n';
            if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
            char ignored;
            while (::read(release[0], &ignored, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char answer = 'n';
        const bool got = ::read(ready[0], &answer, 1) == 1;
        ::close(ready[0]);
        if (!got || answer != 'y') {
            Stop();
            throw std::runtime_error("the other process could not lock " + path);
        }
    }
    ~LockHolder() { Stop(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    void Stop() {
        if (release_ >= 0) ::close(release_);
        release_ = -1;
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t pid_ = -1;
    int release_ = -1;
};

// Runs body in a child process and returns the text it gave back, or nothing
// when the child did not end normally.
inline std::optional<std::string> InChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const bool written = WriteAll(fds[1], body());
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    std::string text = ReadAll(fds[0]);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

struct ProgramRun {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
    long peakKiB = 0;  // peak resident memory of the program
};

// Runs a program with its output streams in files of a folder of its own
// that every user may enter; command may begin with a wrapper (setpriv ...)
// that runs the program as another user.
inline ProgramRun RunProgram(const std::vector<std::string>& command, const std::string& input = "") {
    TTempFolder io;
    io.OpenToAll();
    const std::string inPath = WriteFile(io / "stdin", input);
    const std::string outPath = io / "stdout";
    const std::string errPath = io / "stderr";
    std::vector<std::string> args = command;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const testing::ChildExit child = testing::RunInChild(inPath, outPath, errPath, [&] {
        ::setenv("LC_ALL", "C", 1);
        ::execvp(argv[0], argv.data());
    });
    ProgramRun r;
    r.status = child.status;
    r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    r.peakKiB = child.peakKiB;
    return r;
}

// The peak resident memory of this process (VmHWM) in KiB, and its reset to
// the present size, so that the peak of one operation can be measured.
inline long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

inline long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

inline bool ResetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

}  // namespace pelvaro::robustness
