// The output file writer: one KFL line per record.
#pragma once

#include <string>

#include "faultdata/fault_data.h"

namespace pelvaro {

// Creates or replaces the file and writes records 1..DataCount. Fails with
// EInOutError; a failed write leaves the blocks that reached the file.
void WriteRecords(const std::string& fileName, const TDataSet& set);

}  // namespace pelvaro
