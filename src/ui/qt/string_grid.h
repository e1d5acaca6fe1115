// A grid of text cells: fixed heading rows and columns that stay in place and
// cannot be selected, 1-pixel grid lines, scrolling by whole cells, a
// rectangular selection by mouse and keys, and no editing. Only the visible
// cells are painted, so row counts in the millions cost nothing on screen.
#pragma once

#include <QAbstractScrollArea>
#include <QRect>
#include <cstdint>
#include <string_view>

#include "commands/cell_store.h"
#include "commands/grid_navigation.h"

namespace pelvaro::qt {

using ui::TGridRect;

class TStringGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr);

    int ColCount() const { return cells_.Columns(); }
    std::int32_t RowCount() const { return cells_.Rows(); }
    void SetColCount(int count);
    // A count below 1 is taken as 1; a count not larger than the fixed rows
    // makes them count - 1 (they stay so until set again). The texts of the
    // rows that remain are kept.
    void SetRowCount(std::int32_t count);

    int FixedCols() const { return nav_.Shape().FixedColumns; }
    std::int32_t FixedRows() const { return nav_.Shape().FixedRows; }
    void SetFixedCols(int count);
    void SetFixedRows(std::int32_t count);

    int DefaultColWidth() const { return colWidth_; }
    int DefaultRowHeight() const { return rowHeight_; }
    int GridLineWidth() const { return 1; }
    void SetDefaultColWidth(int width);
    void SetDefaultRowHeight(int height);

    void SetCell(int column, std::int32_t row, std::string_view text);
    std::string_view Cell(int column, std::int32_t row) const { return cells_.Get(column, row); }

    // The current cell and the selected range (which contains it).
    int Col() const { return nav_.Column(); }
    std::int32_t Row() const { return nav_.Row(); }
    TGridRect Selection() const { return nav_.Selection(); }
    // Makes (column, row) current and the only selected cell; fixed cells
    // are refused (returns false).
    bool SelectCell(int column, std::int32_t row, bool extend = false);

    // First scrollable row and column shown.
    std::int32_t TopRow() const { return nav_.TopRow(); }
    int LeftCol() const { return nav_.LeftColumn(); }
    void SetTopRow(std::int32_t row);
    void SetLeftCol(int column);

    // Where a cell lies in the viewport; empty when it is not shown.
    QRect CellRect(int column, std::int32_t row) const;
    // The cell at a viewport point; false outside every cell.
    bool CellAt(const QPoint& point, int& column, std::int32_t& row) const;

    QSize sizeHint() const override;

signals:
    // The platform's copy key (Ctrl+C, Ctrl+Insert, the Copy key) was pressed.
    void CopyRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Only a focused grid marks its current cell.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int ColPitch() const { return colWidth_ + GridLineWidth(); }
    int RowPitch() const { return rowHeight_ + GridLineWidth(); }
    int FixedWidth() const { return FixedCols() * ColPitch(); }
    int FixedHeight() const { return static_cast<int>(FixedRows()) * RowPitch(); }
    // Gives the navigation the cell counts and what fits of them now.
    void Reshape(int fixedCols, std::int32_t fixedRows);
    void UpdateScrollBars();
    // Scroll bars and painting after a navigation step.
    void Apply(const ui::TGridChange& change);
    // Where a point lies along each axis for a drag.
    ui::TDragAxis DragColumn(int x) const;
    ui::TDragAxis DragRow(int y) const;
    // Viewport x of a column's left edge, or y of a row's top edge, and
    // whether it is shown at all.
    bool ColumnLeft(int column, int& x) const;
    bool RowTop(std::int32_t row, int& y) const;
    void DrawCell(QPainter& p, const QRect& r, int column, std::int32_t row, bool fixedCell, bool selected, bool current);

    ui::TCellStore cells_;
    ui::TGridNavigation nav_;
    int colWidth_ = 64;
    int rowHeight_ = 24;
    bool dragging_ = false;
    bool settingBars_ = false;
};

}  // namespace pelvaro::qt
