// A conversion into its outputs: the text and, where one is asked for, a
// picture of the records, each through the output-file step. Every output is
// decided and prepared before anything is written, and put in place only
// once all are complete: a text written in place or directly gets a checking
// pass first, a picture written in place or directly is written before the
// text, and the temporary files are renamed last.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "conversion/engine.h"

namespace pelvaro::conversion {

struct TOutputs {
    // The text's file; empty: the descriptor, written directly.
    std::string Path;
    int Descriptor = 1;
    std::string DescriptorName;
    // The picture's file; empty: no picture.
    std::string PicturePath;
    // The picture's bytes of the records after the passes.
    std::function<std::vector<unsigned char>(const TDataSet& set)> Draw;
    // Told the name of the output that is being written, for messages.
    std::function<void(const std::string& name)> OnTarget;
};

void ConvertInto(TConversion& conversion, TRecordSource& source, const TOutputs& outputs);

}  // namespace pelvaro::conversion
