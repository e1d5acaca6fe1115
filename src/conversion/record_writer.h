// The one interface of the output formats: a writer turns the records, one
// after the other, into text. A record carries the given plane after the
// passes and, where the format needs them, its auxiliary plane after the same
// passes, its axes and regime, and a catalogue's carried texts. The engine
// (engine.h) forms the texts of runs of records on several threads at once:
// Record keeps no state from record to record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "conversion/plane_choice.h"
#include "conversion/text_buffer.h"
#include "faultdata/fault_data.h"
#include "formats/format_writers.h"
#include "mechanism/mechanism.h"

namespace pelvaro::conversion {

// One record as a writer sees it.
struct TRecordView {
    std::int32_t Number = 0;  // 1-based, in input order
    const TDat* Given = nullptr;
    // After the passes where the plane choice needs it; where the format
    // needs only the other plane's angles, those alone.
    const TDat* Auxiliary = nullptr;
    const TMechanism* Mechanism = nullptr;  // where the format needs the axes
    // A catalogue's carried texts and the line the record began on (null
    // and 0 for the NIED input).
    const formats::TCarriedTexts* Carried = nullptr;
    long long Line = 0;
};

// What a format needs of each record beyond its given plane; the auxiliary
// plane after the passes follows from the plane choice.
struct TWriterNeeds {
    bool Axes = false;         // the P, T and B axes and the regime
    bool SecondPlane = false;  // the other plane's angles whatever the plane choice
    bool Carried = false;      // a catalogue's carried texts
    // Bytes per write to standard output, a device or a pipe (0: as formed).
    std::size_t DirectBlock = 0;
};

// The options of the formats that have some.
struct TFormatOptions {
    double Cell = 1;  // satsi's grid cells in degrees
};

// What a writer is made for.
struct TWriterRequest {
    TPlaneChoice Planes = TPlaneChoice::Given;
    TFormatOptions Options;
    formats::TWriterSource Source;  // the input's name and column names, for messages
    bool CarriesFields = false;     // a catalogue (else the defaults are told once by Begin)
};

class TRecordWriter {
public:
    explicit TRecordWriter(TPlaneChoice planes) : planes_(planes) {}
    virtual ~TRecordWriter() = default;

    TPlaneChoice Planes() const { return planes_; }

    // Text before the first record (a header).
    virtual void Begin(TTextBuffer& out) { (void)out; }
    // Checks a record's carried fields before any text of it is written (a
    // catalogue format's numbers and warnings), on one thread in record
    // order; may fail. Called only for sources that carry fields.
    virtual void Check(const TRecordView& record) { (void)record; }
    // The text of one record: its lines for the chosen planes, given first.
    // Called on several threads at once, each with its own buffer.
    virtual void Record(const TRecordView& record, TTextBuffer& out) = 0;

protected:
    // Calls line(isGiven, plane) for each chosen plane of the record, in order.
    template <class TLine>
    void ForEachPlane(const TRecordView& record, TLine&& line) const {
        if (planes_ != TPlaneChoice::Auxiliary) line(true, *record.Given);
        if (planes_ != TPlaneChoice::Given) line(false, *record.Auxiliary);
    }

private:
    TPlaneChoice planes_;
};

}  // namespace pelvaro::conversion
