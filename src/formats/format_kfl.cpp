// KFL lines of the chosen planes, as the output file writer forms them.
#include "files/output_writer.h"
#include "formats/output_formats.h"

namespace pelvaro::formats {

using conversion::TRecordView;
using conversion::TRecordWriter;
using conversion::TTextBuffer;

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

conversion::TOutputFormat KflFormat() {
    conversion::TOutputFormat format;
    format.Name = "kfl";
    format.Help = "kfl (the default): KFL lines";
    format.Needs.DirectBlock = 128;  // the desktop's blocks
    format.Make = [](const conversion::TWriterRequest& request) -> std::unique_ptr<TRecordWriter> {
        return std::make_unique<TKflWriter>(request.Planes);
    };
    return format;
}

}  // namespace pelvaro::formats
