// The input of pelvaro-stress over the conversion engine's sources.
#include "stress_input.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "conversion/input_layouts.h"
#include "conversion/mechanism_sink.h"
#include "platform/errors.h"

namespace pelvaro::stress_program {

namespace {

double Coordinate(std::string_view text) {
    double v = std::numeric_limits<double>::quiet_NaN();
    while (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size()) return std::numeric_limits<double>::quiet_NaN();
    return v;
}

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// Whether the input has the carried field of kind.
bool Carries(const formats::TWriterSource& input, int kind) {
    return input.Carries[static_cast<std::size_t>(kind - formats::kFirstCarried)];
}

// The carried kind that --group-by names: an option name or a header's text,
// of the fields the input has.
int GroupKind(const std::string& name, const formats::TWriterSource& input) {
    for (int kind = formats::kFirstCarried; kind < formats::kColumnKinds; ++kind) {
        if (Carries(input, kind) && SameLetters(name, formats::ColumnKindName(kind))) return kind;
    }
    for (int kind = formats::kFirstCarried; kind < formats::kColumnKinds; ++kind) {
        if (Carries(input, kind) && SameLetters(name, input.Columns[static_cast<std::size_t>(kind)])) return kind;
    }
    return -1;
}

// The mechanisms as the inversion takes them, with what their groups need.
class TStressSink final : public conversion::TMechanismSink {
public:
    TStressSink(const TStressOptions& options, TStressInput& input) : options_(options), input_(input) {}

    void Begin(const conversion::TRecordSource& source) override {
        const formats::TWriterSource described = source.Describe();
        if (!options_.GroupBy.empty()) {
            groupKind_ = GroupKind(options_.GroupBy, described);
            if (groupKind_ < 0) {
                throw EPelvaroError(source.Name() + ": no column '" + options_.GroupBy +
                                    "' to group by (give it with --columns or a header)");
            }
        }
        if (options_.Cells && (!Carries(described, formats::kLon) || !Carries(described, formats::kLat))) {
            throw EPelvaroError(source.Name() + ": --cells needs the lon and lat columns (give them with --columns or a header)");
        }
    }

    void Take(const conversion::TMechanismPart& part) override {
        const std::size_t n = part.Size();
        if (part.Before == 0 && part.Total > 0) {
            // The whole input at once where its size is known: no copies
            // as the vectors grow.
            const auto total = static_cast<std::size_t>(part.Total);
            input_.Faults.reserve(total);
            input_.Angles.reserve(total);
            input_.Lines.reserve(total);
        }
        for (const conversion::TPlaneVectors& v : part.Vectors) input_.Faults.push_back({v.Normal, v.Slip});
        input_.Angles.insert(input_.Angles.end(), part.Angles.begin(), part.Angles.end());
        input_.Lines.insert(input_.Lines.end(), part.Lines.begin(), part.Lines.end());
        for (std::size_t i = 0; i < n; ++i) {
            if (groupKind_ >= 0) keys_.emplace_back(part.Carried(i, groupKind_));
            if (options_.Cells) {
                lon_.push_back(Coordinate(part.Carried(i, formats::kLon)));
                lat_.push_back(Coordinate(part.Carried(i, formats::kLat)));
            }
        }
    }

    void Finish() {
        if (groupKind_ >= 0) {
            input_.Groups = stress::GroupByText(keys_);
            input_.Grouped = true;
        } else if (options_.Cells) {
            input_.Groups = stress::GroupByCells(lon_, lat_, options_.CellLon, options_.CellLat);
            input_.Grouped = true;
        }
        if (input_.Grouped) {
            for (const std::uint32_t g : input_.Groups.Member) input_.Ungrouped += g == stress::kNoGroup ? 1 : 0;
        }
    }

private:
    const TStressOptions& options_;
    TStressInput& input_;
    int groupKind_ = -1;
    std::vector<std::string> keys_;
    std::vector<double> lon_, lat_;
};

}  // namespace

std::unique_ptr<conversion::TRecordSource> OpenStressInput(const TStressOptions& options, int inputDescriptor) {
    conversion::TInputRequest request;
    request.Path = options.Input;
    request.Descriptor = inputDescriptor;
    request.Columns = options.Columns;
    request.Header = options.Header;
    request.Author = options.Author;
    request.AllMechanisms = options.AllMechanisms;
    // The carried texts are read only where the groups are made of them.
    request.CarryTexts = !options.GroupBy.empty() || options.Cells;
    std::unique_ptr<conversion::TRecordSource> source =
        conversion::ChooseInputLayout(options.Layout, request).Make(request);
    if ((!options.GroupBy.empty() || options.Cells) && !source->CarriesFields()) {
        throw EPelvaroError(std::string(options.GroupBy.empty() ? "--cells" : "--group-by") +
                            " needs a table with columns (--columns, --header, or an input layout that has them)");
    }
    return source;
}

TStressInput ReadStressInput(conversion::TRecordSource& source, const TStressOptions& options) {
    TStressInput input;
    TStressSink sink(options, input);
    conversion::ReadMechanisms(source, sink, options.Settings.Threads);
    sink.Finish();
    return input;
}

}  // namespace pelvaro::stress_program
