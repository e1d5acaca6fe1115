// The table of the built-in output formats: one row per format, the default
// (kfl) first.
#include "formats/output_formats.h"

namespace pelvaro::conversion {

std::vector<TOutputFormat> BuiltInOutputFormats() {
    return {
        formats::KflFormat(),
        formats::TableFormat(),
        formats::CsvFormat(),
        formats::JsonLinesFormat(),
        formats::StressInverseFormat(),
        formats::SatsiFormat(),
        formats::SlickFormat(),
        formats::MecaAFormat(),
        formats::MecaCFormat(),
    };
}

}  // namespace pelvaro::conversion
