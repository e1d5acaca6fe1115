// The mechanisms of a data set's records: the auxiliary planes as records of
// a data set of their own, taken through the same three passes as the given
// planes, and the axes and regimes beside them.
#pragma once

#include <cstdint>
#include <vector>

#include "faultdata/fault_data.h"
#include "geometry/directional_operations.h"
#include "mechanism/mechanism.h"

namespace pelvaro {

// The mechanisms of a run of records first..last of a data set: record k of
// Auxiliary (1-based, record 0 unused) and Mechanisms[k] belong to record
// first + k - 1.
struct TMechanismRun {
    std::int32_t First = 1;
    TDataSet Auxiliary;
    std::vector<TMechanism> Mechanisms;
};

// Fills run with the mechanisms of records first..last of given (their
// Strike, Dip and Rake) and sets the auxiliary planes' Strike, Dip and Rake;
// the rest of the auxiliary records stays zero. Without withAxes only the
// auxiliary planes are computed and the axes and regimes stay zero (U). The
// run's storage is reused from call to call.
void ComputeMechanisms(const TDataSet& given, std::int32_t first, std::int32_t last, TMechanismRun& run,
                       bool withAxes = true);

// The same, then ShowInputAngles, ComputeFaultPlanes and ComputeSlipLines
// over the auxiliary planes,
// with the texts going to grid (rows 1..last - first + 1). Errors and
// messages of the passes come out as the passes give them.
void DeriveMechanisms(const TDataSet& given, std::int32_t first, std::int32_t last, TMechanismRun& run,
                      TGridCells& grid, bool withAxes = true);

// The same over records 1..DataCount.
void DeriveMechanisms(const TDataSet& given, TMechanismRun& run, TGridCells& grid);

}  // namespace pelvaro
