// The output formats of the converter as writers of records: each format
// turns the records, one after the other, into text. A record carries the
// given plane after the passes and, when the writer asks for them, its
// auxiliary plane after the same passes and its axes and regime. The stream
// that feeds a writer (record_stream.h) forms the texts of runs of records on
// several threads at once, unless the writer keeps state from record to
// record and says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "faultdata/fault_data.h"
#include "formats/format_writers.h"
#include "mechanism/mechanism.h"
#include "options.h"

namespace pelvaro::convert {

// A growing byte buffer that texts are formed into in place.
class TTextBuffer {
public:
    // Room for n more bytes at the end; Commit says how many were used.
    char* Room(std::size_t n) {
        if (size_ + n > capacity_) Grow(size_ + n);
        return data_.get() + size_;
    }
    void Commit(std::size_t n) { size_ += n; }
    void Append(std::string_view text) {
        if (text.empty()) return;  // an empty view may carry no pointer at all
        std::memcpy(Room(text.size()), text.data(), text.size());
        size_ += text.size();
    }
    void Put(char c) {
        *Room(1) = c;
        ++size_;
    }
    const char* Data() const { return data_.get(); }
    std::size_t Size() const { return size_; }
    void Clear() { size_ = 0; }

private:
    void Grow(std::size_t needed);
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// One record as a writer sees it.
struct TRecordView {
    std::int32_t Number = 0;  // 1-based, in input order
    const TDat* Given = nullptr;
    const TDat* Auxiliary = nullptr;        // after the passes when the writer needs it
    const TMechanism* Mechanism = nullptr;  // likewise
    // A catalogue's carried texts and the line the record began on (null
    // and 0 for the NIED input).
    const formats::TCarriedTexts* Carried = nullptr;
    long long Line = 0;
    // The agencies' layouts: the magnitude's type, and the tensor's
    // percentage of double couple (negative without a tensor).
    std::string_view MagType;
    float PercentDoubleCouple = -1;
};

class TRecordWriter {
public:
    explicit TRecordWriter(TPlaneChoice planes) : planes_(planes) {}
    virtual ~TRecordWriter() = default;

    TPlaneChoice Planes() const { return planes_; }
    // Whether the records need the auxiliary plane after the passes.
    bool NeedsAuxiliary() const { return planes_ != TPlaneChoice::Given; }
    // Whether the records need the mechanism: the auxiliary plane's angles,
    // the axes and the regime.
    bool NeedsMechanism() const { return NeedsAuxiliary() || UsesAxes(); }
    // Whether the records need the axes and the regime.
    bool NeedsAxes() const { return UsesAxes(); }

    // False for a writer that keeps state from record to record: it then gets
    // every record on one thread, in order.
    virtual bool FormsConcurrently() const { return true; }

    // Text before the first record (a header), given the number of records.
    virtual void Begin(std::int32_t records, TTextBuffer& out) {
        (void)records;
        (void)out;
    }
    // Checks a record's carried fields before any text of it is formed (a
    // catalogue format's numbers and warnings), on one thread in record
    // order; may fail.
    virtual void Check(const TRecordView& record) const { (void)record; }
    // The text of one record: its lines for the chosen planes, given first.
    // Called on several threads at once, each with its own buffer, unless
    // FormsConcurrently() is false.
    virtual void Record(const TRecordView& record, TTextBuffer& out) = 0;
    // Text after the last record.
    virtual void End(TTextBuffer& out) { (void)out; }

protected:
    // Whether the format writes the axes or the regime, which need the
    // mechanism whatever the plane choice.
    virtual bool UsesAxes() const { return false; }

    // Calls line(isGiven, plane) for each chosen plane of the record, in order.
    template <class TLine>
    void ForEachPlane(const TRecordView& record, TLine&& line) const {
        if (planes_ != TPlaneChoice::Auxiliary) line(true, *record.Given);
        if (planes_ != TPlaneChoice::Given) line(false, *record.Auxiliary);
    }

private:
    TPlaneChoice planes_;
};

// The writers of the formats, each in a file of its own (format_*.cpp).
std::unique_ptr<TRecordWriter> MakeKflWriter(TPlaneChoice planes);
std::unique_ptr<TRecordWriter> MakeTableWriter(TPlaneChoice planes);
// With eventFields the CSV and JSON lines end with the event's carried
// fields (event_fields.h).
std::unique_ptr<TRecordWriter> MakeCsvWriter(TPlaneChoice planes, bool eventFields = false);
std::unique_ptr<TRecordWriter> MakeJsonLinesWriter(TPlaneChoice planes, bool eventFields = false);

std::unique_ptr<TRecordWriter> MakeRecordWriter(TOutputFormat format, TPlaneChoice planes);

// The inversion and plotting programs' formats (format_catalogue.cpp); source
// names the input and its columns for messages. Without carried fields (the
// NIED input) the defaults it puts in are told once by Begin.
std::unique_ptr<TRecordWriter> MakeCatalogueFormatWriter(TOutputFormat format, TPlaneChoice planes,
                                                         formats::TWriterSource source, bool carriesFields);
bool IsCatalogueFormat(TOutputFormat format);
// Any format, with the source that the catalogue formats use.
std::unique_ptr<TRecordWriter> MakeRecordWriter(TOutputFormat format, TPlaneChoice planes,
                                                const formats::TWriterSource& source, bool carriesFields,
                                                bool eventFields = false);

}  // namespace pelvaro::convert
