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
        char axes[6 * (kMaxMachineNumber + 1) + 8];
        std::size_t axesSize = 0;
        for (float value : {m.P.Trend, m.P.Plunge, m.T.Trend, m.T.Plunge, m.B.Trend, m.B.Plunge}) {
            axes[axesSize++] = ',';
            axesSize += FormatMachineNumber(value, axes + axesSize);
        }
        axes[axesSize++] = ',';
        for (const char* c = RegimeText(m.Regime); *c != '\0'; ++c) axes[axesSize++] = *c;
        axes[axesSize++] = '\n';
        ForEachPlane(record, [&](bool given, const TDat& d) {
            PutWholeNumber(out, record.Number);
            out.Append(given ? std::string_view(",given") : std::string_view(",auxiliary"));
            for (float value : {d.Strike, d.Dip, d.Rake, d.Faz, d.Fpl, d.Saz, d.Spl}) {
                out.Put(',');
                PutMachineNumber(out, value);
            }
            out.Put(',');
            out.Append(d.SenseText());
            out.Append(std::string_view(axes, axesSize));
        });
    }

protected:
    bool UsesAxes() const override { return true; }
};

}  // namespace

std::unique_ptr<TRecordWriter> MakeCsvWriter(TPlaneChoice planes) { return std::make_unique<TCsvWriter>(planes); }

}  // namespace pelvaro::convert
