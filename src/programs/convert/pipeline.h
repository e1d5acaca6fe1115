// The converter's run of the core: the counting and value passes as the
// desktop's Open runs them, then the three passes, on several threads with the
// outcome of one.
#pragma once

#include "converter.h"
#include "faultdata/fault_data.h"
#include "options.h"
#include "record_place.h"

namespace pelvaro::convert {

// Reads the input named by the options into set (counting pass, then value
// pass). Errors are thrown as the core throws them.
// An input that cannot be read twice (standard input, a pipe) is kept in
// heldText, for the places of messages about its records.
void LoadInput(const TOptions& options, const TConverterStreams& streams, int threads, TRoutes routes,
               TDataSet& set, std::string* heldText = nullptr);

// The three passes over the data set on up to `threads` threads; messages and
// the first failure come out as one thread gives them. With places they name
// their record (places->Set is set).
void RunPasses(TDataSet& set, TGridCells& grid, int threads, TRoutes routes, const TRecordPlaces* places = nullptr);

}  // namespace pelvaro::convert
