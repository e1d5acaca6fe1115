// The conversion of a catalogue (a delimited table, a header catalogue or a
// meca table), streamed: a run of records is read, taken through the passes
// (and its mechanisms derived where the output needs them), written, and
// dropped before the next run is read, so memory stays bounded whatever the
// number of records.
#pragma once

#include <functional>

#include "converter.h"
#include "options.h"
#include "platform/errors.h"

namespace pelvaro::convert {

enum class TCatalogueStage { Reading, Converting, Writing };

// The copy of an input that is read twice (standard input, a pipe) could
// not be made in the temporary folder (TMPDIR, else /tmp).
class ETemporaryCopyError : public EInOutError {
public:
    ETemporaryCopyError(int errorCode, std::string folder) : EInOutError(errorCode), Folder(std::move(folder)) {}
    std::string Folder;
};

// Converts the input named by options (not the NIED input) into the output.
// stage is told what the conversion is doing, for the messages of errors.
// Nothing is written on failure: a regular output file is replaced only at
// the end; for any other output every run is first converted once without
// output, then again with it.
void ConvertCatalogue(const TOptions& options, const TConverterStreams& streams, const TConverterTuning& tuning,
                      const std::function<void(TCatalogueStage)>& stage);

}  // namespace pelvaro::convert
