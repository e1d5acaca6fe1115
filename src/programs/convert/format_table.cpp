// The table of the desktop window: a header row, then one row per plane with
// the record number and the grid texts of the eight values, tab-separated,
// LF line ends.
#include "faultdata/number_text.h"
#include "machine_number.h"
#include "record_writer.h"

namespace pelvaro::convert {

namespace {

class TTableWriter final : public TRecordWriter {
public:
    using TRecordWriter::TRecordWriter;
    void Begin(std::int32_t, TTextBuffer& out) override {
        out.Append("\tStrike\tDip\tRake\tFaz\tFpl\tSaz\tSpl\tSense\n");
    }
    void Record(const TRecordView& record, TTextBuffer& out) override {
        ForEachPlane(record, [&](bool, const TDat& d) {
            PutWholeNumber(out, record.Number);
            for (float value : {d.Strike, d.Dip, d.Rake, d.Faz, d.Fpl, d.Saz, d.Spl}) {
                out.Put('\t');
                out.Commit(FormatGridNumber(value, out.Room(kMaxNumberText)));
            }
            out.Put('\t');
            out.Append(d.SenseText());
            out.Put('\n');
        });
    }
};

}  // namespace

std::unique_ptr<TRecordWriter> MakeTableWriter(TPlaneChoice planes) { return std::make_unique<TTableWriter>(planes); }

}  // namespace pelvaro::convert
