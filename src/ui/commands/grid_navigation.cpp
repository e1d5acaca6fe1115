// The table's navigation model.
#include "commands/grid_navigation.h"

#include <algorithm>
#include <climits>

namespace pelvaro::ui {

namespace {

// A row a page away, without overflow near the ends of the 32-bit range.
std::int32_t Offset(std::int32_t value, std::int32_t by) {
    return static_cast<std::int32_t>(std::clamp<long long>(static_cast<long long>(value) + by, INT32_MIN, INT32_MAX));
}

}  // namespace

std::int32_t TGridNavigation::VisibleRows() const { return std::max<std::int32_t>(shape_.VisibleRows, 1); }

int TGridNavigation::VisibleColumns() const { return std::max(shape_.VisibleColumns, 1); }

std::int32_t TGridNavigation::MaxTopRow() const {
    return std::max(shape_.FixedRows, shape_.Rows - VisibleRows());
}

int TGridNavigation::MaxLeftColumn() const { return std::max(shape_.FixedColumns, shape_.Columns - VisibleColumns()); }

TGridChange TGridNavigation::SetShape(const TGridShape& shape) {
    shape_ = shape;
    shape_.Columns = std::max(shape_.Columns, 1);
    shape_.Rows = std::max<std::int32_t>(shape_.Rows, 1);
    shape_.FixedColumns = std::clamp(shape_.FixedColumns, 0, shape_.Columns - 1);
    shape_.FixedRows = std::clamp<std::int32_t>(shape_.FixedRows, 0, shape_.Rows - 1);
    const int lastColumn = shape_.Columns - 1;
    const std::int32_t lastRow = shape_.Rows - 1;
    const int column = std::clamp(column_, shape_.FixedColumns, lastColumn);
    const std::int32_t row = std::clamp(row_, shape_.FixedRows, lastRow);
    const int anchorColumn = std::clamp(anchorColumn_, shape_.FixedColumns, lastColumn);
    const std::int32_t anchorRow = std::clamp(anchorRow_, shape_.FixedRows, lastRow);
    TGridChange change;
    change.Selection = column != column_ || row != row_ || anchorColumn != anchorColumn_ || anchorRow != anchorRow_;
    column_ = column;
    row_ = row;
    anchorColumn_ = anchorColumn;
    anchorRow_ = anchorRow;
    change |= ScrollTo(topRow_, leftColumn_);
    return change;
}

TGridRect TGridNavigation::Selection() const {
    return TGridRect{std::min(column_, anchorColumn_), std::min(row_, anchorRow_), std::max(column_, anchorColumn_),
                     std::max(row_, anchorRow_)};
}

TGridChange TGridNavigation::ScrollTo(std::int32_t topRow, int leftColumn) {
    topRow = std::clamp(topRow, shape_.FixedRows, MaxTopRow());
    leftColumn = std::clamp(leftColumn, shape_.FixedColumns, MaxLeftColumn());
    TGridChange change;
    change.Scrolled = topRow != topRow_ || leftColumn != leftColumn_;
    topRow_ = topRow;
    leftColumn_ = leftColumn;
    return change;
}

TGridChange TGridNavigation::MakeVisible() {
    std::int32_t top = topRow_;
    int left = leftColumn_;
    if (row_ < top) top = row_;
    else if (row_ >= top + VisibleRows()) top = row_ - VisibleRows() + 1;
    if (column_ < left) left = column_;
    else if (column_ >= left + VisibleColumns()) left = column_ - VisibleColumns() + 1;
    return ScrollTo(top, left);
}

TGridChange TGridNavigation::MoveTo(int column, std::int32_t row, bool extend) {
    column = std::clamp(column, shape_.FixedColumns, shape_.Columns - 1);
    row = std::clamp(row, shape_.FixedRows, shape_.Rows - 1);
    TGridChange change;
    change.Selection = column != column_ || row != row_;
    column_ = column;
    row_ = row;
    if (!extend && (anchorColumn_ != column || anchorRow_ != row)) {
        anchorColumn_ = column;
        anchorRow_ = row;
        change.Selection = true;
    }
    change |= MakeVisible();
    return change;
}

TGridChange TGridNavigation::Key(TGridKey key, bool shift, bool control) {
    const std::int32_t page = VisibleRows();
    switch (key) {
    case TGridKey::Up: return MoveTo(column_, Offset(row_, -1), shift);
    case TGridKey::Down: return MoveTo(column_, Offset(row_, 1), shift);
    case TGridKey::Left: return MoveTo(column_ - 1, row_, shift);
    case TGridKey::Right: return MoveTo(column_ + 1, row_, shift);
    case TGridKey::PageUp:
    case TGridKey::PageDown: {
        // The view turns a page and the current cell goes with it, keeping its
        // place in the window while the table's end allows.
        const std::int32_t by = key == TGridKey::PageDown ? page : -page;
        TGridChange change = ScrollTo(Offset(topRow_, by), leftColumn_);
        change |= MoveTo(column_, Offset(row_, by), shift);
        return change;
    }
    case TGridKey::Home: return MoveTo(shape_.FixedColumns, control ? shape_.FixedRows : row_, shift);
    case TGridKey::End: return MoveTo(shape_.Columns - 1, control ? shape_.Rows - 1 : row_, shift);
    }
    return {};
}

bool TGridNavigation::Click(int column, std::int32_t row, bool shift, TGridChange& change) {
    if (column < shape_.FixedColumns || column >= shape_.Columns || row < shape_.FixedRows || row >= shape_.Rows)
        return false;
    change = MoveTo(column, row, shift);
    return true;
}

TGridChange TGridNavigation::Drag(TDragAxis column, TDragAxis row) {
    const auto follow = [](TDragAxis axis, std::int32_t current, std::int32_t first) {
        switch (axis.Side) {
        case TDragSide::Before: return current > first ? current - 1 : first - 1;
        case TDragSide::On: return axis.Cell;
        case TDragSide::After: return Offset(current, 1);
        case TDragSide::None: break;
        }
        return current;
    };
    const int newColumn = static_cast<int>(follow(column, column_, leftColumn_));
    const std::int32_t newRow = follow(row, row_, topRow_);
    if (newColumn == column_ && newRow == row_) return {};
    return MoveTo(newColumn, newRow, true);
}

}  // namespace pelvaro::ui
