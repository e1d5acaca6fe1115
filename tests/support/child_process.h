// A step run in a child process whose standard streams are files: the tests
// that run the built programs start them this way.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace pelvaro::testing {

struct ChildExit {
    int status = -1;   // exit status, or 128 + signal
    long peakKiB = 0;  // peak resident memory of the child
};

// Forks; the child reads standard input from inPath and writes standard
// output and error to outPath and errPath (it ends with status 120 when it
// cannot open them), then runs exec, which replaces it with a program or ends
// it with a status of its own (127 if it returns).
inline ChildExit RunInChild(const std::string& inPath, const std::string& outPath, const std::string& errPath,
                            const std::function<void()>& exec) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open(inPath.c_str(), O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(120);
        exec();
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), usage.ru_maxrss};
}

}  // namespace pelvaro::testing
