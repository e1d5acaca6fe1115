// The table of the Win32 main window: a grid of text cells of our own, with a
// fixed first row and column, a selected cell or rectangle, scroll bars, and
// painting of the visible cells only, so that a million rows cost no more to
// show than twenty.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "commands/cell_store.h"
#include "commands/grid_navigation.h"

namespace pelvaro::win32 {

// The main window's and the table's font: "ＭＳ Ｐゴシック", Shift-JIS, 12
// pixels, regular, or the largest smaller size at which the face the system
// gives for that name draws every table text whole in its cell (a
// proportional substitute's digits may be wider than the designed face's).
HFONT CreateTableFont();

class TStringGrid {
public:
    static constexpr int kColumnWidth = 50;
    static constexpr int kRowHeight = 20;

    // Creates the grid as a child of parent at the given place.
    TStringGrid(HWND parent, int id, RECT place, HFONT font);
    TStringGrid(const TStringGrid&) = delete;
    TStringGrid& operator=(const TStringGrid&) = delete;

    HWND Handle() const { return window_; }

    // A count below 1 is taken as 1; a count not larger than the fixed rows
    // makes them count - 1, for good. The rows that remain keep their texts.
    void SetRowCount(std::int32_t count);
    std::int32_t RowCount() const { return cells_.Rows(); }
    int ColumnCount() const { return cells_.Columns(); }
    int FixedRows() const { return nav_.Shape().FixedRows; }
    int FixedColumns() const { return 1; }

    void SetCell(int column, std::int32_t row, std::string_view text);
    std::string_view Cell(int column, std::int32_t row) const { return cells_.Get(column, row); }

    // The selected rectangle (anchor and current cell) and the first row and
    // column shown after the fixed ones.
    std::int32_t CurrentRow() const { return nav_.Row(); }
    int CurrentColumn() const { return nav_.Column(); }
    std::int32_t TopRow() const { return nav_.TopRow(); }
    int LeftColumn() const { return nav_.LeftColumn(); }
    std::int32_t AnchorRow() const { return nav_.AnchorRow(); }
    int AnchorColumn() const { return nav_.AnchorColumn(); }
    ui::TGridRect Selection() const { return nav_.Selection(); }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT OnMessage(UINT message, WPARAM w, LPARAM l);
    void Paint(HDC dc, const RECT& dirty);
    void UpdateScrollBars();
    // Gives the navigation the cell counts and the whole scrolling cells that
    // fit in the client area.
    void Reshape(std::int32_t fixedRows);
    // Scroll bars and painting after a navigation step.
    void Apply(const ui::TGridChange& change);
    std::int32_t VisibleRows() const { return std::max<std::int32_t>(nav_.Shape().VisibleRows, 1); }
    int VisibleColumns() const { return std::max(nav_.Shape().VisibleColumns, 1); }
    bool CellAt(int x, int y, std::int32_t& row, int& column) const;
    ui::TDragAxis DragColumn(int x) const;
    ui::TDragAxis DragRow(int y) const;

    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    ui::TCellStore cells_;
    ui::TGridNavigation nav_;
    // The heading rows asked for: one until a row count leaves no room for
    // it. The navigation's own count is smaller while the table has no room
    // (the single row of a new grid).
    std::int32_t fixedRows_ = 1;
    bool dragging_ = false;
};

}  // namespace pelvaro::win32
