// Compact storage of cell texts.
#include "commands/cell_store.h"

#include <cstring>
#include <utility>

namespace pelvaro::ui {

std::uint32_t TCellStore::SideIndex(const Slot& s) {
    std::uint32_t index = 0;
    std::memcpy(&index, s.bytes + 4, sizeof index);
    return index;
}

void TCellStore::Release(Slot& s) {
    if (IsSide(s)) {
        const std::uint32_t index = SideIndex(s);
        std::string().swap(overflow_[index]);
        freeOverflow_.push_back(index);
    }
    s = Slot{};
}

void TCellStore::Resize(int columns, std::int32_t rows) {
    if (columns < 0) columns = 0;
    if (rows < 0) rows = 0;
    if (columns == columns_) {
        const std::size_t newSize = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
        if (rows < rows_) {
            for (std::int32_t r = rows; r < rows_; ++r)
                for (int c = 0; c < columns_; ++c) Release(At(c, r));
            slots_.resize(newSize);
            // Give back the memory of a big table once a small one follows.
            if (slots_.capacity() > 2 * newSize + 1024) slots_.shrink_to_fit();
        } else {
            slots_.resize(newSize);
        }
        rows_ = rows;
        freeOverflow_.reserve(overflow_.size());
        return;
    }
    // A new column count: move the common cells into a new layout.
    std::vector<Slot> fresh(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    for (std::int32_t r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
            Slot& old = At(c, r);
            if (r < rows && c < columns) {
                fresh[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c)] = old;
            } else {
                Release(old);
            }
        }
    }
    slots_.swap(fresh);
    columns_ = columns;
    rows_ = rows;
}

void TCellStore::Set(int column, std::int32_t row, std::string_view text) {
    Slot& s = At(column, row);
    const bool fitsInline = !text.empty() && text.size() <= kInline && text.find('\0') == std::string_view::npos;
    if (fitsInline || text.empty()) {
        // Copy first: text may be this very cell's.
        Slot packed;
        std::memcpy(packed.bytes, text.data(), text.size());
        Release(s);
        s = packed;
        return;
    }
    if (IsSide(s)) {
        overflow_[SideIndex(s)].assign(text);
        return;
    }
    std::uint32_t index;
    if (!freeOverflow_.empty()) {
        index = freeOverflow_.back();
        overflow_[index].assign(text);
        freeOverflow_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(overflow_.size());
        // Copy first: text may lie in overflow_, which may move.
        std::string copy(text);
        overflow_.push_back(std::move(copy));
        // Keep Release from ever having to allocate.
        freeOverflow_.reserve(overflow_.size());
    }
    Slot side;
    side.bytes[1] = 1;
    std::memcpy(side.bytes + 4, &index, sizeof index);
    s = side;
}

std::string_view TCellStore::Get(int column, std::int32_t row) const {
    const Slot& s = At(column, row);
    if (s.bytes[0] != 0) {
        std::size_t length = 0;
        while (length < kInline && s.bytes[length] != 0) ++length;
        return std::string_view(s.bytes, length);
    }
    if (IsSide(s)) return overflow_[SideIndex(s)];
    return {};
}

}  // namespace pelvaro::ui
