// Pictures of data sets.
#include "plot/data_set_plot.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "mechanism/auxiliary_data.h"
#include "mechanism/mechanism.h"
#include "platform/extended.h"
#include "platform/messages.h"

namespace pelvaro::plot {

namespace {

// Accepts no texts and drops every cell, so DeriveMechanisms is handed a grid that only lets it
// fill the run's auxiliary planes.
class TNoTexts final : public TGridCells {
public:
    void SetCell(int, int, std::string_view) override {}
    bool WantsTexts() const override { return false; }
};

TPlotPlane PlaneOf(const TDat& d) { return {d.Faz, d.Fpl, d.Saz, d.Spl, d.Sense}; }
TPlotAxis AxisOf(const TAxis& a) { return {a.Trend, a.Plunge}; }

// Records per run of auxiliary planes: bounded memory for any data set.
constexpr std::int32_t kRun = 65536;

}  // namespace

// With no '/' the whole path is kept; a path ending in '/' gives an empty name.
std::string PictureFileName(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

TPlotRecord PlotRecordOf(const TDat& d) {
    TPlotRecord r;
    r.Given = PlaneOf(d);
    return r;
}

TStereonet StereonetOfDataSet(const TDataSet& set, const TStereonetOptions& options, const std::function<bool()>& stop) {
    TStereonet net(options, set.DataCount);
    // A missing stop function counts as never stopping.
    const auto stopped = [&] { return stop && stop(); };
    // The Pt kind always computes axes, whatever Planes says; the plane kinds compute auxiliary
    // planes only for Auxiliary or Both.
    const bool axes = options.Kind == TPlotKind::Pt;
    const bool auxiliary = !axes && options.Planes != TPlanes::Given;
    if (!axes && !auxiliary) {
        for (std::int32_t i = 1; i <= set.DataCount; ++i) {
            // Stop is asked only at every kRun-th record, so the first check comes after 65535
            // records have been added.
            if (i % kRun == 0 && stopped()) break;
            net.Add(PlotRecordOf(set.Data[static_cast<std::size_t>(i)]));
        }
        return net;
    }
    if (axes) {
        // The axes of a run of records on two threads, the second half on a
        // helper (none to be had: this thread takes it), then added in order.
        std::vector<TPlotRecord> records;
        auto fill = [&](std::int32_t first, std::int32_t from, std::int32_t to) {
            for (std::int32_t i = from; i <= to; ++i) {
                const TDat& d = set.Data[static_cast<std::size_t>(i)];
                TPlotRecord& r = records[static_cast<std::size_t>(i - first)];
                r = PlotRecordOf(d);
                TAxis p, t, b;
                MechanismAxes(d.Strike, d.Dip, d.Rake, p, t, b);
                r.P = AxisOf(p);
                r.T = AxisOf(t);
                r.B = AxisOf(b);
                r.HasAxes = true;
            }
        };
        // Records move in runs of at most kRun; records is resized for each run and indexed from
        // first, so entry 0 is record first.
        for (std::int32_t first = 1; first <= set.DataCount && !stopped(); first += kRun) {
            const std::int32_t last = std::min(set.DataCount, first + (kRun - 1));
            records.resize(static_cast<std::size_t>(last - first + 1));
            // For first 1 and last 65536, middle is 32768: the helper fills 32769..65536 and this
            // thread fills 1..32768.
            const std::int32_t middle = first + (last - first) / 2;
            bool helped = false;
            // Only runs of at least 4097 records are split across two threads.
            if (last - first >= 4096) {
                try {
                    // The floating-point environment belongs to each thread, so the helper sets up
                    // its own first. The jthread joins when the try block ends, so both halves are
                    // complete before the records are added.
                    std::jthread helper([&] {
                        InitFloatingPoint();
                        fill(first, middle + 1, last);
                    });
                    helped = true;
                    fill(first, first, middle);
                } catch (const std::system_error&) {
                    // Before helped is set, a system_error can only mean the thread did not start,
                    // and this thread then fills the whole run. After that point the error is
                    // passed on.
                    if (helped) throw;
                }
            }
            if (!helped) fill(first, first, last);
            // Records are added in record order whichever thread filled them.
            for (const TPlotRecord& r : records) net.Add(r);
        }
        return net;
    }
    TNoTexts noTexts;
    TMechanismRun run;
    for (std::int32_t first = 1; first <= set.DataCount && !stopped(); first += kRun) {
        const std::int32_t last = std::min(set.DataCount, first + (kRun - 1));
        {
            // The collector lives only for the derivation of this run.
            TMessageCollector quiet;
            DeriveMechanisms(set, first, last, run, noTexts);
        }
        for (std::int32_t k = 1; k <= last - first + 1; ++k) {
            TPlotRecord r = PlotRecordOf(set.Data[static_cast<std::size_t>(first + k - 1)]);
            // The run's auxiliary data counts from 1, so entry k belongs to record first + k - 1;
            // for example, first 65537 and k 1 give record 65537.
            r.Auxiliary = PlaneOf(run.Auxiliary.Data[static_cast<std::size_t>(k)]);
            r.HasAuxiliary = true;
            net.Add(r);
        }
    }
    return net;
}

}  // namespace pelvaro::plot
