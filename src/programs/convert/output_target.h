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

// How an output file is written. Temporary: a file nobody sees before it is
// complete and renamed into place. InPlace: a regular file written under its
// own name, which keeps a leading part of the text if the run fails, so every
// record must be converted before its first byte. Direct: standard output, a
// device or a pipe, which keeps what it is given and takes small blocks.
enum class TWriteMode { Temporary, InPlace, Direct };

using TProducer = std::function<void(TFileHandle&, TWriteMode mode)>;

// Hands the output named by the options to produce. Called once the
// conversion is complete, so that only writing can fail.
void WriteOutput(const TOptions& options, const TConverterStreams& streams, const TProducer& produce);

}  // namespace pelvaro::convert
