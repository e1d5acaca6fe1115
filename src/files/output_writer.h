// The output file writer: one KFL line per record.
#pragma once

#include <string>

#include "faultdata/fault_data.h"

namespace pelvaro {

class TFileHandle;

// Creates or replaces the file and writes records 1..DataCount. Fails with
// EInOutError; a failed write leaves the blocks that reached the file.
void WriteRecords(const std::string& fileName, const TDataSet& set);

// Writes the same lines into a file that is already open (standard output, a
// temporary file): 128-byte blocks, every line at once to a character device.
// The file stays open; the caller closes it.
void WriteRecords(TFileHandle& file, const TDataSet& set);

}  // namespace pelvaro
