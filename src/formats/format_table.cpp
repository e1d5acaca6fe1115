// The table of the desktop window: a header row, then one row per plane with
// the record number and the grid texts of the eight values, tab-separated,
// LF line ends.
#include "faultdata/number_text.h"
#include "formats/machine_number.h"
#include "formats/output_formats.h"

namespace pelvaro::formats {

using conversion::TRecordView;
using conversion::TRecordWriter;
using conversion::TTextBuffer;

namespace {

class TTableWriter final : public TRecordWriter {
public:
    using TRecordWriter::TRecordWriter;
    void Begin(TTextBuffer& out) override {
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

conversion::TOutputFormat TableFormat() {
    conversion::TOutputFormat format;
    format.Name = "table";
    format.Help = "table: the table of the desktop window, a header row, then one row per plane (record number and the eight values), tab-separated";
    format.Make = [](const conversion::TWriterRequest& request) -> std::unique_ptr<TRecordWriter> {
        return std::make_unique<TTableWriter>(request.Planes);
    };
    return format;
}

}  // namespace pelvaro::formats
