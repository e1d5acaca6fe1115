// CSV: a header row, then one row per plane with the input angles, the KFL
// values, the axes of the mechanism and its regime. Numbers are the shortest
// texts of the stored singles; LF line ends.
#include "machine_number.h"
#include "record_writer.h"

namespace pelvaro::convert {

namespace {

class TCsvWriter final : public TRecordWriter {
public:
    using TRecordWriter::TRecordWriter;
    void Begin(std::int32_t, TTextBuffer& out) override {
        out.Append("record,plane,strike,dip,rake,faz,fpl,saz,spl,sense,"
                   "p_trend,p_plunge,t_trend,t_plunge,b_trend,b_plunge,regime\n");
    }
    void Record(const TRecordView& record, TTextBuffer& out) override {
        // The axes and the regime belong to the mechanism: one text for both
        // planes.
        const TMechanism& m = *record.Mechanism;
        constexpr std::size_t kAxesRoom = 128;
        static_assert(kAxesRoom >= 6 * (1 + kMaxMachineNumber) + kMaxMachineNumber + 4);
        char axes[kAxesRoom] = {};
        std::size_t axesSize = 0;
        for (float value : {m.P.Trend, m.P.Plunge, m.T.Trend, m.T.Plunge, m.B.Trend, m.B.Plunge}) {
            axes[axesSize++] = ',';
            axesSize += FormatMachineNumber(value, axes + axesSize);
        }
        axes[axesSize++] = ',';
        for (const char* c = RegimeText(m.Regime); *c != '\0'; ++c) axes[axesSize++] = *c;
        axes[axesSize++] = '\n';
        ForEachPlane(record, [&](bool given, const TDat& d) {
            static constexpr char kGiven[16] = ",given", kAuxiliary[16] = ",auxiliary";
            PutWholeNumber(out, record.Number);
            if (given) {
                out.AppendPadded<16>(kGiven, 6);
            } else {
                out.AppendPadded<16>(kAuxiliary, 10);
            }
            for (float value : {d.Strike, d.Dip, d.Rake, d.Faz, d.Fpl, d.Saz, d.Spl}) {
                out.Put(',');
                PutMachineNumber(out, value);
            }
            out.Put(',');
            if (d.Sense != 0) out.Put(d.Sense);
            out.AppendPadded<kAxesRoom>(axes, axesSize);
        });
    }

protected:
    bool UsesAxes() const override { return true; }
};

}  // namespace

std::unique_ptr<TRecordWriter> MakeCsvWriter(TPlaneChoice planes) { return std::make_unique<TCsvWriter>(planes); }

}  // namespace pelvaro::convert
