// The inversion and plotting programs' formats (stressinverse, satsi, slick,
// meca-a, meca-c) as writers of records, over the writers of the formats unit.
#include <string>

#include "formats/format_writers.h"
#include "record_writer.h"

namespace pelvaro::convert {

namespace {

formats::TPlaneChoice FormatPlanes(TPlaneChoice planes) {
    switch (planes) {
    case TPlaneChoice::Given: return formats::TPlaneChoice::Given;
    case TPlaneChoice::Auxiliary: return formats::TPlaneChoice::Auxiliary;
    case TPlaneChoice::Both: return formats::TPlaneChoice::Both;
    }
    return formats::TPlaneChoice::Given;
}

formats::TOutputFormat FormatOf(TOutputFormat format) {
    switch (format) {
    case TOutputFormat::Satsi: return formats::TOutputFormat::Satsi;
    case TOutputFormat::Slick: return formats::TOutputFormat::Slick;
    case TOutputFormat::MecaA: return formats::TOutputFormat::MecaA;
    case TOutputFormat::MecaC: return formats::TOutputFormat::MecaC;
    default: return formats::TOutputFormat::StressInverse;
    }
}

class TCatalogueFormatWriter final : public TRecordWriter {
public:
    TCatalogueFormatWriter(TOutputFormat format, TPlaneChoice planes, formats::TWriterSource source, bool carriesFields)
        : TRecordWriter(planes),
          secondPlace_(format == TOutputFormat::MecaC),
          carriesFields_(carriesFields),
          writer_(formats::MakeFormatWriter(FormatOf(format), FormatPlanes(planes), std::move(source))) {}

    void Begin(std::int32_t, TTextBuffer& out) override {
        // Records without carried fields all get the same defaults: told
        // once, for the first.
        if (!carriesFields_) writer_->Check(formats::TRecordPlanes{nullptr, nullptr, nullptr, 1});
        std::string text;
        writer_->Begin(text);
        if (!text.empty()) out.Append(text);
    }
    void Check(const TRecordView& record) const override { writer_->Check(Planes(record)); }
    void Record(const TRecordView& record, TTextBuffer& out) override {
        thread_local std::string text;
        text.clear();
        writer_->Write(Planes(record), text);
        out.Append(text);
    }

protected:
    // meca-c has a place for the other plane whatever the plane choice.
    bool UsesAxes() const override { return secondPlace_; }

private:
    static formats::TRecordPlanes Planes(const TRecordView& r) {
        return {r.Given, r.Auxiliary, r.Carried, r.Line > 0 ? r.Line : r.Number};
    }
    bool secondPlace_;
    bool carriesFields_;
    std::unique_ptr<formats::TFormatWriter> writer_;
};

}  // namespace

std::unique_ptr<TRecordWriter> MakeCatalogueFormatWriter(TOutputFormat format, TPlaneChoice planes,
                                                         formats::TWriterSource source, bool carriesFields) {
    return std::make_unique<TCatalogueFormatWriter>(format, planes, std::move(source), carriesFields);
}

}  // namespace pelvaro::convert
