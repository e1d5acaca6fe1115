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
void SetNumberCell(TGridCells& grid, int column, int row, float value, TRoutes routes) {
    char buf[kMaxNumberText];
    grid.SetCell(column, row, std::string_view(buf, FormatGridNumber(value, buf, routes)));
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

// One test of the flags for a record instead of one per step: when they are
// clear as the record begins, a clear test at its end means that every
// step's test would have passed; else the flags are cleared again and the
// record is taken under TCheckEachStep, which stops at the failing step.
// Under TCheckOnce a record stores nothing until its test has passed.
// flagsClear says that the flags are known to be clear (tested clear at the
// end of the record before, nothing run since); else they are tested first,
// and flags raised before the record go straight to the checked steps.
// Inlined into the loops of the passes, which call it once per record.
template <class Record>
[[gnu::always_inline]] inline void TakeRecord(TDat& d, bool flagsClear, TRoutes routes) {
    if (routes.RecordChecks && (flagsClear || !FloatingPointErrorRaised(d))) {
        if (Record::template Take<TCheckOnce>(d, routes)) return;
        ClearFloatingPointErrors();
    }
    Record::template Take<TCheckEachStep>(d, routes);
}

struct TFaultPlane {
    template <class Policy>
    static bool Take(TDat& d, TRoutes) {
        float faz;
        if (!directional_steps::RealModOf<Policy>(Policy::Store((X(d.Strike) + 90.0L) + 720.0L), 360.0f, faz))
            return false;
        if (!Policy::Passed(faz)) return false;
        d.Faz = faz;
        d.Fpl = d.Dip;
        return true;
    }
};

char SenseOfClass(std::int64_t classValue) {
    if (classValue < 30) return 'S';
    if (classValue < 150) return 'R';
    if (classValue < 210) return 'D';
    if (classValue < 330) return 'N';
    return 'S';
}

template <class Policy>
bool SenseOfRakeOf(float rake, char& sense) {
    float c;
    if (!directional_steps::RealModOf<Policy>(Policy::Store(X(rake) + 7200.0L), 360.0f, c)) return false;
    if (!Policy::Converts(X(c))) return false;
    sense = SenseOfClass(Round(X(c)));
    return true;
}

// Not inlined into the loop of the pass, which is faster so.
struct TSlipLine {
    template <class Policy>
    [[gnu::noinline]] static bool Take(TDat& d, TRoutes routes) {
        using namespace directional_steps;
        const TMatrix3 m = EulerMatrixOf<Policy>(d.Dip, Policy::Store(90.0L - X(d.Strike)), d.Rake, routes);
        TVec3 v = MulMatVecOf<Policy>(m, StartVector());
        char sense;
        if (!SenseOfRakeOf<Policy>(d.Rake, sense)) return false;
        // Checked step by step, the sense is kept even when a later step fails.
        if constexpr (!Policy::kOnce) d.Sense = sense;
        // Take the line at its lower end; an exactly horizontal vector stays.
        if (v.z > 0.0f) v = NegateVec(v);
        TAnglePair azPl;
        if (!VecToAzPlOf<Policy>(v, azPl)) return false;
        float saz;
        if (!RealModOf<Policy>(Policy::Store(X(azPl.first) + 720.0L), 360.0f, saz)) return false;
        const struct {
            float saz, spl;
            char sense;
        } results{saz, azPl.second, sense};
        if (!Policy::Passed(results)) return false;
        d.Sense = sense;
        d.Saz = saz;
        d.Spl = azPl.second;
        return true;
    }
};

}  // namespace

void ResizeData(TDataSet& set, std::int32_t n) {
    std::vector<TDat>().swap(set.Data);
    set.Data.resize(n < 0 ? 0 : static_cast<std::size_t>(n) + 1);
}

void ShowInputAngles(const TDataSet& set, TGridCells& grid, TRoutes routes) {
    ShowInputAngles(set, grid, 1, set.DataCount, routes);
}

void ShowInputAngles(const TDataSet& set, TGridCells& grid, std::int32_t first, std::int32_t last, TRoutes routes) {
    if (!grid.WantsTexts()) return;
    for (std::int32_t i = first; i <= last; ++i) {
        const TDat& d = set.Data[static_cast<std::size_t>(i)];
        SetNumberCell(grid, 1, i, d.Strike, routes);
        SetNumberCell(grid, 2, i, d.Dip, routes);
        SetNumberCell(grid, 3, i, d.Rake, routes);
    }
}

void ComputeFaultPlane(TDat& d, TRoutes routes) { TakeRecord<TFaultPlane>(d, false, routes); }

void ComputeFaultPlanes(TDataSet& set, TGridCells& grid, TRoutes routes) {
    ComputeFaultPlanes(set, grid, 1, set.DataCount, routes);
}

void ComputeFaultPlanes(TDataSet& set, TGridCells& grid, std::int32_t first, std::int32_t last, TRoutes routes) {
    ClearFloatingPointErrors();
    // A record leaves the flags clear (or ends the pass); only the grid runs
    // other code between two records.
    const bool texts = grid.WantsTexts();
    for (std::int32_t i = first; i <= last; ++i) {
        TDat& d = set.Data[static_cast<std::size_t>(i)];
        TakeRecord<TFaultPlane>(d, !texts || i == first, routes);
        if (!texts) continue;
        SetNumberCell(grid, 4, i, d.Faz, routes);
        SetNumberCell(grid, 5, i, d.Fpl, routes);
    }
}

char SenseOfRake(float rake) {
    char sense = 0;
    SenseOfRakeOf<TCheckEachStep>(rake, sense);
    return sense;
}

void ComputeSlipLine(TDat& d, TRoutes routes) { TakeRecord<TSlipLine>(d, false, routes); }

void ComputeSlipLines(TDataSet& set, TGridCells& grid, TRoutes routes) {
    ComputeSlipLines(set, grid, 1, set.DataCount, routes);
}

void ComputeSlipLines(TDataSet& set, TGridCells& grid, std::int32_t first, std::int32_t last, TRoutes routes) {
    ClearFloatingPointErrors();
    // A record leaves the flags clear (or ends the pass), and so does the
    // start vector, made once; only the grid runs other code between two
    // records.
    StartVector();
    const bool texts = grid.WantsTexts();
    for (std::int32_t i = first; i <= last; ++i) {
        TDat& d = set.Data[static_cast<std::size_t>(i)];
        TakeRecord<TSlipLine>(d, !texts || i == first, routes);
        if (!texts) continue;
        SetNumberCell(grid, 6, i, d.Saz, routes);
        SetNumberCell(grid, 7, i, d.Spl, routes);
        grid.SetCell(8, i, d.SenseText());
    }
}

}  // namespace pelvaro
