// A grid that records the texts the passes write into it.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "faultdata/fault_data.h"

namespace pelvaro::testing {

class RecordingGrid : public TGridCells {
public:
    void SetCell(int column, int row, std::string_view text) override { cells[{column, row}] = std::string(text); }
    std::string Cell(int column, int row) const {
        auto it = cells.find({column, row});
        return it == cells.end() ? std::string("<unset>") : it->second;
    }
    std::map<std::pair<int, int>, std::string> cells;
};

}  // namespace pelvaro::testing
