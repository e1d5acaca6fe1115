// KFL lines of the chosen planes, as the output file writer forms them.
#include "files/output_writer.h"
#include "record_writer.h"

namespace pelvaro::convert {

namespace {

class TKflWriter final : public TRecordWriter {
public:
    using TRecordWriter::TRecordWriter;
    void Record(const TRecordView& record, TTextBuffer& out) override {
        ForEachPlane(record, [&out](bool, const TDat& plane) {
            out.Commit(FormatRecordLine(plane, out.Room(kMaxRecordLine)));
        });
    }
};

}  // namespace

std::unique_ptr<TRecordWriter> MakeKflWriter(TPlaneChoice planes) { return std::make_unique<TKflWriter>(planes); }

}  // namespace pelvaro::convert
