// How the table's current cell, selection and scrolled position follow the
// keys, clicks, drags and scroll bars, in cell counts only, so that the Qt and
// the Win32 grid move alike. The windows measure how many cells fit, translate
// their events into these calls, and repaint and set their scroll bars from
// what a call reports as changed.
#pragma once

#include <cstdint>

namespace pelvaro::ui {

// A range of cells, both corners included.
struct TGridRect {
    int Left = 0;
    std::int32_t Top = 0;
    int Right = 0;
    std::int32_t Bottom = 0;
    bool operator==(const TGridRect&) const = default;
};

// The table's cell counts and how many scrolling cells fit wholly beside the
// fixed ones (counts below 1 are taken as 1).
struct TGridShape {
    int Columns = 1;
    std::int32_t Rows = 1;
    int FixedColumns = 0;
    std::int32_t FixedRows = 0;
    int VisibleColumns = 1;
    std::int32_t VisibleRows = 1;
};

enum class TGridKey { Up, Down, Left, Right, PageUp, PageDown, Home, End };

// Where the pointer lies along one axis while a button drags a selection:
// before the scrolling cells (over the fixed ones or past the window's near
// edge), on a scrolling cell, past the window's far edge, or on no cell.
enum class TDragSide { Before, On, After, None };
struct TDragAxis {
    TDragSide Side = TDragSide::None;
    std::int32_t Cell = 0;  // the cell under the pointer, for On
};

// What an operation changed: the current cell or the selection (repaint), or
// the first row or column shown (scroll bars and a full repaint).
struct TGridChange {
    bool Selection = false;
    bool Scrolled = false;
    TGridChange& operator|=(const TGridChange& other) {
        Selection |= other.Selection;
        Scrolled |= other.Scrolled;
        return *this;
    }
};

class TGridNavigation {
public:
    // Takes a new shape and keeps the current cell, the anchor and the first
    // shown row and column inside it.
    TGridChange SetShape(const TGridShape& shape);
    const TGridShape& Shape() const { return shape_; }

    int Column() const { return column_; }
    std::int32_t Row() const { return row_; }
    int AnchorColumn() const { return anchorColumn_; }
    std::int32_t AnchorRow() const { return anchorRow_; }
    // The rectangle between the anchor and the current cell.
    TGridRect Selection() const;

    std::int32_t TopRow() const { return topRow_; }
    int LeftColumn() const { return leftColumn_; }
    // The last first-shown row and column: the table's end fills the window.
    std::int32_t MaxTopRow() const;
    int MaxLeftColumn() const;

    TGridChange Key(TGridKey key, bool shift, bool control);
    // A click on (column, row); fixed cells and cells outside the table are
    // refused (false, nothing changes). Shift extends the selection.
    bool Click(int column, std::int32_t row, bool shift, TGridChange& change);
    // A move of the pointer with the button held after a click: the selection
    // follows it, one cell a move beyond the scrolling area.
    TGridChange Drag(TDragAxis column, TDragAxis row);
    // Moves the current cell (clamped to the scrolling cells) and scrolls it
    // into view; extend keeps the anchor.
    TGridChange MoveTo(int column, std::int32_t row, bool extend);
    // Scrolls without moving the current cell (scroll bars, the wheel).
    TGridChange ScrollTo(std::int32_t topRow, int leftColumn);

private:
    std::int32_t VisibleRows() const;
    int VisibleColumns() const;
    TGridChange MakeVisible();

    TGridShape shape_;
    int column_ = 0;
    std::int32_t row_ = 0;
    int anchorColumn_ = 0;
    std::int32_t anchorRow_ = 0;
    std::int32_t topRow_ = 0;
    int leftColumn_ = 0;
};

}  // namespace pelvaro::ui
