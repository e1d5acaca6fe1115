// pelvaro-convert: the conversion of the desktop program on the command line.
// Reads an input file (or standard input), runs the counting pass, the value
// pass and the three passes of the core, and writes the KFL bytes or the
// window's table. Errors are reported in English on the error stream.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace pelvaro {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // input unreadable or invalid, conversion or output failed
inline constexpr int kExitUsage = 2;    // bad command line

struct TConverterStreams {
    int Input = 0;   // descriptor read for the input "-"
    int Output = 1;  // descriptor written without -o, and for help and version
    std::ostream* Errors = nullptr;  // messages and warnings
};

// Runs the converter on the arguments after the program name and returns the
// exit status. Every error ends here: nothing is thrown.
int RunConverter(const std::vector<std::string>& arguments, const TConverterStreams& streams);

}  // namespace pelvaro
