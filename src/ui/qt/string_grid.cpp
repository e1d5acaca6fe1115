// The string grid widget.
#include "qt/string_grid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "qt/fonts.h"

namespace pelvaro::qt {

namespace {

// Unlike std::clamp this needs no lo <= hi: with lo 3 and hi 2, a v of 1 gives 3 and a v of 5
// gives 2.
template <typename T>
T Clamp(T v, T lo, T hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

// The grid starts with 5 columns and 5 rows; cells_ takes columns first, then rows.
TStringGrid::TStringGrid(QWidget* parent) : QAbstractScrollArea(parent), cells_(5, 5) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    // paintEvent fills every exposed pixel itself, so Qt need not clear the viewport before each
    // paint.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Ranges and page steps must match the cell counts before the grid is first shown.
    UpdateScrollBars();
}

void TStringGrid::SetColCount(int count) {
    count = std::max(count, 1);
    // At least one column stays scrollable: with 3 fixed columns, SetColCount(2) leaves 1 fixed.
    if (count <= fixedCols_) fixedCols_ = count - 1;
    cells_.Resize(count, cells_.Rows());
    ClampSelection();
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetRowCount(std::int32_t count) {
    count = std::max<std::int32_t>(count, 1);
    // Resize first: if memory runs out, nothing has changed.
    cells_.Resize(cells_.Columns(), count);
    // Same rule as for columns: with 4 fixed rows, SetRowCount(3) leaves 2 fixed.
    if (count <= fixedRows_) fixedRows_ = count - 1;
    ClampSelection();
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetFixedCols(int count) {
    // The bound ColCount() - 1 keeps one column out of the fixed part; ClampSelection then moves
    // the current cell and the anchor out of it.
    fixedCols_ = Clamp(count, 0, ColCount() - 1);
    ClampSelection();
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetFixedRows(std::int32_t count) {
    fixedRows_ = Clamp<std::int32_t>(count, 0, RowCount() - 1);
    ClampSelection();
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetDefaultColWidth(int width) {
    // A negative width is taken as 0.
    colWidth_ = std::max(width, 0);
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetDefaultRowHeight(int height) {
    rowHeight_ = std::max(height, 0);
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetCell(int column, std::int32_t row, std::string_view text) {
    // A cell outside the grid is ignored without a change.
    if (column < 0 || column >= ColCount() || row < 0 || row >= RowCount()) return;
    cells_.Set(column, row, text);
    // Only a shown cell asks for a repaint, so filling a million rows costs
    // no painting.
    const QRect r = CellRect(column, row);
    if (!r.isEmpty()) viewport()->update(r);
}

TGridRect TStringGrid::Selection() const {
    // The selection spans the anchor and the current cell whatever their order: anchor (4, 10) and
    // current (2, 3) give left 2, top 3, right 4, bottom 10.
    return TGridRect{std::min(col_, anchorCol_), std::min(row_, anchorRow_), std::max(col_, anchorCol_),
                     std::max(row_, anchorRow_)};
}

bool TStringGrid::SelectCell(int column, std::int32_t row, bool extend) {
    // A heading cell or one outside the grid is refused, and nothing moves.
    if (column < fixedCols_ || column >= ColCount() || row < fixedRows_ || row >= RowCount()) return false;
    MoveCurrent(column, row, extend);
    return true;
}

void TStringGrid::SetTopRow(std::int32_t row) {
    topRow_ = Clamp(row, fixedRows_, MaxTopRow());
    // The scroll bar holds the offset from the first scrollable row; setting it also runs
    // scrollContentsBy, which derives the same topRow_ back.
    verticalScrollBar()->setValue(topRow_ - fixedRows_);
    viewport()->update();
}

void TStringGrid::SetLeftCol(int column) {
    leftCol_ = Clamp(column, fixedCols_, MaxLeftCol());
    horizontalScrollBar()->setValue(leftCol_ - fixedCols_);
    viewport()->update();
}

std::int32_t TStringGrid::FullVisibleRows() const {
    const int room = viewport()->height() - FixedHeight();
    // Only whole rows count: 250 pixels of room with a pitch of 20 give 12. Negative room or a
    // pitch of 0 gives 0.
    return RowPitch() > 0 ? std::max(room, 0) / RowPitch() : 0;
}

int TStringGrid::FullVisibleCols() const {
    const int room = viewport()->width() - FixedWidth();
    return ColPitch() > 0 ? std::max(room, 0) / ColPitch() : 0;
}

std::int32_t TStringGrid::MaxTopRow() const {
    // The top row that still fills the view, counting at least one visible row: 100 rows with 12
    // visible give 88, never less than the first scrollable row.
    return std::max(fixedRows_, RowCount() - std::max<std::int32_t>(FullVisibleRows(), 1));
}

int TStringGrid::MaxLeftCol() const { return std::max(fixedCols_, ColCount() - std::max(FullVisibleCols(), 1)); }

void TStringGrid::UpdateScrollBars() {
    // Changes of count, size or fixed part can leave the top row and left column out of range, so
    // they are clamped before the ranges are set.
    topRow_ = Clamp(topRow_, fixedRows_, MaxTopRow());
    leftCol_ = Clamp(leftCol_, fixedCols_, MaxLeftCol());
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, MaxTopRow() - fixedRows_);
    v->setPageStep(std::max<std::int32_t>(FullVisibleRows(), 1));
    v->setSingleStep(1);
    v->setValue(topRow_ - fixedRows_);
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, MaxLeftCol() - fixedCols_);
    h->setPageStep(std::max(FullVisibleCols(), 1));
    h->setSingleStep(1);
    h->setValue(leftCol_ - fixedCols_);
}

void TStringGrid::ClampSelection() {
    // Both ends of the selection are kept inside the scrollable part and inside the grid.
    const int lastCol = ColCount() - 1;
    const std::int32_t lastRow = RowCount() - 1;
    col_ = Clamp(col_, fixedCols_, lastCol);
    anchorCol_ = Clamp(anchorCol_, fixedCols_, lastCol);
    row_ = Clamp(row_, fixedRows_, lastRow);
    anchorRow_ = Clamp(anchorRow_, fixedRows_, lastRow);
}

void TStringGrid::scrollContentsBy(int, int) {
    // Scroll bar values are offsets past the fixed part: 1 fixed row and a value of 10 give top
    // row 11. The pixel deltas are ignored and the whole viewport is repainted.
    topRow_ = fixedRows_ + verticalScrollBar()->value();
    leftCol_ = fixedCols_ + horizontalScrollBar()->value();
    viewport()->update();
}

void TStringGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new size changes how many rows and columns fit, and with that the ranges and page steps.
    UpdateScrollBars();
}

bool TStringGrid::ColumnLeft(int column, int& x) const {
    if (column < 0 || column >= ColCount()) return false;
    if (column < fixedCols_) {
        x = column * ColPitch();
    } else {
        // A column left of the first scrolled one is scrolled out of view.
        if (column < leftCol_) return false;
        // Computed in long long so a far column times the pitch cannot overflow int.
        const long long px = static_cast<long long>(FixedWidth()) + static_cast<long long>(column - leftCol_) * ColPitch();
        // A column counts as shown when its left edge lies inside the viewport, even if the rest
        // is cut off.
        if (px >= viewport()->width()) return false;
        x = static_cast<int>(px);
    }
    return x < viewport()->width();
}

bool TStringGrid::RowTop(std::int32_t row, int& y) const {
    if (row < 0 || row >= RowCount()) return false;
    if (row < fixedRows_) {
        y = static_cast<int>(row) * RowPitch();
    } else {
        if (row < topRow_) return false;
        // Computed in long long: a row a million past the top times the pitch exceeds int.
        const long long py = static_cast<long long>(FixedHeight()) + static_cast<long long>(row - topRow_) * RowPitch();
        if (py >= viewport()->height()) return false;
        y = static_cast<int>(py);
    }
    return y < viewport()->height();
}

QRect TStringGrid::CellRect(int column, std::int32_t row) const {
    int x = 0, y = 0;
    // The row first: filling a table tests a million rows that are not shown.
    if (!RowTop(row, y) || !ColumnLeft(column, x)) return {};
    // The cell's own size without the grid lines DrawCell puts just outside it.
    return QRect(x, y, colWidth_, rowHeight_);
}

bool TStringGrid::CellAt(const QPoint& point, int& column, std::int32_t& row) const {
    const int x = point.x(), y = point.y();
    if (x < 0 || y < 0 || ColPitch() <= 0 || RowPitch() <= 0) return false;
    // The fixed part maps straight to columns; beyond it counting starts at leftCol_: with
    // FixedWidth 60, pitch 60 and leftCol_ 5, x 200 gives 5 + 140 / 60 = 7.
    long long c = x < FixedWidth() ? x / ColPitch() : leftCol_ + (x - FixedWidth()) / ColPitch();
    long long r = y < FixedHeight() ? y / RowPitch() : topRow_ + static_cast<long long>((y - FixedHeight()) / RowPitch());
    // A point past the last column or row hits no cell.
    if (c >= ColCount() || r >= RowCount()) return false;
    column = static_cast<int>(c);
    row = static_cast<std::int32_t>(r);
    return true;
}

QSize TStringGrid::sizeHint() const { return QSize(481, 249); }

void TStringGrid::DrawCell(QPainter& p, const QRect& r, int column, std::int32_t row, bool fixedCell, bool selected,
                           bool current) {
    const QPalette& pal = palette();
    const QColor line = pal.color(QPalette::Mid);
    QColor back = fixedCell ? pal.color(QPalette::Button) : pal.color(QPalette::Base);
    QColor fore = fixedCell ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Text);
    // The selected range is drawn in the highlight, the current cell included,
    // and a focused grid marks its current cell with a dotted frame of its
    // own drawing: the style's focus frame shows only after keyboard focus
    // changes, or not at all.
    if (selected) {
        back = pal.color(QPalette::Highlight);
        fore = pal.color(QPalette::HighlightedText);
    }
    p.fillRect(r, back);
    if (fixedCell) {
        // A raised edge inside the heading cells.
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    }
    p.setPen(line);
    // The grid lines lie one pixel right of and below the cell's rectangle, so the cell's own fill
    // never covers them.
    p.drawLine(r.right() + 1, r.top(), r.right() + 1, r.bottom() + 1);
    p.drawLine(r.left(), r.bottom() + 1, r.right() + 1, r.bottom() + 1);
    const std::string_view text = cells_.Get(column, row);
    if (!text.empty()) {
        p.setPen(fore);
        const QRect room = r.adjusted(kCellTextMargin, 0, -kCellTextMargin, 0);
        const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        // A text longer than the table's font allows ("-1.2346E5") is drawn
        // smaller rather than cut.
        if (text.size() > static_cast<std::size_t>(kCellTextLength)) p.setFont(CellTextFont(font(), shown, room.width()));
        p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        p.setFont(font());
    }
    // The dotted frame marks the current cell only while the grid has the focus and the cell is
    // drawn selected.
    if (current && selected && hasFocus()) {
        QPen frame(fore, 1);
        frame.setCosmetic(true);
        frame.setDashPattern({1, 1});
        p.setPen(frame);
        p.setBrush(Qt::NoBrush);
        // Shrunk by one pixel so the frame lies inside the cell's rectangle.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

void TStringGrid::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    p.setFont(font());
    const QRect area = event->rect();
    // The base colour covers what lies past the last row and column, which WA_OpaquePaintEvent
    // leaves to this method.
    p.fillRect(area, palette().color(QPalette::Base));
    const TGridRect sel = Selection();
    const int width = viewport()->width();
    const int height = viewport()->height();

    // Rows: the fixed ones, then the scrolled ones from topRow_ on.
    for (std::int32_t row = fixedRows_ > 0 ? 0 : topRow_, y = 0; row < RowCount() && y < height;) {
        // Cells outside the exposed area are skipped, but y and x still advance past them.
        if (y + RowPitch() > area.top() && y <= area.bottom()) {
            for (int column = fixedCols_ > 0 ? 0 : leftCol_, x = 0; column < ColCount() && x < width;) {
                if (x + ColPitch() > area.left() && x <= area.right()) {
                    const bool fixedCell = column < fixedCols_ || row < fixedRows_;
                    const bool selected = !fixedCell && column >= sel.Left && column <= sel.Right && row >= sel.Top &&
                                          row <= sel.Bottom;
                    DrawCell(p, QRect(x, y, colWidth_, rowHeight_), column, row, fixedCell, selected,
                             column == col_ && row == row_);
                }
                x += ColPitch();
                column = (column + 1 == fixedCols_) ? leftCol_ : column + 1;
            }
        }
        y += RowPitch();
        row = (row + 1 == fixedRows_) ? topRow_ : row + 1;
    }
}

void TStringGrid::MakeVisible(int column, std::int32_t row) {
    if (row >= fixedRows_) {
        const std::int32_t rows = std::max<std::int32_t>(FullVisibleRows(), 1);
        // The view scrolls only as far as needed: top row 10, 12 whole rows and row 25 give
        // SetTopRow(14), making row 25 the last whole row.
        if (row < topRow_) SetTopRow(row);
        else if (row >= topRow_ + rows) SetTopRow(row - rows + 1);
    }
    if (column >= fixedCols_) {
        const int cols = std::max(FullVisibleCols(), 1);
        if (column < leftCol_) SetLeftCol(column);
        else if (column >= leftCol_ + cols) SetLeftCol(column - cols + 1);
    }
}

void TStringGrid::MoveCurrent(int column, std::int32_t row, bool extend) {
    // Targets beyond the grid or inside the fixed part are clamped, so moving up from the first
    // scrollable row stays on it.
    col_ = Clamp(column, fixedCols_, ColCount() - 1);
    row_ = Clamp(row, fixedRows_, RowCount() - 1);
    if (!extend) {
        // Without extend the anchor follows, and the selection is the current cell alone.
        anchorCol_ = col_;
        anchorRow_ = row_;
    }
    MakeVisible(col_, row_);
    viewport()->update();
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    int column = 0;
    std::int32_t row = 0;
    if (!CellAt(event->position().toPoint(), column, row)) return;
    // A click on a heading cell selects nothing.
    if (column < fixedCols_ || row < fixedRows_) return;
    // With Shift the anchor stays, and the click extends the selection.
    MoveCurrent(column, row, event->modifiers() & Qt::ShiftModifier);
    dragging_ = true;
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint pt = event->position().toPoint();
    // Outside the scrolled area the selection grows by one cell a move.
    int column = col_;
    std::int32_t row = row_;
    int c = 0;
    std::int32_t r = 0;
    const bool inside = CellAt(pt, c, r);
    if (pt.y() >= viewport()->height()) row = row_ + 1;
    else if (pt.y() < FixedHeight()) row = row_ > topRow_ ? row_ - 1 : topRow_ - 1;
    else if (inside || pt.y() >= 0) row = inside ? r : row_;
    if (pt.x() >= viewport()->width()) column = col_ + 1;
    else if (pt.x() < FixedWidth()) column = col_ > leftCol_ ? col_ - 1 : leftCol_ - 1;
    else if (inside) column = c;
    // An unchanged target costs no move and no repaint; the anchor stays.
    if (column != col_ || row != row_) MoveCurrent(column, row, true);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    // The platform's copy keys, and the keyboard's own Copy key (XF86Copy),
    // which the toolkit's standard Copy sequence leaves out on X11.
    if (event->matches(QKeySequence::Copy) || event->key() == Qt::Key_Copy) {
        // The grid only emits the signal; whoever is connected copies the selection.
        emit CopyRequested();
        event->accept();
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const std::int32_t page = std::max<std::int32_t>(FullVisibleRows(), 1);
    // Adds with saturation, so a page step near the int32 limits cannot overflow; MoveCurrent
    // clamps the result to the grid.
    const auto step = [](std::int32_t v, std::int32_t d) {
        const long long s = static_cast<long long>(v) + d;
        return static_cast<std::int32_t>(std::clamp<long long>(s, INT32_MIN, INT32_MAX));
    };
    switch (event->key()) {
    case Qt::Key_Up: MoveCurrent(col_, row_ - 1, extend); break;
    case Qt::Key_Down: MoveCurrent(col_, row_ + 1, extend); break;
    case Qt::Key_Left: MoveCurrent(col_ - 1, row_, extend); break;
    case Qt::Key_Right: MoveCurrent(col_ + 1, row_, extend); break;
    case Qt::Key_PageUp:
        // The view and the current cell move by the same page, so the cell keeps its place on
        // screen unless a clamp stops the scroll.
        SetTopRow(step(topRow_, -page));
        MoveCurrent(col_, step(row_, -page), extend);
        break;
    case Qt::Key_PageDown:
        SetTopRow(step(topRow_, page));
        MoveCurrent(col_, step(row_, page), extend);
        break;
    case Qt::Key_Home:
        // Home goes to the first scrollable column; with Ctrl also to the first scrollable row.
        MoveCurrent(fixedCols_, ctrl ? fixedRows_ : row_, extend);
        break;
    case Qt::Key_End:
        // End goes to the last column; with Ctrl also to the last row.
        MoveCurrent(ColCount() - 1, ctrl ? RowCount() - 1 : row_, extend);
        break;
    // Other keys go to the scroll area and are not accepted here.
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

void TStringGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Gaining or losing the focus shows or hides the dotted frame, so the viewport is repainted.
    viewport()->update();
}

void TStringGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TStringGrid::wheelEvent(QWheelEvent* event) {
    // One notch is 120 units and scrolls three rows, away from the user meaning up: one notch at
    // top row 40 gives 37. Smaller deltas give 0 steps and go to the scroll area.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) {
        SetTopRow(topRow_ - 3 * steps);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

}  // namespace pelvaro::qt
