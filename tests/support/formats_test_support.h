// Helpers of the format tests: reading a text as a catalogue, and keeping the
// messages a test provokes.
#pragma once

#include <string>
#include <vector>

#include "formats/catalogue_reader.h"
#include "platform/messages.h"

namespace pelvaro::formats::testing {

// All records of a text, read in runs of runSize records.
struct TReadBack {
    std::vector<TCatalogueEntry> Entries;
    std::vector<std::array<std::string, kCarriedKinds>> Carried;
    TColumnLayout Layout;
};

inline TReadBack ReadCatalogue(const std::string& text, const TCatalogueOptions& options, std::size_t runSize = 3) {
    TTextBytes blocks(text);
    TCatalogueReader reader(blocks, "cat.csv", options);
    TCatalogueRun run;
    TReadBack back;
    while (reader.ReadRun(run, runSize)) {
        for (const TCatalogueEntry& e : run.Entries) {
            back.Entries.push_back(e);
            auto& texts = back.Carried.emplace_back();
            for (int k = kFirstCarried; k < kColumnKinds; ++k)
                texts[static_cast<std::size_t>(k - kFirstCarried)] = std::string(run.Carried(e, k));
        }
    }
    back.Layout = reader.Layout();
    return back;
}

inline TCatalogueOptions Columns(const std::string& list, bool header = false) {
    TCatalogueOptions options;
    if (!list.empty()) {
        const std::string error = ParseColumnsOption(list, options.Columns);
        if (!error.empty()) throw std::invalid_argument(error);
    }
    options.Header = header;
    return options;
}

inline TCatalogueOptions HeaderOnly() {
    TCatalogueOptions options;
    options.Header = true;
    return options;
}

// Keeps the messages shown while it exists.
class TMessages {
public:
    std::vector<std::string> Texts;

private:
    TMessageHandlerScope scope_{[this](std::string_view t) { Texts.emplace_back(t); }};
};

}  // namespace pelvaro::formats::testing
