// The input text reader: counts the input records of a file of strike, dip
// and rake numbers, then reads their values into the data set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "faultdata/fault_data.h"

namespace pelvaro {

class TFileHandle;

// Reads the whole file once and returns the number of input records. Fails
// with EInOutError when the file cannot be opened or read or an input record
// holds an invalid number (or a value too large for single precision).
std::int32_t CountRecords(const std::string& fileName);

// Reads the file again and stores the three angles of input records 1..count
// into Strike, Dip and Rake of data[1..count]; data must hold count + 1 records.
// Fails with EInOutError, or with EOverflow for a value beyond single precision.
void ReadRecords(const std::string& fileName, std::int32_t count, TDatArray& data);

// The same two passes over bytes already in memory; sourceName is the path
// that errors carry.
std::int32_t CountRecordsInText(std::string_view text, const std::string& sourceName);
void ReadRecordsFromText(std::string_view text, const std::string& sourceName, std::int32_t count,
                         TDatArray& data);

// Where a text splits into runs of whole input records: run k begins at byte
// Start[k] with input record FirstRecord[k], where one pass over the text
// begins that record. Run 0 begins at byte 0 with record 1; each later run
// begins at a line start, after more records than the run before it; only
// the last may begin after the last record (with only blanks left before
// the end of data). So reading run k from Start[k] gives records FirstRecord[k] to
// FirstRecord[k + 1] - 1 (to the count for the last run), with the lines of
// the text after the line ends before Start[k].
struct TRecordRuns {
    std::vector<std::size_t> Start;
    std::vector<std::int32_t> FirstRecord;
};

// The same two passes with the text split into runs on up to `threads`
// threads. The counting pass finds the runs (it splits at line starts and
// checks that each run's records end exactly where the next run begins, else
// it counts on one thread) and the value pass reads the same runs. Count,
// values and errors, the line of an invalid number included, are those of
// the passes on one thread.
std::int32_t CountRecordsInText(std::string_view text, const std::string& sourceName, int threads,
                                TRecordRuns& runs);
void ReadRecordsFromText(std::string_view text, const std::string& sourceName, std::int32_t count,
                         TDatArray& data, const TRecordRuns& runs);

// The same over a regular file that the caller holds open for reading (of
// size bytes when it was opened), read at offsets in blocks: both passes see
// the same bytes while the file is held. A failed read makes the pass run on
// one thread, which meets the failure as CountRecords or ReadRecords would.
std::int32_t CountRecordsInFile(const TFileHandle& file, std::size_t size, int threads, TRecordRuns& runs);
void ReadRecordsFromFile(const TFileHandle& file, std::size_t size, std::int32_t count, TDatArray& data,
                         const TRecordRuns& runs);
// The same with the errors carrying sourceName instead of the file's path (a
// temporary copy of standard input).
std::int32_t CountRecordsInFile(const TFileHandle& file, std::size_t size, int threads, TRecordRuns& runs,
                                const std::string& sourceName);
void ReadRecordsFromFile(const TFileHandle& file, std::size_t size, std::int32_t count, TDatArray& data,
                         const TRecordRuns& runs, const std::string& sourceName);

// The line that each input record begins on, for messages about them:
// element i for record i (element 0 unused). Reads the file again as the
// counting pass does.
std::vector<long long> LinesOfRecords(const std::string& fileName);
std::vector<long long> LinesOfRecordsInFile(const TFileHandle& file, const std::string& sourceName);

// One number text by the reader's number syntax, whatever its length, into
// the single value that the reader stores for it.
enum class TNumberRead { Valid, Invalid, TooLarge };
TNumberRead ReadSingleNumber(std::string_view text, float& value);

}  // namespace pelvaro
