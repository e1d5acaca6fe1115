// Fault records and slip attitudes.
#include "faultdata/fault_data.h"

#include <xmmintrin.h>

#include <cmath>

#include "faultdata/number_text.h"
#include "geometry/directional_operations.h"
#include "platform/extended.h"
#include "platform/fast_paths.h"

namespace pelvaro {

namespace {

inline Extended X(float v) { return static_cast<Extended>(v); }

void SetNumberCell(TGridCells& grid, int column, int row, float value) {
    if (!grid.WantsTexts()) return;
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

}  // namespace

void ResizeData(TDataSet& set, std::int32_t n) {
    std::vector<TDat>().swap(set.Data);
    set.Data.resize(n < 0 ? 0 : static_cast<std::size_t>(n) + 1);
}

void ShowInputAngles(const TDataSet& set, TGridCells& grid) { ShowInputAngles(set, grid, 1, set.DataCount); }

void ShowInputAngles(const TDataSet& set, TGridCells& grid, std::int32_t first, std::int32_t last) {
    for (std::int32_t i = first; i <= last; ++i) {
        const TDat& d = set.Data[static_cast<std::size_t>(i)];
        SetNumberCell(grid, 1, i, d.Strike);
        SetNumberCell(grid, 2, i, d.Dip);
        SetNumberCell(grid, 3, i, d.Rake);
    }
}

void ComputeFaultPlane(TDat& d) {
    d.Faz = RealMod(Single((X(d.Strike) + 90.0L) + 720.0L), 360.0f);
    d.Fpl = d.Dip;
}

void ComputeFaultPlanes(TDataSet& set, TGridCells& grid) { ComputeFaultPlanes(set, grid, 1, set.DataCount); }

void ComputeFaultPlanes(TDataSet& set, TGridCells& grid, std::int32_t first, std::int32_t last) {
    ClearFloatingPointErrors();
    for (std::int32_t i = first; i <= last; ++i) {
        TDat& d = set.Data[static_cast<std::size_t>(i)];
        ComputeFaultPlane(d);
        SetNumberCell(grid, 4, i, d.Faz);
        SetNumberCell(grid, 5, i, d.Fpl);
    }
}

char SenseOfRake(float rake) {
    const float c = RealMod(Single(X(rake) + 7200.0L), 360.0f);
    // The SSE conversion rounds to nearest, ties to even, as the x87 does:
    // the same integer for every c that the modulo gives.
    const std::int64_t classValue =
        fastPaths.ShortModulo && std::fabs(c) < 0x1p30f ? _mm_cvtss_si32(_mm_set_ss(c)) : Round(X(c));
    if (classValue < 30) return 'S';
    if (classValue < 150) return 'R';
    if (classValue < 210) return 'D';
    if (classValue < 330) return 'N';
    return 'S';
}

void ComputeSlipLine(TDat& d) {
    const TMatrix3 m = EulerMatrix(d.Dip, Single(90.0L - X(d.Strike)), d.Rake);
    TVec3 v = MulMatVec(m, StartVector());
    const char sense = SenseOfRake(d.Rake);
    d.Sense = sense;
    // Take the line at its lower end; an exactly horizontal vector stays.
    if (v.z > 0.0f) v = NegateVec(v);
    const TAnglePair azPl = VecToAzPl(v);
    d.Saz = RealMod(Single(X(azPl.first) + 720.0L), 360.0f);
    d.Spl = azPl.second;
}

void ComputeSlipLines(TDataSet& set, TGridCells& grid) { ComputeSlipLines(set, grid, 1, set.DataCount); }

void ComputeSlipLines(TDataSet& set, TGridCells& grid, std::int32_t first, std::int32_t last) {
    ClearFloatingPointErrors();
    for (std::int32_t i = first; i <= last; ++i) {
        TDat& d = set.Data[static_cast<std::size_t>(i)];
        ComputeSlipLine(d);
        SetNumberCell(grid, 6, i, d.Saz);
        SetNumberCell(grid, 7, i, d.Spl);
        if (grid.WantsTexts()) grid.SetCell(8, i, d.SenseText());
    }
}

}  // namespace pelvaro
