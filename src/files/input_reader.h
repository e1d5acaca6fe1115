// The input text reader: counts the input records of a file of strike, dip
// and rake numbers, then reads their values into the data set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "faultdata/fault_data.h"

namespace pelvaro {

// Reads the whole file once and returns the number of input records. Fails
// with EInOutError when the file cannot be opened or read or an input record
// holds an invalid number (or a value too large for single precision).
std::int32_t CountRecords(const std::string& fileName);

// Reads the file again and stores the three angles of input records 1..count
// into Strike, Dip and Rake of data[1..count]; data must hold count + 1 records.
// Fails with EInOutError, or with EOverflow for a value beyond single precision.
void ReadRecords(const std::string& fileName, std::int32_t count, std::vector<TDat>& data);

// The same two passes over bytes already in memory (standard input, which can
// be read only once); sourceName is the path that errors carry.
std::int32_t CountRecordsInText(std::string_view text, const std::string& sourceName);
void ReadRecordsFromText(std::string_view text, const std::string& sourceName, std::int32_t count,
                         std::vector<TDat>& data);

}  // namespace pelvaro
