// Fault records and slip attitudes.
#include "faultdata/fault_data.h"

#include <cmath>

#include "faultdata/number_text.h"
#include "geometry/directional_operations.h"
#include "geometry/directional_steps.h"
#include "platform/extended.h"

namespace pelvaro {

namespace {

using directional_steps::X;

// Asked once per pass whether the grid wants texts at all.
void SetNumberCell(TGridCells& grid, int column, int row, float value) {
    char buf[kMaxNumberText];
    grid.SetCell(column, row, std::string_view(buf, FormatGridNumber(value, buf)));
}

// The start vector of the slip pass, towards east with the tiny downward z
// that the cosine of single(rad(90)) leaves. The same for every record.
const TVec3& StartVector() {
    static const TVec3 u = [] {
        ClearFloatingPointErrors();
        return AzPlToVec(MakePair(90.0f, 0.0f));
    }();
    return u;
}

template <bool kChecked>
void FaultPlaneSteps(TDat& d) {
    using namespace directional_steps;
    d.Faz = RealModOf<kChecked>(StoreOf<kChecked>((X(d.Strike) + 90.0L) + 720.0L), 360.0f);
    d.Fpl = d.Dip;
}

void TakeFaultPlane(TDat& d) {
    directional_steps::TakeCheckedOnce(d, []<bool kChecked>(TDat& r) { FaultPlaneSteps<kChecked>(r); });
}

char SenseOfClass(std::int64_t classValue) {
    if (classValue < 30) return 'S';
    if (classValue < 150) return 'R';
    if (classValue < 210) return 'D';
    if (classValue < 330) return 'N';
    return 'S';
}

template <bool kChecked = true>
char SenseOfRakeOf(float rake) {
    using namespace directional_steps;
    const float c = RealModOf<kChecked>(StoreOf<kChecked>(X(rake) + 7200.0L), 360.0f);
    return SenseOfClass(Round(X(c)));
}

template <bool kChecked>
void SlipLineSteps(TDat& d) {
    using namespace directional_steps;
    const TMatrix3 m = EulerMatrixOf<kChecked>(d.Dip, StoreOf<kChecked>(90.0L - X(d.Strike)), d.Rake);
    TVec3 v = MulMatVecOf<kChecked>(m, StartVector());
    // The sense is kept even when a later step fails.
    d.Sense = SenseOfRakeOf<kChecked>(d.Rake);
    // Take the line at its lower end; an exactly horizontal vector stays.
    if (v.z > 0.0f) v = NegateVec(v);
    const TAnglePair azPl = VecToAzPlOf<kChecked>(v);
    d.Saz = RealModOf<kChecked>(StoreOf<kChecked>(X(azPl.first) + 720.0L), 360.0f);
    d.Spl = azPl.second;
}

// Not inlined into the loop of the pass, which is faster so.
[[gnu::noinline]] void TakeSlipLine(TDat& d) {
    directional_steps::TakeCheckedOnce(d, []<bool kChecked>(TDat& r) { SlipLineSteps<kChecked>(r); });
}

}  // namespace

void ResizeData(TDataSet& set, std::int32_t n) {
    TDatArray().swap(set.Data);
    set.Data.resize(n < 0 ? 0 : static_cast<std::size_t>(n) + 1);
}

void ShowInputAngles(const TDataSet& set, TGridCells& grid) {
    ShowInputAngles(set, grid, 1, set.DataCount);
}

void ShowInputAngles(const TDataSet& set, TGridCells& grid, std::int32_t first, std::int32_t last) {
    if (!grid.WantsTexts()) return;
    for (std::int32_t i = first; i <= last; ++i) {
        const TDat& d = set.Data[static_cast<std::size_t>(i)];
        SetNumberCell(grid, 1, i, d.Strike);
        SetNumberCell(grid, 2, i, d.Dip);
        SetNumberCell(grid, 3, i, d.Rake);
    }
}

void ComputeFaultPlane(TDat& d) { TakeFaultPlane(d); }

void ComputeFaultPlanes(TDataSet& set, TGridCells& grid) {
    ComputeFaultPlanes(set, grid, 1, set.DataCount);
}

void ComputeFaultPlanes(TDataSet& set, TGridCells& grid, std::int32_t first, std::int32_t last) {
    ClearFloatingPointErrors();
    // A record leaves the flags clear (or ends the pass); only the grid runs
    // other code between two records.
    const bool texts = grid.WantsTexts();
    for (std::int32_t i = first; i <= last; ++i) {
        TDat& d = set.Data[static_cast<std::size_t>(i)];
        TakeFaultPlane(d);
        if (!texts) continue;
        SetNumberCell(grid, 4, i, d.Faz);
        SetNumberCell(grid, 5, i, d.Fpl);
    }
}

char SenseOfRake(float rake) { return SenseOfRakeOf(rake); }

void ComputeSlipLine(TDat& d) { TakeSlipLine(d); }

void ComputeSlipLines(TDataSet& set, TGridCells& grid) {
    ComputeSlipLines(set, grid, 1, set.DataCount);
}

void ComputeSlipLines(TDataSet& set, TGridCells& grid, std::int32_t first, std::int32_t last) {
    ClearFloatingPointErrors();
    // A record leaves the flags clear (or ends the pass), and so does the
    // start vector, made once; only the grid runs other code between two
    // records.
    StartVector();
    const bool texts = grid.WantsTexts();
    for (std::int32_t i = first; i <= last; ++i) {
        TDat& d = set.Data[static_cast<std::size_t>(i)];
        TakeSlipLine(d);
        if (!texts) continue;
        SetNumberCell(grid, 6, i, d.Saz);
        SetNumberCell(grid, 7, i, d.Spl);
        grid.SetCell(8, i, d.SenseText());
    }
}

}  // namespace pelvaro
