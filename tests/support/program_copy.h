// A copy of a built program in a folder that every user may enter, for tests
// that run it as another user: the build tree may lie under a folder that
// user cannot enter (a private home folder, /root).
#pragma once

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

namespace pelvaro::testing {

// The user the permission tests run as when they start as root.
inline constexpr uid_t kUnprivilegedUser = 65534;

// Empty when tests run as root and the machine has no user nobody to become;
// else a reason to skip is not needed (a test not run as root runs as its
// own, unprivileged user).
inline std::string NoUnprivilegedUser() {
    if (::geteuid() != 0 || ::getpwuid(kUnprivilegedUser) != nullptr) return {};
    return "this machine has no user " + std::to_string(kUnprivilegedUser) + " (nobody) to run as";
}

class TProgramCopies {
public:
    ~TProgramCopies() {
        std::error_code ignored;
        for (const auto& [program, copy] : copies_) std::filesystem::remove_all(copy.parent_path(), ignored);
    }
    // The copy of program, made on first use and removed at the end of the
    // test program.
    std::string Of(const std::string& program) {
        auto found = copies_.find(program);
        if (found != copies_.end()) return found->second;
        const char* base = std::getenv("TMPDIR");
        std::string folder = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/pelvaro-program-XXXXXX";
        if (::mkdtemp(folder.data()) == nullptr || ::chmod(folder.c_str(), 0755) != 0) {
            throw std::runtime_error("cannot make a folder for a copy of " + program);
        }
        const std::filesystem::path copy = std::filesystem::path(folder) / std::filesystem::path(program).filename();
        std::filesystem::copy_file(program, copy);
        std::filesystem::permissions(copy, std::filesystem::perms(0755));
        return copies_.emplace(program, copy).first->second;
    }

private:
    std::map<std::string, std::filesystem::path> copies_;
};

// A copy of program that every user may run.
inline std::string CopyRunnableByAll(const std::string& program) {
    static TProgramCopies copies;
    return copies.Of(program);
}

}  // namespace pelvaro::testing
