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
    void Begin(std::int32_t, TTextBuffer& out) const override {
        out.Append("record,plane,strike,dip,rake,faz,fpl,saz,spl,sense,"
                   "p_trend,p_plunge,t_trend,t_plunge,b_trend,b_plunge,regime\n");
    }
    void Record(const TRecordView& record, TTextBuffer& out) const override {
        const TMechanism& m = *record.Mechanism;
        ForEachPlane(record, [&](bool given, const TDat& d) {
            PutWholeNumber(out, record.Number);
            out.Append(given ? ",given" : ",auxiliary");
            for (float value : {d.Strike, d.Dip, d.Rake, d.Faz, d.Fpl, d.Saz, d.Spl}) {
                out.Put(',');
                PutMachineNumber(out, value);
            }
            out.Put(',');
            out.Append(d.SenseText());
            for (float value : {m.P.Trend, m.P.Plunge, m.T.Trend, m.T.Plunge, m.B.Trend, m.B.Plunge}) {
                out.Put(',');
                PutMachineNumber(out, value);
            }
            out.Put(',');
            out.Append(RegimeText(m.Regime));
            out.Put('\n');
        });
    }

protected:
    bool UsesAxes() const override { return true; }
};

}  // namespace

std::unique_ptr<TRecordWriter> MakeCsvWriter(TPlaneChoice planes) { return std::make_unique<TCsvWriter>(planes); }

}  // namespace pelvaro::convert
