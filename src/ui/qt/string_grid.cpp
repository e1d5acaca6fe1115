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

TStringGrid::TStringGrid(QWidget* parent) : QAbstractScrollArea(parent), cells_(5, 5) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    Reshape(1, 1);
}

void TStringGrid::Reshape(int fixedCols, std::int32_t fixedRows) {
    ui::TGridShape shape;
    shape.Columns = cells_.Columns();
    shape.Rows = cells_.Rows();
    shape.FixedColumns = std::clamp(fixedCols, 0, shape.Columns - 1);
    shape.FixedRows = std::clamp<std::int32_t>(fixedRows, 0, shape.Rows - 1);
    // Whole scrolling cells beside the fixed ones.
    const int roomX = std::max(viewport()->width() - shape.FixedColumns * ColPitch(), 0);
    const int roomY = std::max(viewport()->height() - static_cast<int>(shape.FixedRows) * RowPitch(), 0);
    shape.VisibleColumns = ColPitch() > 0 ? roomX / ColPitch() : 0;
    shape.VisibleRows = RowPitch() > 0 ? roomY / RowPitch() : 0;
    nav_.SetShape(shape);
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetColCount(int count) {
    count = std::max(count, 1);
    const int fixed = count <= FixedCols() ? count - 1 : FixedCols();
    cells_.Resize(count, cells_.Rows());
    Reshape(fixed, FixedRows());
}

void TStringGrid::SetRowCount(std::int32_t count) {
    count = std::max<std::int32_t>(count, 1);
    const std::int32_t fixed = count <= FixedRows() ? count - 1 : FixedRows();
    // Resize first: if memory runs out, nothing has changed.
    cells_.Resize(cells_.Columns(), count);
    Reshape(FixedCols(), fixed);
}

void TStringGrid::SetFixedCols(int count) { Reshape(count, FixedRows()); }

void TStringGrid::SetFixedRows(std::int32_t count) { Reshape(FixedCols(), count); }

void TStringGrid::SetDefaultColWidth(int width) {
    colWidth_ = std::max(width, 0);
    Reshape(FixedCols(), FixedRows());
}

void TStringGrid::SetDefaultRowHeight(int height) {
    rowHeight_ = std::max(height, 0);
    Reshape(FixedCols(), FixedRows());
}

void TStringGrid::SetCell(int column, std::int32_t row, std::string_view text) {
    if (column < 0 || column >= ColCount() || row < 0 || row >= RowCount()) return;
    cells_.Set(column, row, text);
    // Only a shown cell asks for a repaint, so filling a million rows costs
    // no painting.
    const QRect r = CellRect(column, row);
    if (!r.isEmpty()) viewport()->update(r);
}

bool TStringGrid::SelectCell(int column, std::int32_t row, bool extend) {
    ui::TGridChange change;
    if (!nav_.Click(column, row, extend, change)) return false;
    Apply(change);
    return true;
}

void TStringGrid::SetTopRow(std::int32_t row) { Apply(nav_.ScrollTo(row, LeftCol())); }

void TStringGrid::SetLeftCol(int column) { Apply(nav_.ScrollTo(TopRow(), column)); }

void TStringGrid::Apply(const ui::TGridChange& change) {
    if (change.Scrolled) UpdateScrollBars();
    if (change.Scrolled || change.Selection) viewport()->update();
}

void TStringGrid::UpdateScrollBars() {
    // Setting a range may move a bar; the navigation's position is the one
    // shown, not what a bar reports in between.
    settingBars_ = true;
    const ui::TGridShape& shape = nav_.Shape();
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, nav_.MaxTopRow() - shape.FixedRows);
    v->setPageStep(std::max<std::int32_t>(shape.VisibleRows, 1));
    v->setSingleStep(1);
    v->setValue(TopRow() - shape.FixedRows);
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, nav_.MaxLeftColumn() - shape.FixedColumns);
    h->setPageStep(std::max(shape.VisibleColumns, 1));
    h->setSingleStep(1);
    h->setValue(LeftCol() - shape.FixedColumns);
    settingBars_ = false;
}

void TStringGrid::scrollContentsBy(int, int) {
    if (!settingBars_) nav_.ScrollTo(FixedRows() + verticalScrollBar()->value(), FixedCols() + horizontalScrollBar()->value());
    viewport()->update();
}

void TStringGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Reshape(FixedCols(), FixedRows());
}

bool TStringGrid::ColumnLeft(int column, int& x) const {
    if (column < 0 || column >= ColCount()) return false;
    if (column < FixedCols()) {
        x = column * ColPitch();
    } else {
        if (column < LeftCol()) return false;
        const long long px = static_cast<long long>(FixedWidth()) + static_cast<long long>(column - LeftCol()) * ColPitch();
        if (px >= viewport()->width()) return false;
        x = static_cast<int>(px);
    }
    return x < viewport()->width();
}

bool TStringGrid::RowTop(std::int32_t row, int& y) const {
    if (row < 0 || row >= RowCount()) return false;
    if (row < FixedRows()) {
        y = static_cast<int>(row) * RowPitch();
    } else {
        if (row < TopRow()) return false;
        const long long py = static_cast<long long>(FixedHeight()) + static_cast<long long>(row - TopRow()) * RowPitch();
        if (py >= viewport()->height()) return false;
        y = static_cast<int>(py);
    }
    return y < viewport()->height();
}

QRect TStringGrid::CellRect(int column, std::int32_t row) const {
    int x = 0, y = 0;
    // The row first: filling a table tests a million rows that are not shown.
    if (!RowTop(row, y) || !ColumnLeft(column, x)) return {};
    return QRect(x, y, colWidth_, rowHeight_);
}

bool TStringGrid::CellAt(const QPoint& point, int& column, std::int32_t& row) const {
    const int x = point.x(), y = point.y();
    if (x < 0 || y < 0 || ColPitch() <= 0 || RowPitch() <= 0) return false;
    long long c = x < FixedWidth() ? x / ColPitch() : LeftCol() + (x - FixedWidth()) / ColPitch();
    long long r = y < FixedHeight() ? y / RowPitch() : TopRow() + static_cast<long long>((y - FixedHeight()) / RowPitch());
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
    if (current && selected && hasFocus()) {
        QPen frame(fore, 1);
        frame.setCosmetic(true);
        frame.setDashPattern({1, 1});
        p.setPen(frame);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

void TStringGrid::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    p.setFont(font());
    const QRect area = event->rect();
    p.fillRect(area, palette().color(QPalette::Base));
    const TGridRect sel = Selection();
    const int width = viewport()->width();
    const int height = viewport()->height();

    // Rows: the fixed ones, then the scrolled ones from TopRow() on.
    for (std::int32_t row = FixedRows() > 0 ? 0 : TopRow(), y = 0; row < RowCount() && y < height;) {
        if (y + RowPitch() > area.top() && y <= area.bottom()) {
            for (int column = FixedCols() > 0 ? 0 : LeftCol(), x = 0; column < ColCount() && x < width;) {
                if (x + ColPitch() > area.left() && x <= area.right()) {
                    const bool fixedCell = column < FixedCols() || row < FixedRows();
                    const bool selected = !fixedCell && column >= sel.Left && column <= sel.Right && row >= sel.Top &&
                                          row <= sel.Bottom;
                    DrawCell(p, QRect(x, y, colWidth_, rowHeight_), column, row, fixedCell, selected,
                             column == Col() && row == Row());
                }
                x += ColPitch();
                column = (column + 1 == FixedCols()) ? LeftCol() : column + 1;
            }
        }
        y += RowPitch();
        row = (row + 1 == FixedRows()) ? TopRow() : row + 1;
    }
}

ui::TDragAxis TStringGrid::DragColumn(int x) const {
    if (x >= viewport()->width()) return {ui::TDragSide::After, 0};
    if (x < FixedWidth()) return {ui::TDragSide::Before, 0};
    int column = 0;
    std::int32_t row = 0;
    if (CellAt(QPoint(x, FixedHeight()), column, row)) return {ui::TDragSide::On, column};
    return {};
}

ui::TDragAxis TStringGrid::DragRow(int y) const {
    if (y >= viewport()->height()) return {ui::TDragSide::After, 0};
    if (y < FixedHeight()) return {ui::TDragSide::Before, 0};
    int column = 0;
    std::int32_t row = 0;
    if (CellAt(QPoint(FixedWidth(), y), column, row)) return {ui::TDragSide::On, row};
    return {};
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    int column = 0;
    std::int32_t row = 0;
    if (!CellAt(event->position().toPoint(), column, row)) return;
    ui::TGridChange change;
    if (!nav_.Click(column, row, event->modifiers() & Qt::ShiftModifier, change)) return;
    Apply(change);
    dragging_ = true;
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint pt = event->position().toPoint();
    Apply(nav_.Drag(DragColumn(pt.x()), DragRow(pt.y())));
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    // The platform's copy keys, and the keyboard's own Copy key (XF86Copy),
    // which the toolkit's standard Copy sequence leaves out on X11.
    if (event->matches(QKeySequence::Copy) || event->key() == Qt::Key_Copy) {
        emit CopyRequested();
        event->accept();
        return;
    }
    ui::TGridKey key;
    switch (event->key()) {
    case Qt::Key_Up: key = ui::TGridKey::Up; break;
    case Qt::Key_Down: key = ui::TGridKey::Down; break;
    case Qt::Key_Left: key = ui::TGridKey::Left; break;
    case Qt::Key_Right: key = ui::TGridKey::Right; break;
    case Qt::Key_PageUp: key = ui::TGridKey::PageUp; break;
    case Qt::Key_PageDown: key = ui::TGridKey::PageDown; break;
    case Qt::Key_Home: key = ui::TGridKey::Home; break;
    case Qt::Key_End: key = ui::TGridKey::End; break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    Apply(nav_.Key(key, event->modifiers() & Qt::ShiftModifier, event->modifiers() & Qt::ControlModifier));
    event->accept();
}

void TStringGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TStringGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TStringGrid::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) {
        SetTopRow(TopRow() - 3 * steps);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

}  // namespace pelvaro::qt
