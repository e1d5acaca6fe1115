// JSON Lines: one object per plane with the names and values of the CSV
// columns, numbers as JSON numbers (the shortest texts of the stored
// singles), LF line ends.
#include <cmath>
#include <cstring>

#include <string>

#include "formats/carried_columns.h"
#include "formats/machine_number.h"
#include "formats/output_formats.h"

namespace pelvaro::formats {

using conversion::TPlaneChoice;
using conversion::TRecordView;
using conversion::TRecordWriter;
using conversion::TTextBuffer;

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
    TJsonLinesWriter(TPlaneChoice planes, const TCarriedKinds& carries)
        : TRecordWriter(planes), kinds_(CarriedKindList(carries, kindCount_)) {}
    void Record(const TRecordView& record, TTextBuffer& out) override {
        const TMechanism& m = *record.Mechanism;
        // The carried fields as strings (their original texts), the same in
        // each line of the record; null where a record has none.
        thread_local std::string carried;
        carried.clear();
        for (int k = 0; k < kindCount_; ++k) {
            const int kind = kinds_[static_cast<std::size_t>(k)];
            carried += ",\"";
            carried += ColumnKindName(kind);
            carried += "\":";
            const std::string_view text = record.Carried != nullptr ? record.Carried->Get(kind) : std::string_view{};
            if (text.empty()) {
                carried += "null";
            } else {
                AppendJsonString(carried, text);
            }
        }
        // A line is formed in room for its longest text, without a check per
        // field: the names and punctuation (under 240 characters), eleven
        // numbers and the record number.
        constexpr std::size_t kLineRoom = 256 + 13 * kMaxMachineNumber + 11;
        char number[16] = {};
        const std::size_t numberSize = FormatWholeNumber(record.Number, number);
        ForEachPlane(record, [&](bool given, const TDat& d) {
            char* const start = out.Room(kLineRoom + carried.size());
            char* at = PutText(start, "{\"record\":");
            std::memcpy(at, number, sizeof number);
            at += numberSize;
            if (!carried.empty()) {
                std::memcpy(at, carried.data(), carried.size());
                at += carried.size();
            }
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
            out.Commit(static_cast<std::size_t>(at - start));
        });
    }

private:
    int kindCount_ = 0;
    std::array<int, kCarriedKinds> kinds_;
};

}  // namespace

conversion::TOutputFormat JsonLinesFormat() {
    conversion::TOutputFormat format;
    format.Name = "jsonl";
    format.Help = "jsonl: the same as one JSON object per line";
    format.Needs.Axes = true;
    format.Needs.Carried = true;
    format.Make = [](const conversion::TWriterRequest& request) -> std::unique_ptr<TRecordWriter> {
        return std::make_unique<TJsonLinesWriter>(request.Planes, request.Source.Carries);
    };
    return format;
}

}  // namespace pelvaro::formats
