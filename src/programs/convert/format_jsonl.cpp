// JSON Lines: one object per plane with the names and values of the CSV
// columns, numbers as JSON numbers (the shortest texts of the stored
// singles), LF line ends.
#include <cmath>

#include "machine_number.h"
#include "record_writer.h"

namespace pelvaro::convert {

namespace {

// A JSON number; JSON has none for infinities and NaN, so those are null.
void PutJsonNumber(TTextBuffer& out, float value) {
    if (std::isfinite(value)) {
        PutMachineNumber(out, value);
    } else {
        out.Append("null");
    }
}

class TJsonLinesWriter final : public TRecordWriter {
public:
    using TRecordWriter::TRecordWriter;
    void Record(const TRecordView& record, TTextBuffer& out) override {
        const TMechanism& m = *record.Mechanism;
        ForEachPlane(record, [&](bool given, const TDat& d) {
            out.Append("{\"record\":");
            PutWholeNumber(out, record.Number);
            out.Append(given ? ",\"plane\":\"given\"" : ",\"plane\":\"auxiliary\"");
            const std::pair<const char*, float> planeValues[] = {
                {",\"strike\":", d.Strike}, {",\"dip\":", d.Dip}, {",\"rake\":", d.Rake}, {",\"faz\":", d.Faz},
                {",\"fpl\":", d.Fpl},       {",\"saz\":", d.Saz}, {",\"spl\":", d.Spl}};
            for (const auto& [name, value] : planeValues) {
                out.Append(name);
                PutJsonNumber(out, value);
            }
            out.Append(",\"sense\":\"");
            out.Append(d.SenseText());
            out.Put('"');
            const std::pair<const char*, float> axisValues[] = {
                {",\"p_trend\":", m.P.Trend}, {",\"p_plunge\":", m.P.Plunge}, {",\"t_trend\":", m.T.Trend},
                {",\"t_plunge\":", m.T.Plunge}, {",\"b_trend\":", m.B.Trend}, {",\"b_plunge\":", m.B.Plunge}};
            for (const auto& [name, value] : axisValues) {
                out.Append(name);
                PutJsonNumber(out, value);
            }
            out.Append(",\"regime\":\"");
            out.Append(RegimeText(m.Regime));
            out.Append("\"}\n");
        });
    }

protected:
    bool UsesAxes() const override { return true; }
};

}  // namespace

std::unique_ptr<TRecordWriter> MakeJsonLinesWriter(TPlaneChoice planes) {
    return std::make_unique<TJsonLinesWriter>(planes);
}

}  // namespace pelvaro::convert
