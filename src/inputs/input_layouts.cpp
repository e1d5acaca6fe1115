// The table of the agencies' layouts: name, test of the first bytes, reader.
#include "inputs/input_layouts.h"

#include "inputs/layout_support.h"

namespace pelvaro::inputs {

bool DetectNdk(std::string_view head);
bool DetectFnet(std::string_view head);
bool DetectIsc(std::string_view head);
bool DetectGeoJson(std::string_view head);
bool DetectIscGem(std::string_view head);
std::unique_ptr<TRunReader> MakeIscGemReader(formats::TByteBlocks& source, std::string name);
std::unique_ptr<TRunReader> MakeNdkReader(formats::TByteBlocks& source, std::string name);
std::unique_ptr<TRunReader> MakeFnetReader(formats::TByteBlocks& source, std::string name);
std::unique_ptr<TRunReader> MakeIscReader(formats::TByteBlocks& source, std::string name, std::string author);
std::unique_ptr<TRunReader> MakeMecaMomentReader(formats::TByteBlocks& source, std::string name);
std::unique_ptr<TRunReader> MakeGeoJsonReader(formats::TByteBlocks& source, std::string name);
#if PELVARO_HAVE_XML
bool DetectQuakeMl(std::string_view head);
std::unique_ptr<TRunReader> MakeQuakeMlReader(formats::TByteBlocks& source, std::string name, bool all);
#endif

namespace {

struct TLayoutRow {
    TInputLayout Layout;
    const char* Name;
    bool (*Detect)(std::string_view head);  // null: never recognised by content
    std::unique_ptr<TRunReader> (*Make)(formats::TByteBlocks&, std::string, const TLayoutOptions&);
};

// In the order of detection: the XML and JSON roots first, then the line
// layouts by their own headers. meca-m tables are numbers that a NIED file
// may also be, so they are read only when named.
const TLayoutRow kLayouts[] = {
#if PELVARO_HAVE_XML
    {TInputLayout::QuakeMl, "quakeml", DetectQuakeMl,
     [](formats::TByteBlocks& s, std::string n, const TLayoutOptions& o) {
         return MakeQuakeMlReader(s, std::move(n), o.AllMechanisms);
     }},
#endif
    {TInputLayout::GeoJson, "geojson", DetectGeoJson,
     [](formats::TByteBlocks& s, std::string n, const TLayoutOptions&) { return MakeGeoJsonReader(s, std::move(n)); }},
    {TInputLayout::Ndk, "ndk", DetectNdk,
     [](formats::TByteBlocks& s, std::string n, const TLayoutOptions&) { return MakeNdkReader(s, std::move(n)); }},
    {TInputLayout::Fnet, "fnet", DetectFnet,
     [](formats::TByteBlocks& s, std::string n, const TLayoutOptions&) { return MakeFnetReader(s, std::move(n)); }},
    {TInputLayout::Isc, "isc", DetectIsc,
     [](formats::TByteBlocks& s, std::string n, const TLayoutOptions& o) {
         return MakeIscReader(s, std::move(n), o.Author);
     }},
    {TInputLayout::IscGem, "isc-gem", DetectIscGem,
     [](formats::TByteBlocks& s, std::string n, const TLayoutOptions&) { return MakeIscGemReader(s, std::move(n)); }},
    {TInputLayout::MecaM, "meca-m", nullptr,
     [](formats::TByteBlocks& s, std::string n, const TLayoutOptions&) { return MakeMecaMomentReader(s, std::move(n)); }},
};

const TLayoutRow* RowOf(TInputLayout layout) {
    for (const TLayoutRow& row : kLayouts) {
        if (row.Layout == layout) return &row;
    }
    return nullptr;
}

}  // namespace

const char* LayoutName(TInputLayout layout) {
    const TLayoutRow* row = RowOf(layout);
    return row != nullptr ? row->Name : "";
}

bool LayoutOfName(std::string_view name, TInputLayout& layout) {
    for (const TLayoutRow& row : kLayouts) {
        if (name == row.Name) {
            layout = row.Layout;
            return true;
        }
    }
    return false;
}

bool LayoutAvailable(TInputLayout layout) { return RowOf(layout) != nullptr; }

bool DetectLayout(std::string_view head, TInputLayout& layout) {
    const std::string text = InflatedHead(head);
    for (const TLayoutRow& row : kLayouts) {
        if (row.Detect != nullptr && row.Detect(text)) {
            layout = row.Layout;
            return true;
        }
    }
    return false;
}

std::unique_ptr<TRunReader> MakeLayoutReader(TInputLayout layout, formats::TByteBlocks& source, std::string sourceName,
                                             const TLayoutOptions& options) {
    const TLayoutRow* row = RowOf(layout);
    if (row == nullptr) return nullptr;
    return row->Make(source, std::move(sourceName), options);
}

}  // namespace pelvaro::inputs
