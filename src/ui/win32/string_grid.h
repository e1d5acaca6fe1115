// The table of the Win32 main window: a grid of text cells of our own, with a
// fixed first row and column, a selected cell or rectangle, scroll bars, and
// painting of the visible cells only, so that a million rows cost no more to
// show than twenty.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "qt/cell_store.h"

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
    int FixedRows() const { return fixedRows_; }
    int FixedColumns() const { return 1; }

    void SetCell(int column, std::int32_t row, std::string_view text);
    std::string_view Cell(int column, std::int32_t row) const { return cells_.Get(column, row); }

    // The selected rectangle (anchor and current cell) and the first row and
    // column shown after the fixed ones.
    std::int32_t CurrentRow() const { return currentRow_; }
    int CurrentColumn() const { return currentColumn_; }
    std::int32_t TopRow() const { return topRow_; }
    int LeftColumn() const { return leftColumn_; }
    std::int32_t AnchorRow() const { return anchorRow_; }
    int AnchorColumn() const { return anchorColumn_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT OnMessage(UINT message, WPARAM w, LPARAM l);
    void Paint(HDC dc, const RECT& dirty);
    void UpdateScrollBars();
    // The client area's size, kept from the last WM_SIZE: the passes ask for
    // the visible rows once per cell.
    void MeasureClient();
    std::int32_t VisibleRows() const;   // whole scrolling rows in the client area
    int VisibleColumns() const;
    void ScrollTo(std::int32_t top, int left);
    void MoveCurrent(std::int32_t row, int column, bool extend);
    bool CellAt(int x, int y, std::int32_t& row, int& column) const;

    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    qt::TCellStore cells_;
    int fixedRows_ = 1;
    std::int32_t topRow_ = 1;
    int leftColumn_ = 1;
    std::int32_t currentRow_ = 1, anchorRow_ = 1;
    int currentColumn_ = 1, anchorColumn_ = 1;
    bool dragging_ = false;
    int clientWidth_ = 0, clientHeight_ = 0;
};

}  // namespace pelvaro::win32
