// pelvaro-convert run in this process: its standard output through the file
// "stdout" of the caller's folder (left there for the caller), its messages
// and its exit status. support/converter_run.h runs the built program instead.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "converter.h"
#include "support/temp_folder.h"

namespace pelvaro::testing {

struct TConverterRun {
    int Status = -1;
    std::string Out, Err;
};

// The converter on arguments, reading input for "-".
inline TConverterRun RunConverterHere(const TTempFolder& folder, const std::vector<std::string>& arguments,
                                      int input = 0, const TConverterTuning& tuning = TConverterTuning{}) {
    const std::string out = folder.Path("stdout");
    const int descriptor = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    std::ostringstream errors;
    TConverterStreams streams;
    streams.Input = input;
    streams.Output = descriptor;
    streams.Errors = &errors;
    TConverterRun r;
    r.Status = RunConverter(arguments, streams, tuning);
    ::close(descriptor);
    r.Out = TTempFolder::Read(out);
    r.Err = errors.str();
    return r;
}

}  // namespace pelvaro::testing
