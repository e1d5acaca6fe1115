// The catalogue reader: focal mechanisms from delimited tables (columns by
// number or by a header row) and from the meca plotting programs' -Sa and -Sc
// tables, read in runs of records with the carried fields as their texts.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/catalogue_fields.h"
#include "platform/byte_source.h"

namespace pelvaro::formats {

enum class TCatalogueKind { Columns, MecaA, MecaC };

struct TCatalogueOptions {
    TCatalogueKind Kind = TCatalogueKind::Columns;
    TColumnLayout Columns;  // --columns: fields given by number; these win over a header's names
    bool Header = false;    // --header: the first data line names the columns
    // Whether the run keeps the texts of the carried fields (for an output
    // that writes none of them, a long field then costs nothing).
    bool CarryTexts = true;
};

inline constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

// One record of a run: the angles as the reader stores them (the second
// plane only from meca-c), the line it began on, and where its carried texts
// lie in the run's text store.
struct TCatalogueEntry {
    float Strike = 0, Dip = 0, Rake = 0;
    float Strike2 = 0, Dip2 = 0, Rake2 = 0;
    bool HasSecond = false;
    long long Line = 0;
    std::array<std::uint32_t, kCarriedKinds> Start{};
    std::array<std::uint32_t, kCarriedKinds> Length{};
    // The agencies' layouts: the listed moment tensor (Mrr, Mtt, Mpp, Mrt,
    // Mrp, Mtp; r up, theta south, phi east; newton metres), whether the
    // planes were derived from it and its percentage of double couple (also
    // carried as a text, with its moment magnitude).
    bool HasTensor = false;
    bool PlanesFromTensor = false;
    std::array<double, 6> Tensor{};
    float PercentDoubleCouple = 0;
};

// A run of consecutive records; the carried texts of all its records in one
// string, so a run costs two allocations however many fields it carries.
struct TCatalogueRun {
    std::vector<TCatalogueEntry> Entries;
    std::string Texts;
    // Set by the run's user: false when no carried text is wanted, so that
    // the agencies' readers neither form nor store them (their fields are
    // still checked).
    bool KeepTexts = true;

    bool Has(const TCatalogueEntry& e, int kind) const { return e.Length[Slot(kind)] != kAbsent; }
    std::string_view Carried(const TCatalogueEntry& e, int kind) const {
        if (!Has(e, kind)) return {};
        return std::string_view(Texts).substr(e.Start[Slot(kind)], e.Length[Slot(kind)]);
    }
    static std::size_t Slot(int kind) { return static_cast<std::size_t>(kind - kFirstCarried); }
};

// The reader's bytes: a block of memory grown with realloc, which moves a
// large block by remapping its pages rather than copying them, so a long
// record never needs room for two copies of itself.
class TReadBuffer {
public:
    TReadBuffer() = default;
    TReadBuffer(const TReadBuffer&) = delete;
    TReadBuffer& operator=(const TReadBuffer&) = delete;
    ~TReadBuffer() { std::free(data_); }

    const char* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    std::string_view View() const { return {data_, size_}; }
    void Reserve(std::size_t capacity);
    void Append(std::string_view bytes);
    void ErasePrefix(std::size_t n);
    void ShrinkToFit() { Resize(size_); }

private:
    void Resize(std::size_t capacity);
    char* data_ = nullptr;
    std::size_t size_ = 0, capacity_ = 0;
};

class TCatalogueReader {
public:
    TCatalogueReader(TByteSource& source, std::string sourceName, TCatalogueOptions options);

    // Replaces run with the next records, at most maxRecords of them; false
    // once no record is left. Fails with ECatalogueError (naming the file,
    // line, column and text) or with EInOutError for a failed read.
    bool ReadRun(TCatalogueRun& run, std::size_t maxRecords);

    // The columns as found (after the header row, once a run has been read)
    // and their names for messages.
    const TColumnLayout& Layout() const { return layout_; }
    const std::string& SourceName() const { return sourceName_; }
    long long RecordsRead() const { return records_; }

private:
    bool NextRecord(std::string_view& record, long long& line);
    bool Refill();
    bool DetectFromFirstLine();
    bool ScanRecord(bool anySeparator);
    void ResetScan();
    void Prepare(std::string_view firstLine, long long line);
    void ParseRecord(std::string_view record, long long line, TCatalogueRun& run);
    float Angle(int kind, long long line) const;
    void Carry(TCatalogueRun& run, TCatalogueEntry& e, int kind, std::string_view text) const;
    [[noreturn]] void Fail(long long line, const std::string& detail) const;

    TByteSource& source_;
    std::string sourceName_;
    TCatalogueOptions options_;
    TColumnLayout layout_;
    TSeparator separator_ = TSeparator::Blanks;
    bool prepared_ = false;
    long long firstDataLine_ = 0;

    TReadBuffer buffer_;
    std::size_t position_ = 0;
    bool ended_ = false;
    bool bomChecked_ = false;
    bool detected_ = false;  // the separator is known
    // The scan of the record at position_: where it goes on, in a quoted
    // field or at a field's start; its end and the length of its line end
    // once found. detect_: where the look for the first line goes on.
    std::size_t scan_ = 0, detect_ = 0, end_ = 0, lineEndSize_ = 0;
    bool quoted_ = false, fieldStart_ = true;
    long long line_ = 1;  // line at position_
    long long records_ = 0;

    std::vector<TField> fields_;
    std::size_t keep_ = 0;        // fields kept of a data line: up to the last one used
    std::size_t fieldCount_ = 0;  // fields of the line
    std::string scratch_;
};

}  // namespace pelvaro::formats
