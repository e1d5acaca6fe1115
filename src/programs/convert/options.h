// The converter's command line: its options, their parsing and the help text.
#pragma once

#include <string>
#include <vector>

namespace pelvaro::convert {

inline constexpr const char* kProgram = "pelvaro-convert";
inline constexpr const char* kStandardInput = "standard input";
inline constexpr const char* kStandardOutput = "standard output";

extern const char* const kUsage;

struct TOptions {
    std::string Input;
    bool HaveInput = false;
    std::string Output;  // empty with HaveOutput false: standard output
    bool HaveOutput = false;
    bool Table = false;
    bool Help = false;
    bool Version = false;
};

// Fills options; returns an empty text, or the usage error.
std::string ParseArguments(const std::vector<std::string>& arguments, TOptions& options);

}  // namespace pelvaro::convert
