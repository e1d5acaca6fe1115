// The picture of a converted data set: the given planes as the passes left
// them and, where the picture needs them, the auxiliary planes (through the
// same passes) and the P, T and B axes of the records' mechanisms.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "faultdata/fault_data.h"
#include "plot/stereonet.h"

namespace pelvaro::plot {

// Records 1..DataCount of set after the three passes. The messages of the
// auxiliary planes' passes are not shown here: a conversion that writes
// those planes shows them. Their errors are thrown as the passes throw them.
// stop, when given, is asked between runs of records; once it says true the
// rest is left out and the picture is incomplete (for a caller that no
// longer wants it).
TStereonet StereonetOfDataSet(const TDataSet& set, const TStereonetOptions& options,
                              const std::function<bool()>& stop = nullptr);

// The name of the input file that a picture shows: the path's part after its
// last "/".
std::string PictureFileName(std::string_view path);

// The plain record of a data set's record, without auxiliary plane or axes.
TPlotRecord PlotRecordOf(const TDat& d);

}  // namespace pelvaro::plot
