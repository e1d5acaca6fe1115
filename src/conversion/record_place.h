// The place of a record in the messages and errors of the passes. The passes
// report a failure or a message ("Zero divide") without its record; where a
// run of records gave one, the run is taken again record by record on one
// thread, in the passes' order, to find the record (and the angle whose value
// causes it), and the message or error is given with its place.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "faultdata/fault_data.h"
#include "platform/errors.h"

namespace pelvaro::conversion {

// The place of record i of a data set, as "file:line" and, where the input
// names its columns, ": column ..." for angle 0, 1 or 2 (strike, dip, rake;
// -1 for none found).
using TPlaceName = std::function<std::string(std::int32_t record, int angle)>;

// A data set whose records' places are known: its planes, or (Auxiliary)
// the auxiliary planes of its records.
struct TRecordPlaces {
    const TDataSet* Set = nullptr;
    bool Auxiliary = false;
    TPlaceName Name;
};

// A failure of the passes with the place of its record.
class EPlacedError : public EPelvaroError {
public:
    EPlacedError(std::exception_ptr original, std::string place)
        : EPelvaroError(place), Original(std::move(original)), Place(std::move(place)) {}
    std::exception_ptr Original;
    std::string Place;
};

// Takes records first..last of places again: shows the messages that their
// passes give, each after its record's place, and throws the first failure
// (the fault-plane pass over all of them first, then the slip pass) as
// EPlacedError. When none is found there, original (if any) is thrown.
void ReplayWithPlaces(const TRecordPlaces& places, std::int32_t first, std::int32_t last,
                      std::exception_ptr original);

}  // namespace pelvaro::conversion
