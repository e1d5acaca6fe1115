// CSV: a header row, then one row per plane with the input angles, the KFL
// values, the axes of the mechanism and its regime. Numbers are the shortest
// texts of the stored singles; LF line ends.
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

// A comma and a number, by the route of input or computed values.
char* PutField(char* at, float value, bool input) {
    *at++ = ',';
    return at + FormatRowNumber(value, input, at);
}

class TCsvWriter final : public TRecordWriter {
public:
    TCsvWriter(TPlaneChoice planes, const TCarriedKinds& carries)
        : TRecordWriter(planes), kinds_(CarriedKindList(carries, kindCount_)) {}
    void Begin(TTextBuffer& out) override {
        out.Append("record");
        for (int k = 0; k < kindCount_; ++k) {
            out.Put(',');
            out.Append(ColumnKindName(kinds_[static_cast<std::size_t>(k)]));
        }
        out.Append(",plane,strike,dip,rake,faz,fpl,saz,spl,sense,"
                   "p_trend,p_plunge,t_trend,t_plunge,b_trend,b_plunge,regime\n");
    }
    void Record(const TRecordView& record, TTextBuffer& out) override {
        // The carried fields, the same in each row of the record.
        thread_local std::string carried;
        carried.clear();
        for (int k = 0; k < kindCount_; ++k) {
            carried += ',';
            if (record.Carried != nullptr) AppendCsvField(carried, record.Carried->Get(kinds_[static_cast<std::size_t>(k)]));
        }
        // The axes and the regime belong to the mechanism: one text for both
        // planes, copied whole into each row.
        const TMechanism& m = *record.Mechanism;
        constexpr std::size_t kAxesRoom = 128;
        static_assert(kAxesRoom >= 6 * (1 + kMaxMachineNumber) + kMaxMachineNumber + 4);
        char axes[kAxesRoom] = {};
        char* a = axes;
        for (float value : {m.P.Trend, m.P.Plunge, m.T.Trend, m.T.Plunge, m.B.Trend, m.B.Plunge}) {
            a = PutField(a, value, false);
        }
        *a++ = ',';
        for (const char* c = RegimeText(m.Regime); *c != '\0'; ++c) *a++ = *c;
        *a++ = '\n';
        const auto axesSize = static_cast<std::size_t>(a - axes);
        // A row is formed in room for its longest text, without a check per
        // field: the number, the plane, seven numbers, the sense, the axes.
        constexpr std::size_t kRowRoom = 11 + 16 + 7 * (1 + kMaxMachineNumber) + 2 + kAxesRoom;
        char number[16] = {};
        const std::size_t numberSize = FormatWholeNumber(record.Number, number);
        ForEachPlane(record, [&](bool given, const TDat& d) {
            static constexpr char kGiven[16] = ",given", kAuxiliary[16] = ",auxiliary";
            char* const start = out.Room(kRowRoom + carried.size());
            std::memcpy(start, number, sizeof number);
            char* at = start + numberSize;
            if (!carried.empty()) {
                std::memcpy(at, carried.data(), carried.size());
                at += carried.size();
            }
            std::memcpy(at, given ? kGiven : kAuxiliary, 16);
            at += given ? 6 : 10;
            // The given plane's angles and fault plane repeat from record to
            // record; the rest is computed. The plane's dip is its fault
            // plunge: one text for both.
            at = PutField(at, d.Strike, given);
            const char* const dip = at;
            at = PutField(at, d.Dip, given);
            const auto dipSize = static_cast<std::size_t>(at - dip);
            at = PutField(at, d.Rake, given);
            at = PutField(at, d.Faz, given);
            at = SameBits(d.Fpl, d.Dip) ? RepeatText<1 + kMaxMachineNumber>(at, dip, dipSize)
                                        : PutField(at, d.Fpl, given);
            at = PutField(at, d.Saz, false);
            at = PutField(at, d.Spl, false);
            *at++ = ',';
            if (d.Sense != 0) *at++ = d.Sense;
            std::memcpy(at, axes, kAxesRoom);
            at += axesSize;
            out.Commit(static_cast<std::size_t>(at - start));
        });
    }

private:
    int kindCount_ = 0;
    std::array<int, kCarriedKinds> kinds_;
};

}  // namespace

conversion::TOutputFormat CsvFormat() {
    conversion::TOutputFormat format;
    format.Name = "csv";
    format.Help = "csv: a header row, then one row per plane with the input angles, the KFL values, the P, T and B axes (trend and plunge) and the stress regime";
    format.Needs.Axes = true;
    format.Needs.Carried = true;
    format.Make = [](const conversion::TWriterRequest& request) -> std::unique_ptr<TRecordWriter> {
        return std::make_unique<TCsvWriter>(request.Planes, request.Source.Carries);
    };
    return format;
}

}  // namespace pelvaro::formats
