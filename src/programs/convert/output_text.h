// The texts the converter writes on the plain KFL route: the KFL lines
// formed on several threads.
#pragma once

#include <cstdint>

#include "faultdata/fault_data.h"
#include "platform/file_access.h"

namespace pelvaro::convert {

// The grid of the converter's passes: the texts are not made at all (the
// writers form them from the records).
class TNoGrid final : public TGridCells {
public:
    void SetCell(int, int, std::string_view) override {}
    bool WantsTexts() const override { return false; }
};

// The KFL lines into a file that nobody sees before it is complete: each
// thread forms a chunk of lines at a time, and the chunks are written in
// record order, in large blocks.
void WriteRecordsOnThreads(TFileHandle& file, const TDataSet& set, int threads, TRoutes routes);

}  // namespace pelvaro::convert
