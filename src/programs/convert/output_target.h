// Where the converter's output goes: standard output, a device or a pipe
// written directly, or a regular file replaced as a whole once the whole text
// is written beside it (written in place where a replacement would change
// what the file is).
#pragma once

#include <functional>
#include <string>

#include "converter.h"
#include "options.h"
#include "platform/file_access.h"

namespace pelvaro::convert {

// The Windows number of "no process is on the other end of the pipe": a
// named pipe that no program reads, which a write would wait on.
inline constexpr int kPipeWithoutReader = 233;

// Writes the output into an open file; regularFile is true for a regular
// file, whose blocks nobody sees before the file is complete (large blocks
// are then allowed).
using TProducer = std::function<void(TFileHandle&, bool regularFile)>;

// Hands the output named by the options to produce. Called once the
// conversion is complete, so that only writing can fail.
void WriteOutput(const TOptions& options, const TConverterStreams& streams, const TProducer& produce);

}  // namespace pelvaro::convert
