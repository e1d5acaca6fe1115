// The inversion and plotting programs' formats (stressinverse, satsi, slick,
// meca-a, meca-c) as rows of the table, over their writers in
// format_writers.cpp.
#include <string>

#include "formats/catalogue_reader.h"
#include "formats/format_writers.h"
#include "formats/output_formats.h"

namespace pelvaro::formats {

namespace {

using conversion::TRecordView;
using conversion::TTextBuffer;

class TCatalogueFormatWriter final : public conversion::TRecordWriter {
public:
    TCatalogueFormatWriter(TOutputFormat format, const conversion::TWriterRequest& request)
        : TRecordWriter(request.Planes),
          carriesFields_(request.CarriesFields),
          writer_(MakeFormatWriter(format, request.Planes, request.Source)) {}

    void Begin(TTextBuffer& out) override {
        // Records without carried fields all get the same defaults: told
        // once, for the first.
        if (!carriesFields_) writer_->Check(TRecordPlanes{nullptr, nullptr, nullptr, 1});
        std::string text;
        writer_->Begin(text);
        if (!text.empty()) out.Append(text);
    }
    void Check(const TRecordView& record) override { writer_->Check(Planes(record)); }
    void Record(const TRecordView& record, TTextBuffer& out) override {
        thread_local std::string text;
        text.clear();
        writer_->Write(Planes(record), text);
        out.Append(text);
    }

private:
    static TRecordPlanes Planes(const TRecordView& r) {
        return {r.Given, r.Auxiliary, r.Carried, r.Line > 0 ? r.Line : r.Number};
    }
    bool carriesFields_;
    std::unique_ptr<TFormatWriter> writer_;
};

template <TOutputFormat Format>
std::unique_ptr<conversion::TRecordWriter> Make(const conversion::TWriterRequest& request) {
    return std::make_unique<TCatalogueFormatWriter>(Format, request);
}

template <TOutputFormat Format>
conversion::TOutputFormat Row(const char* help) {
    conversion::TOutputFormat format;
    format.Name = OutputFormatName(Format);
    format.Help = help;
    // meca-c has a place for the other plane whatever the plane choice.
    format.Needs.SecondPlane = Format == TOutputFormat::MecaC;
    format.Needs.Carried = Format == TOutputFormat::Satsi || Format == TOutputFormat::MecaA || Format == TOutputFormat::MecaC;
    format.Make = Make<Format>;
    return format;
}

}  // namespace

conversion::TOutputFormat StressInverseFormat() {
    conversion::TOutputFormat format = Row<TOutputFormat::StressInverse>("stressinverse: strike dip rake (STRESSINVERSE)");
    // STRESSINVERSE takes one plane per mechanism and forms the other one
    // itself (conjugate_solutions.m): both planes would enter every
    // mechanism twice and narrow its confidence limits.
    format.RefusesBothPlanes =
        "--format stressinverse takes one plane per mechanism (STRESSINVERSE forms the other nodal plane "
        "itself; both planes would count every mechanism twice): use --plane given or auxiliary";
    return format;
}
namespace {

// satsi numbers its cells from the smallest lon and lat: a first look at
// every record finds them.
class TCellLook final : public conversion::TSurvey {
public:
    explicit TCellLook(double size) : survey_(size) {}
    void Add(const conversion::TSourceRun& run) override {
        if (run.Catalogue == nullptr) return;
        for (const TCatalogueEntry& e : run.Catalogue->Entries)
            survey_.Add(run.Catalogue->Carried(e, kLon), run.Catalogue->Carried(e, kLat));
    }
    void Finish(TWriterSource& source) override { source.Grid = survey_.Grid(); }

private:
    TCellSurvey survey_;
};

}  // namespace

conversion::TOutputFormat SatsiFormat() {
    conversion::TOutputFormat format = Row<TOutputFormat::Satsi>(
        "satsi: X Y dipdir dip rake, X and Y the grid cells of lon and lat counted from their smallest values (SATSI)");
    format.MakeSurvey = [](const conversion::TWriterRequest& request) -> std::unique_ptr<conversion::TSurvey> {
        return std::make_unique<TCellLook>(request.Options.Cell);
    };
    return format;
}
conversion::TOutputFormat SlickFormat() {
    return Row<TOutputFormat::Slick>("slick: dipdir dip rake after a comment line (slick)");
}
conversion::TOutputFormat MecaAFormat() {
    return Row<TOutputFormat::MecaA>("meca-a: the GMT meca -Sa table, with the carried fields");
}
conversion::TOutputFormat MecaCFormat() {
    return Row<TOutputFormat::MecaC>("meca-c: the GMT meca -Sc table, with the carried fields");
}

}  // namespace pelvaro::formats
