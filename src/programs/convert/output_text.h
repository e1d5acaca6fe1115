// The texts the converter writes: the window's table and the KFL lines formed
// on several threads.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "faultdata/fault_data.h"
#include "faultdata/number_text.h"
#include "platform/file_access.h"

namespace pelvaro::convert {

// The window's table as texts: row 0 the headers, column 0 the row numbers,
// columns 1 to 8 as the passes write them.
class TTableGrid final : public TGridCells {
public:
    explicit TTableGrid(std::int32_t count) : rows_(static_cast<std::size_t>(count) + 1) {
        static constexpr const char* kHeaders[] = {"Strike", "Dip", "Rake", "Faz", "Fpl", "Saz", "Spl", "Sense"};
        for (int c = 1; c <= 8; ++c) rows_[0][static_cast<std::size_t>(c)] = kHeaders[c - 1];
        for (std::size_t r = 1; r < rows_.size(); ++r) rows_[r][0] = WholeNumberText(static_cast<std::int32_t>(r));
    }
    void SetCell(int column, int row, std::string_view text) override {
        rows_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column)) = std::string(text);
    }
    std::string Text() const {
        std::string text;
        for (const auto& row : rows_) {
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (c > 0) text += '\t';
                text += row[c];
            }
            text += '\n';
        }
        return text;
    }

private:
    std::vector<std::array<std::string, 9>> rows_;
};

// The grid of a conversion straight to KFL: the texts are not made at all.
class TNoGrid final : public TGridCells {
public:
    void SetCell(int, int, std::string_view) override {}
    bool WantsTexts() const override { return false; }
};

// The KFL lines into a file that nobody sees before it is complete: each
// thread forms a chunk of lines at a time, and the chunks are written in
// record order, in large blocks.
void WriteRecordsOnThreads(TFileHandle& file, const TDataSet& set, int threads);

}  // namespace pelvaro::convert
