// A format of the tests only, added as this one file and its table row: the
// record number and the sense of each chosen plane, and the regime, which
// needs the axes.
#include "conversion/output_formats.h"
#include "mechanism/mechanism.h"

namespace pelvaro::conversion {
namespace {

class TSenseWriter final : public TRecordWriter {
public:
    using TRecordWriter::TRecordWriter;
    void Begin(TTextBuffer& out) override { out.Append("senses\n"); }
    void Record(const TRecordView& record, TTextBuffer& out) override {
        ForEachPlane(record, [&](bool, const TDat& d) {
            out.Append(std::to_string(record.Number) + " " + std::string(d.SenseText()) + " " +
                       RegimeText(record.Mechanism->Regime) + "\n");
        });
    }
};

const bool registered = [] {
    TOutputFormat format;
    format.Name = "test-senses";
    format.Help = "test-senses: the record number, the sense and the regime of each plane";
    format.Needs.Axes = true;
    format.Make = [](const TWriterRequest& request) -> std::unique_ptr<TRecordWriter> {
        return std::make_unique<TSenseWriter>(request.Planes);
    };
    RegisterOutputFormat(format);
    return true;
}();

}  // namespace
}  // namespace pelvaro::conversion
