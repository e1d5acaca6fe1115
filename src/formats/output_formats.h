// The rows of the built-in output formats, each made in the format's own file.
#pragma once

#include "conversion/output_formats.h"

namespace pelvaro::formats {

conversion::TOutputFormat KflFormat();
conversion::TOutputFormat TableFormat();
conversion::TOutputFormat CsvFormat();
conversion::TOutputFormat JsonLinesFormat();
conversion::TOutputFormat StressInverseFormat();
conversion::TOutputFormat SatsiFormat();
conversion::TOutputFormat SlickFormat();
conversion::TOutputFormat MecaAFormat();
conversion::TOutputFormat MecaCFormat();

}  // namespace pelvaro::formats
