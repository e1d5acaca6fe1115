// Fault records and slip attitudes.
#include "faultdata/fault_data.h"

#include <xmmintrin.h>

#include <cmath>

#include "faultdata/number_text.h"
#include "geometry/directional_operations.h"
#include "geometry/directional_unchecked.h"
#include "platform/extended.h"
#include "platform/fast_paths.h"

namespace pelvaro {

namespace {

inline Extended X(float v) { return static_cast<Extended>(v); }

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

}  // namespace

void ResizeData(TDataSet& set, std::int32_t n) {
    std::vector<TDat>().swap(set.Data);
    set.Data.resize(n < 0 ? 0 : static_cast<std::size_t>(n) + 1);
}

void ShowInputAngles(const TDataSet& set, TGridCells& grid) { ShowInputAngles(set, grid, 1, set.DataCount); }

void ShowInputAngles(const TDataSet& set, TGridCells& grid, std::int32_t first, std::int32_t last) {
    if (!grid.WantsTexts()) return;
    for (std::int32_t i = first; i <= last; ++i) {
        const TDat& d = set.Data[static_cast<std::size_t>(i)];
        SetNumberCell(grid, 1, i, d.Strike);
        SetNumberCell(grid, 2, i, d.Dip);
        SetNumberCell(grid, 3, i, d.Rake);
    }
}

namespace {

// One test of the flags for a record instead of one per step: when they are
// clear as the record begins, a clear test at its end means that every
// step's test would have passed; else the flags are cleared again and the
// record is taken step by step, which stops at the failing step. flagsClear
// says that the flags are known to be clear (tested clear at the end of the
// record before, nothing run since); else they are tested first, and flags
// raised before the record go straight to the steps.
bool TestOncePerRecord(const TDat& d, bool flagsClear) {
    return fastPaths.RecordChecks && (flagsClear || !FloatingPointErrorRaised(d));
}

void ComputeFaultPlaneOf(TDat& d, bool flagsClear) {
    if (TestOncePerRecord(d, flagsClear)) {
        float faz;
        if (unchecked::RealMod360(RoundToSingle((X(d.Strike) + 90.0L) + 720.0L), faz) &&
            !FloatingPointErrorRaised(faz)) {
            d.Faz = faz;
            d.Fpl = d.Dip;
            return;
        }
        ClearFloatingPointErrors();
    }
    d.Faz = RealMod(Single((X(d.Strike) + 90.0L) + 720.0L), 360.0f);
    d.Fpl = d.Dip;
}

}  // namespace

void ComputeFaultPlane(TDat& d) { ComputeFaultPlaneOf(d, false); }

void ComputeFaultPlanes(TDataSet& set, TGridCells& grid) { ComputeFaultPlanes(set, grid, 1, set.DataCount); }

void ComputeFaultPlanes(TDataSet& set, TGridCells& grid, std::int32_t first, std::int32_t last) {
    ClearFloatingPointErrors();
    // A record leaves the flags clear (or ends the pass); only the grid runs
    // other code between two records.
    const bool texts = grid.WantsTexts();
    for (std::int32_t i = first; i <= last; ++i) {
        TDat& d = set.Data[static_cast<std::size_t>(i)];
        ComputeFaultPlaneOf(d, !texts || i == first);
        if (!texts) continue;
        SetNumberCell(grid, 4, i, d.Faz);
        SetNumberCell(grid, 5, i, d.Fpl);
    }
}

namespace {

char SenseOfClass(std::int64_t classValue) {
    if (classValue < 30) return 'S';
    if (classValue < 150) return 'R';
    if (classValue < 210) return 'D';
    if (classValue < 330) return 'N';
    return 'S';
}

// The slip line with one test of the flags at its end (see
// ComputeFaultPlane); false
// when the record must be taken step by step: a flag raised, a modulo outside
// its short route, or a slip vector of zero length (whose message the
// checked steps show).
bool SlipLineTestedOnce(TDat& d) {
    const TMatrix3 m = unchecked::EulerMatrix(d.Dip, RoundToSingle(90.0L - X(d.Strike)), d.Rake);
    TVec3 v = unchecked::MulMatVec(m, StartVector());
    float c;
    if (!unchecked::RealMod360(RoundToSingle(X(d.Rake) + 7200.0L), c)) return false;
    // c lies in [0, 360): the SSE conversion rounds it as the x87 does.
    const char sense = SenseOfClass(_mm_cvtss_si32(_mm_set_ss(c)));
    if (v.z > 0.0f) v = NegateVec(v);
    TAnglePair azPl;
    if (!unchecked::VecToAzPl(v, azPl)) return false;
    float saz;
    if (!unchecked::RealMod360(RoundToSingle(X(azPl.first) + 720.0L), saz)) return false;
    struct {
        float c, saz, spl;
    } results{c, saz, azPl.second};
    if (FloatingPointErrorRaised(results)) return false;
    d.Sense = sense;
    d.Saz = saz;
    d.Spl = azPl.second;
    return true;
}

}  // namespace

char SenseOfRake(float rake) {
    const float c = RealMod(Single(X(rake) + 7200.0L), 360.0f);
    // The SSE conversion rounds to nearest, ties to even, as the x87 does:
    // the same integer for every c that the modulo gives.
    const std::int64_t classValue =
        fastPaths.ShortModulo && std::fabs(c) < 0x1p30f ? _mm_cvtss_si32(_mm_set_ss(c)) : Round(X(c));
    return SenseOfClass(classValue);
}

namespace {

void ComputeSlipLineOf(TDat& d, bool flagsClear) {
    if (TestOncePerRecord(d, flagsClear)) {
        if (SlipLineTestedOnce(d)) return;
        ClearFloatingPointErrors();
    }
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

}  // namespace

void ComputeSlipLine(TDat& d) { ComputeSlipLineOf(d, false); }

void ComputeSlipLines(TDataSet& set, TGridCells& grid) { ComputeSlipLines(set, grid, 1, set.DataCount); }

void ComputeSlipLines(TDataSet& set, TGridCells& grid, std::int32_t first, std::int32_t last) {
    ClearFloatingPointErrors();
    // A record leaves the flags clear (or ends the pass), and so does the
    // start vector, made once; only the grid runs other code between two
    // records.
    StartVector();
    const bool texts = grid.WantsTexts();
    for (std::int32_t i = first; i <= last; ++i) {
        TDat& d = set.Data[static_cast<std::size_t>(i)];
        ComputeSlipLineOf(d, !texts || i == first);
        if (!texts) continue;
        SetNumberCell(grid, 6, i, d.Saz);
        SetNumberCell(grid, 7, i, d.Spl);
        grid.SetCell(8, i, d.SenseText());
    }
}

}  // namespace pelvaro
