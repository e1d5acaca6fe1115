// Compact storage of a table's cell texts: eight bytes a cell, the text itself
// when it is at most eight bytes long (every number text of an ordinary angle,
// every row number below 10^8), else a reference to a side list. A million
// rows of nine columns take 72 MB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelvaro::ui {

class TCellStore {
public:
    TCellStore() = default;
    TCellStore(int columns, std::int32_t rows) { Resize(columns, rows); }

    int Columns() const { return columns_; }
    std::int32_t Rows() const { return rows_; }

    // Changes the shape; the cells inside both shapes keep their texts, new
    // cells are empty. Throws std::bad_alloc and then changes nothing.
    void Resize(int columns, std::int32_t rows);

    // column and row must lie inside the shape.
    void Set(int column, std::int32_t row, std::string_view text);
    std::string_view Get(int column, std::int32_t row) const;

    // Texts held outside the cells (for tests of the compact form).
    std::size_t OverflowCount() const { return overflow_.size() - freeOverflow_.size(); }

private:
    static constexpr std::size_t kInline = 8;
    struct Slot {
        // Inline text: bytes[0] != 0, the text ends at the first zero byte or
        // after eight bytes. Empty: all zero. Side text: bytes[0] == 0,
        // bytes[1] == 1, bytes[4..7] the index into overflow_.
        char bytes[kInline] = {};
    };

    Slot& At(int column, std::int32_t row) {
        return slots_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)];
    }
    const Slot& At(int column, std::int32_t row) const {
        return slots_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)];
    }
    static bool IsSide(const Slot& s) { return s.bytes[0] == 0 && s.bytes[1] == 1; }
    static std::uint32_t SideIndex(const Slot& s);
    void Release(Slot& s);

    int columns_ = 0;
    std::int32_t rows_ = 0;
    std::vector<Slot> slots_;
    std::vector<std::string> overflow_;
    std::vector<std::uint32_t> freeOverflow_;
};

}  // namespace pelvaro::ui
