// The catalogue layouts of the agencies' downloads (F-net, Global CMT ndk,
// ISC bulletin, ISC-GEM, QuakeML, USGS GeoJSON, meca -Sm tables): each one
// file with a reader of runs of records and a test of the first bytes,
// registered in the table of input_layouts.cpp.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "formats/catalogue_reader.h"

namespace pelvaro::inputs {

enum class TInputLayout { Fnet, Ndk, Isc, IscGem, QuakeMl, GeoJson, MecaM };

struct TLayoutOptions {
    std::string Author;          // ISC: keep only this agency's solutions (empty: all)
    bool AllMechanisms = false;  // QuakeML: every mechanism of an event, not only its preferred one
};

// A reader of runs of records, as TCatalogueReader reads them.
class TRunReader {
public:
    virtual ~TRunReader() = default;
    // Replaces run with the next records, at most maxRecords of them; false
    // once no record is left. Fails with formats::ECatalogueError naming the
    // file, the line and the event, or with EInOutError for a failed read.
    virtual bool ReadRun(formats::TCatalogueRun& run, std::size_t maxRecords) = 0;
    // The names of the carried fields for messages.
    virtual const formats::TColumnLayout& Layout() const = 0;
};

// The name of a layout for --input, and the layout of a name; this build's
// names for the help text.
const char* LayoutName(TInputLayout layout);
bool LayoutOfName(std::string_view name, TInputLayout& layout);
bool LayoutAvailable(TInputLayout layout);

// How many first bytes the detection looks at.
inline constexpr std::size_t kDetectBytes = 8192;

// The layout that the first bytes of a file (gzip-compressed or not) show,
// if any; false for everything else (the NIED reader's files among them).
bool DetectLayout(std::string_view head, TInputLayout& layout);

std::unique_ptr<TRunReader> MakeLayoutReader(TInputLayout layout, formats::TByteBlocks& source, std::string sourceName,
                                             const TLayoutOptions& options);

}  // namespace pelvaro::inputs
