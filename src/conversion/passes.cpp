// The passes on parts.
#include "conversion/passes.h"

#include <algorithm>

#include "platform/extended.h"
#include "platform/parts.h"

namespace pelvaro::conversion {

namespace {

// Fewer records than this per thread are not worth a thread.
constexpr std::int32_t kMinRecordsPerThread = 4096;

}  // namespace

void RunPasses(TDataSet& set, TGridCells& grid, int threads, TRoutes routes) {
    const std::int32_t count = set.DataCount;
    const int parts = std::min(threads, static_cast<int>(count / kMinRecordsPerThread));
    if (parts < 2) {
        ShowInputAngles(set, grid, routes);
        ComputeFaultPlanes(set, grid, routes);
        ComputeSlipLines(set, grid, routes);
        return;
    }
    RunPartsInOrder(static_cast<std::size_t>(parts), 3, [&set, &grid, count, parts, routes](std::size_t p, int pass) {
        const auto [first, last] = PartRange(count, p, static_cast<std::size_t>(parts));
        if (pass == 0) {
            InitFloatingPoint();
            ShowInputAngles(set, grid, first, last, routes);
        }
        if (pass == 1) ComputeFaultPlanes(set, grid, first, last, routes);
        if (pass == 2) ComputeSlipLines(set, grid, first, last, routes);
    });
}

}  // namespace pelvaro::conversion
