// Where the converter's output goes: standard output, a device or a pipe
// written directly, or a regular file replaced only once the whole text is
// written beside it.
#pragma once

#include <functional>
#include <string>

#include "converter.h"
#include "options.h"
#include "platform/file_access.h"

namespace pelvaro::convert {

// Writes the output into an open file; temporary is true for the file that
// replaces a regular target at the end.
using TProducer = std::function<void(TFileHandle&, bool temporary)>;

// Hands the output named by the options to produce.
void WriteOutput(const TOptions& options, const TConverterStreams& streams, const TProducer& produce);

}  // namespace pelvaro::convert
