// pelvaro-stress run in this process, as its tests and the window's tests
// compare against it: its output through the file "stdout" of the caller's
// folder (its input, where one is given, through "stdin", removed after),
// its messages and its exit status. support/converter_here.h runs the
// converter alike, for the messages both give.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "stress_program.h"
#include "support/temp_folder.h"

namespace pelvaro::testing {

struct TStressRun {
    int Status = 0;
    std::string Output, Errors;
};

// The program on arguments, with standardInput on its input where one is given.
inline TStressRun RunStressHere(const TTempFolder& folder, const std::vector<std::string>& arguments,
                                const std::string* standardInput = nullptr) {
    const std::string out = folder.Path("stdout");
    const int descriptor = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = -1;
    if (standardInput != nullptr) in = ::open(folder.Write("stdin", *standardInput).c_str(), O_RDONLY);
    std::ostringstream errors;
    TStressStreams streams;
    streams.Output = descriptor;
    streams.Errors = &errors;
    if (in >= 0) streams.Input = in;
    TStressRun r;
    r.Status = RunStress(arguments, streams);
    ::close(descriptor);
    if (in >= 0) {
        ::close(in);
        std::filesystem::remove(folder.Path("stdin"));
    }
    r.Output = TTempFolder::Read(out);
    r.Errors = errors.str();
    return r;
}

}  // namespace pelvaro::testing
