// Pictures of data sets.
#include "plot/data_set_plot.h"

#include <algorithm>

#include "mechanism/auxiliary_data.h"
#include "mechanism/mechanism.h"
#include "platform/messages.h"

namespace pelvaro::plot {

namespace {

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

std::string PictureFileName(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

TPlotRecord PlotRecordOf(const TDat& d) {
    TPlotRecord r;
    r.Given = PlaneOf(d);
    return r;
}

TStereonet StereonetOfDataSet(const TDataSet& set, const TStereonetOptions& options) {
    TStereonet net(options, set.DataCount);
    const bool axes = options.Kind == TPlotKind::Pt;
    const bool auxiliary = !axes && options.Planes != TPlanes::Given;
    if (!auxiliary) {
        for (std::int32_t i = 1; i <= set.DataCount; ++i) {
            const TDat& d = set.Data[static_cast<std::size_t>(i)];
            TPlotRecord r = PlotRecordOf(d);
            if (axes) {
                const TMechanism m = MechanismOf(d.Strike, d.Dip, d.Rake);
                r.P = AxisOf(m.P);
                r.T = AxisOf(m.T);
                r.B = AxisOf(m.B);
                r.HasAxes = true;
            }
            net.Add(r);
        }
        return net;
    }
    TNoTexts noTexts;
    TMechanismRun run;
    for (std::int32_t first = 1; first <= set.DataCount; first += kRun) {
        const std::int32_t last = std::min(set.DataCount, first + (kRun - 1));
        {
            TMessageCollector quiet;
            DeriveMechanisms(set, first, last, run, noTexts);
        }
        for (std::int32_t k = 1; k <= last - first + 1; ++k) {
            TPlotRecord r = PlotRecordOf(set.Data[static_cast<std::size_t>(first + k - 1)]);
            r.Auxiliary = PlaneOf(run.Auxiliary.Data[static_cast<std::size_t>(k)]);
            r.HasAuxiliary = true;
            net.Add(r);
        }
    }
    return net;
}

}  // namespace pelvaro::plot
