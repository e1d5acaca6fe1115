// The records of a source as mechanisms, part by part.
#include "conversion/mechanism_sink.h"

#include <algorithm>
#include <vector>

namespace pelvaro::conversion {

namespace {

// Records per part handed to the sink: about a MB of angles and vectors.
constexpr std::int32_t kPartRecords = 16384;

// The parts are formed on the reading thread: the vectors cost a small
// share of reading the records, and threads started for each part cost
// more than they gain (measured at a million records on two threads).
class TPartForming {
public:
    explicit TPartForming(std::int32_t total) : total_(total) {}

    // Records first..last (1-based) of the run to the sink.
    void Give(const TSourceRun& run, std::int32_t first, std::int32_t last, TMechanismSink& sink) {
        const auto n = static_cast<std::size_t>(last - first + 1);
        angles_.resize(n);
        vectors_.resize(n);
        lines_.assign(n, 0);
        const TDatArray& data = run.Given->Data;
        for (std::size_t i = 0; i < n; ++i) {
            const TDat& d = data[static_cast<std::size_t>(first) + i];
            angles_[i] = {d.Strike, d.Dip, d.Rake};
            NormalAndSlipVectors(d.Strike, d.Dip, d.Rake, vectors_[i].Normal.data(), vectors_[i].Slip.data());
        }
        TMechanismPart part;
        part.Before = run.Before + first - 1;
        part.Total = total_;
        part.Angles = angles_;
        part.Vectors = vectors_;
        if (run.Catalogue != nullptr) {
            part.Catalogue = run.Catalogue;
            part.FirstEntry = static_cast<std::size_t>(first - 1);
            for (std::size_t i = 0; i < n; ++i) lines_[i] = run.Catalogue->Entries[part.FirstEntry + i].Line;
        }
        part.Lines = lines_;
        sink.Take(part);
    }

private:
    std::int32_t total_;
    std::vector<TPlaneAngles> angles_;
    std::vector<TPlaneVectors> vectors_;
    std::vector<long long> lines_;
};

}  // namespace

void ReadMechanisms(TRecordSource& source, TMechanismSink& sink, int threads) {
    if (source.Loaded()) source.Load(TSourceNeeds{false, threads});
    TPartForming forming(source.Loaded() ? source.DataSet()->DataCount : 0);
    TSourceRun run;
    bool begun = false;
    for (;;) {
        const bool more = source.NextRun(run);
        if (!begun) {
            begun = true;
            sink.Begin(source);
        }
        if (!more) break;
        const std::int32_t count = run.Given->DataCount;
        for (std::int32_t first = 1; first <= count; first += kPartRecords) {
            forming.Give(run, first, std::min(count, first + kPartRecords - 1), sink);
        }
    }
}

}  // namespace pelvaro::conversion
