// A grid of text cells: fixed heading rows and columns that stay in place and
// cannot be selected, 1-pixel grid lines, scrolling by whole cells, a
// rectangular selection by mouse and keys, and no editing. Only the visible
// cells are painted, so row counts in the millions cost nothing on screen.
#pragma once

#include <QAbstractScrollArea>
#include <QRect>
#include <cstdint>
#include <string_view>

#include "qt/cell_store.h"

namespace pelvaro::qt {

// A range of cells, both corners included.
struct TGridRect {
    int Left = 0;
    std::int32_t Top = 0;
    int Right = 0;
    std::int32_t Bottom = 0;
    bool operator==(const TGridRect&) const = default;
};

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

    int FixedCols() const { return fixedCols_; }
    std::int32_t FixedRows() const { return fixedRows_; }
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
    int Col() const { return col_; }
    std::int32_t Row() const { return row_; }
    TGridRect Selection() const;
    // Makes (column, row) current and the only selected cell; fixed cells
    // are refused (returns false).
    bool SelectCell(int column, std::int32_t row, bool extend = false);

    // First scrollable row and column shown.
    std::int32_t TopRow() const { return topRow_; }
    int LeftCol() const { return leftCol_; }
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
    int FixedWidth() const { return fixedCols_ * ColPitch(); }
    int FixedHeight() const { return static_cast<int>(fixedRows_) * RowPitch(); }
    // Scrollable rows or columns that fit completely beside the fixed ones.
    std::int32_t FullVisibleRows() const;
    int FullVisibleCols() const;
    std::int32_t MaxTopRow() const;
    int MaxLeftCol() const;
    void UpdateScrollBars();
    void ClampSelection();
    void MakeVisible(int column, std::int32_t row);
    void MoveCurrent(int column, std::int32_t row, bool extend);
    // Viewport x of a column's left edge, or y of a row's top edge, and
    // whether it is shown at all.
    bool ColumnLeft(int column, int& x) const;
    bool RowTop(std::int32_t row, int& y) const;
    void DrawCell(QPainter& p, const QRect& r, int column, std::int32_t row, bool fixedCell, bool selected, bool current);

    TCellStore cells_;
    int fixedCols_ = 1;
    std::int32_t fixedRows_ = 1;
    int colWidth_ = 64;
    int rowHeight_ = 24;
    std::int32_t topRow_ = 1;
    int leftCol_ = 1;
    int col_ = 1;
    std::int32_t row_ = 1;
    int anchorCol_ = 1;
    std::int32_t anchorRow_ = 1;
    bool dragging_ = false;
};

}  // namespace pelvaro::qt
