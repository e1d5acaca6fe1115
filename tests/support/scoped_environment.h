// One environment variable set (or removed) for the life of an object and
// put back as it was after, for tests of what reads the environment.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace pelvaro::testing {

class TScopedEnvironment {
public:
    // value nullopt removes the variable for the scope.
    TScopedEnvironment(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* before = std::getenv(name_.c_str())) before_ = before;
        Put(value);
    }
    ~TScopedEnvironment() { Put(before_); }
    TScopedEnvironment(const TScopedEnvironment&) = delete;
    TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;

private:
    void Put(const std::optional<std::string>& value) {
#ifdef _WIN32
        _putenv_s(name_.c_str(), value ? value->c_str() : "");
#else
        if (value) ::setenv(name_.c_str(), value->c_str(), 1);
        else ::unsetenv(name_.c_str());
#endif
    }

    std::string name_;
    std::optional<std::string> before_;
};

}  // namespace pelvaro::testing
