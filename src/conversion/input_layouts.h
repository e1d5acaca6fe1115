// The table of input layouts. Each layout is one file that makes its row
// (its name for --input, its line of the help text, how it knows its input
// by the first bytes, the factory of its record source); the rows of the
// built-in layouts are listed in inputs/input_layouts.cpp, and a program or a
// test may add its own. The table drives --input, its help text and the
// choice by content.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/record_source.h"
#include "formats/catalogue_fields.h"
#include "platform/byte_source.h"

namespace pelvaro {
class TFileHandle;
}

namespace pelvaro::conversion {

// What messages call the input "-".
inline constexpr const char* kStandardInputName = "standard input";

// The name messages give an input: its path, or kStandardInputName for "-".
inline std::string InputName(const std::string& path) { return path == "-" ? kStandardInputName : path; }

// What the command line says about the input.
struct TInputRequest {
    std::string Path;            // "-": standard input
    int Descriptor = 0;          // read for "-"
    formats::TColumnLayout Columns;  // --columns
    bool Header = false;             // --header
    std::string Author;              // --author: the ISC bulletin's agency (empty: all)
    bool AllMechanisms = false;      // --all-mechanisms: QuakeML's every mechanism of an event
    // Whether the output writes the carried fields (else a reader need not
    // keep their texts).
    bool CarryTexts = true;
    // Bytes already taken from Descriptor to recognise the layout, read
    // before the rest.
    std::string Prefix;
};

struct TInputLayout {
    std::string Name;  // as --input takes it
    // Its part of the help text, one sentence without the closing ';'.
    std::string Help;
    // False for a layout chosen by options of its own (--columns, --header)
    // rather than by --input.
    bool Named = true;
    // Whether the first bytes of an input are of this layout; empty: the
    // layout is only chosen by name. The layouts are asked in the order of
    // DetectOrder (the XML and JSON roots before the line layouts).
    std::function<bool(std::string_view firstBytes)> Detect;
    int DetectOrder = 0;
    std::function<std::unique_ptr<TRecordSource>(const TInputRequest& request)> Make;
};

// The built-in rows, then those added.
const std::vector<TInputLayout>& InputLayouts();
const TInputLayout* FindInputLayout(std::string_view name);
void RegisterInputLayout(TInputLayout layout);
// "a, b or c" of the names --input takes.
std::string InputLayoutNames();
// The layout named (empty: none), else the one whose test of the first
// bytes takes the input's, else nied. A regular file is looked at and read
// again from its start; of standard input ("-") the bytes are kept in
// request.Prefix and read before the rest; anything else (a named pipe) is
// not looked at.
const TInputLayout& ChooseInputLayout(const std::string& name, TInputRequest& request);
// The first layout whose Detect takes the bytes, or null.
const TInputLayout* DetectInputLayout(std::string_view firstBytes);
// How many first bytes detection looks at.
inline constexpr std::size_t kDetectBytes = 8192;

// The built-in rows, one per layout file (inputs/input_layouts.cpp).
std::vector<TInputLayout> BuiltInInputLayouts();

// A reader of a catalogue's records in runs, over its bytes.
class TRunReader {
public:
    virtual ~TRunReader() = default;
    // Replaces run with the next records, at most maxRecords; false at the end.
    virtual bool ReadRun(formats::TCatalogueRun& run, std::size_t maxRecords) = 0;
    // The columns' names for messages, once a run has been read.
    virtual const formats::TColumnLayout& Layout() const = 0;
    // Which carried fields the records have (kind kFirstCarried + k): by
    // default those the layout has columns for.
    virtual std::array<bool, formats::kCarriedKinds> Carries() const {
        std::array<bool, formats::kCarriedKinds> carries{};
        const formats::TColumnLayout& layout = Layout();
        for (int k = 0; k < formats::kCarriedKinds; ++k) carries[static_cast<std::size_t>(k)] = layout.Has(formats::kFirstCarried + k);
        return carries;
    }
};

// Any reader with ReadRun and Layout as a TRunReader.
template <class TReader>
class TRunReaderOf : public TRunReader {
public:
    template <class... TArgs>
    explicit TRunReaderOf(TArgs&&... args) : reader_(std::forward<TArgs>(args)...) {}
    bool ReadRun(formats::TCatalogueRun& run, std::size_t maxRecords) override { return reader_.ReadRun(run, maxRecords); }
    const formats::TColumnLayout& Layout() const override { return reader_.Layout(); }

protected:
    TReader reader_;
};

using TRunReaderFactory = std::function<std::unique_ptr<TRunReader>(TByteSource& bytes, const std::string& name,
                                                                    const TInputRequest& request)>;

// What a catalogue layout's source does beyond reading runs.
struct TCatalogueLayout {
    // The records' second planes (read into Strike2, Dip2, Rake2 where
    // HasSecond) are written where the output writes a second plane; a
    // record without one gets its computed auxiliary plane.
    bool ListsSecondPlane = false;
    // An input without a single record is refused: an agency's file
    // without one mechanism is not what was meant.
    bool NeedsRecords = false;
};

// The record source of a catalogue layout: its input read in runs by the
// layout's reader. A regular file is held open and read from the start for
// each pass; standard input, a pipe or a device is read as it comes, and
// copied into a temporary file first where two passes are needed (Keep).
std::unique_ptr<TRecordSource> MakeCatalogueSource(const TInputRequest& request, TRunReaderFactory reader,
                                                   TCatalogueLayout layout = {});

// The NIED input as the specified reader reads it.
std::unique_ptr<TRecordSource> MakeNiedSource(const TInputRequest& request);

// Standard input, a pipe or a device copied into a temporary file (named only
// while it is written), after the bytes already taken from it to recognise
// its layout (request.Prefix), and opened again for reading from its start:
// both sources read such an input so where it must be read more than once.
// Sets size to the bytes copied; a failed read is an EInOutError naming name.
// The input is read in blocks of blockSize bytes.
TFileHandle CopyIntoTemporaryFile(TFileHandle& file, const TInputRequest& request, const std::string& name,
                                  std::size_t& size, std::size_t blockSize = kByteBlock);

}  // namespace pelvaro::conversion
