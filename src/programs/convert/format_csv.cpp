// CSV: a header row, then one row per plane with the input angles, the KFL
// values, the axes of the mechanism and its regime. Numbers are the shortest
// texts of the stored singles; LF line ends.
#include <cstring>

#include <string>

#include "event_fields.h"
#include "machine_number.h"
#include "record_writer.h"

namespace pelvaro::convert {

namespace {

// A comma and a number, by the route of input or computed values.
char* PutField(char* at, float value, bool input) {
    *at++ = ',';
    return at + FormatRowNumber(value, input, at);
}

class TCsvWriter final : public TRecordWriter {
public:
    TCsvWriter(TPlaneChoice planes, bool eventFields) : TRecordWriter(planes), eventFields_(eventFields) {}
    void Begin(std::int32_t, TTextBuffer& out) override {
        out.Append("record,plane,strike,dip,rake,faz,fpl,saz,spl,sense,"
                   "p_trend,p_plunge,t_trend,t_plunge,b_trend,b_plunge,regime");
        if (eventFields_) out.Append(kCsvEventHeader);
        out.Put('\n');
    }
    void Record(const TRecordView& record, TTextBuffer& out) override {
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
        thread_local std::string events;
        if (eventFields_) FormCsvEventFields(record, events);
        ForEachPlane(record, [&](bool given, const TDat& d) {
            static constexpr char kGiven[16] = ",given", kAuxiliary[16] = ",auxiliary";
            char* const start = out.Room(kRowRoom);
            std::memcpy(start, number, sizeof number);
            char* at = start + numberSize;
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
            if (!eventFields_) {
                out.Commit(static_cast<std::size_t>(at - start));
                return;
            }
            // The event's fields go before the line end.
            out.Commit(static_cast<std::size_t>(at - start) - 1);
            out.Append(events);
            out.Put('\n');
        });
    }

protected:
    bool UsesAxes() const override { return true; }

private:
    bool eventFields_ = false;
};

}  // namespace

std::unique_ptr<TRecordWriter> MakeCsvWriter(TPlaneChoice planes, bool eventFields) {
    return std::make_unique<TCsvWriter>(planes, eventFields);
}

}  // namespace pelvaro::convert
