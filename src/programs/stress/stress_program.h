// pelvaro-stress: the stress inversion of the core on the command line. Reads
// the mechanisms, inverts them (and their groups), and writes the report and
// the optional csv files, all or none. Errors are reported in English on the
// error stream, as the converter reports them.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace pelvaro {

struct TStressStreams {
    int Input = 0;   // read for the input "-"
    int Output = 1;  // the report without -o, help and version
    std::ostream* Errors = nullptr;
};

// Runs on the arguments after the program name; returns the exit status
// (0 success, 1 failure, 2 usage error). Nothing is thrown.
int RunStress(const std::vector<std::string>& arguments, const TStressStreams& streams);

}  // namespace pelvaro
