// JSON Lines: one object per plane with the names and values of the CSV
// columns, numbers as JSON numbers (the shortest texts of the stored
// singles), LF line ends.
#include <cmath>
#include <cstring>

#include <string>

#include "event_fields.h"
#include "machine_number.h"
#include "record_writer.h"

namespace pelvaro::convert {

namespace {

// Writes a name or other fixed text; its length is known when compiling.
template <std::size_t N>
char* PutText(char* at, const char (&text)[N]) {
    std::memcpy(at, text, N - 1);
    return at + N - 1;
}

// A JSON number; JSON has none for infinities and NaN, so those are null.
// Input values take the route of input angles, computed ones the direct one.
char* PutJsonNumber(char* at, float value, bool input) {
    if (!std::isfinite(value)) return PutText(at, "null");
    return at + FormatRowNumber(value, input, at);
}

class TJsonLinesWriter final : public TRecordWriter {
public:
    TJsonLinesWriter(TPlaneChoice planes, bool eventFields) : TRecordWriter(planes), eventFields_(eventFields) {}
    void Record(const TRecordView& record, TTextBuffer& out) override {
        const TMechanism& m = *record.Mechanism;
        // A line is formed in room for its longest text, without a check per
        // field: the names and punctuation (under 240 characters), eleven
        // numbers and the record number.
        constexpr std::size_t kLineRoom = 256 + 13 * kMaxMachineNumber + 11;
        char number[16] = {};
        const std::size_t numberSize = FormatWholeNumber(record.Number, number);
        thread_local std::string events;
        if (eventFields_) FormJsonEventFields(record, events);
        ForEachPlane(record, [&](bool given, const TDat& d) {
            char* const start = out.Room(kLineRoom);
            char* at = PutText(start, "{\"record\":");
            std::memcpy(at, number, sizeof number);
            at += numberSize;
            at = given ? PutText(at, ",\"plane\":\"given\"") : PutText(at, ",\"plane\":\"auxiliary\"");
            // The given plane's angles and fault plane repeat from record to
            // record; the rest is computed.
            at = PutJsonNumber(PutText(at, ",\"strike\":"), d.Strike, given);
            char* const dip = PutText(at, ",\"dip\":");
            at = PutJsonNumber(dip, d.Dip, given);
            const auto dipSize = static_cast<std::size_t>(at - dip);
            at = PutJsonNumber(PutText(at, ",\"rake\":"), d.Rake, given);
            at = PutJsonNumber(PutText(at, ",\"faz\":"), d.Faz, given);
            at = PutText(at, ",\"fpl\":");
            // The plane's dip is its fault plunge: one text for both.
            at = SameBits(d.Fpl, d.Dip) ? RepeatText<kMaxMachineNumber>(at, dip, dipSize)
                                        : PutJsonNumber(at, d.Fpl, given);
            at = PutJsonNumber(PutText(at, ",\"saz\":"), d.Saz, false);
            at = PutJsonNumber(PutText(at, ",\"spl\":"), d.Spl, false);
            at = PutText(at, ",\"sense\":\"");
            if (d.Sense != 0) *at++ = d.Sense;
            *at++ = '"';
            at = PutJsonNumber(PutText(at, ",\"p_trend\":"), m.P.Trend, false);
            at = PutJsonNumber(PutText(at, ",\"p_plunge\":"), m.P.Plunge, false);
            at = PutJsonNumber(PutText(at, ",\"t_trend\":"), m.T.Trend, false);
            at = PutJsonNumber(PutText(at, ",\"t_plunge\":"), m.T.Plunge, false);
            at = PutJsonNumber(PutText(at, ",\"b_trend\":"), m.B.Trend, false);
            at = PutJsonNumber(PutText(at, ",\"b_plunge\":"), m.B.Plunge, false);
            at = PutText(at, ",\"regime\":\"");
            for (const char* c = RegimeText(m.Regime); *c != '\0'; ++c) *at++ = *c;
            at = PutText(at, "\"}\n");
            if (!eventFields_) {
                out.Commit(static_cast<std::size_t>(at - start));
                return;
            }
            // The event's members go before the closing brace.
            out.Commit(static_cast<std::size_t>(at - start) - 2);
            out.Append(events);
            out.Append("}\n");
        });
    }

protected:
    bool UsesAxes() const override { return true; }

private:
    bool eventFields_ = false;
};

}  // namespace

std::unique_ptr<TRecordWriter> MakeJsonLinesWriter(TPlaneChoice planes, bool eventFields) {
    return std::make_unique<TJsonLinesWriter>(planes, eventFields);
}

}  // namespace pelvaro::convert
