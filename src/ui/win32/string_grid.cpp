// The Win32 string grid: cells in the compact store of the Qt layer's grid,
// drawn cell by cell for the visible part only.
#include "win32/string_grid.h"

#include <windowsx.h>

#include <algorithm>
#include <string>

#include "commands/cell_fit.h"
#include "platform/unicode_win32.h"

namespace pelvaro::win32 {

namespace {

// Keeps the table's text in a compact cell store and draws it as a Win32 child window of its own,
// with one fixed column and a number of fixed header rows. Text writes, row-count changes and user
// input all funnel into a shared set of position fields: the top row and left column, and the
// anchor and current cells that span the selection. The client size is cached on WM_SIZE, and the
// visible row and column counts are derived from it. Repaints are limited to the cells that
// changed or to the dirty rectangle, so the cost of painting follows the window's size, not the
// row count.
constexpr wchar_t kClassName[] = L"PelvaroStringGrid";
constexpr int kColumns = 9;

void RegisterClassOnce() {
    static bool done = false;
    if (done) return;
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    // The class starts with the default procedure; the constructor subclasses each window only
    // after its object pointer is stored, so any message before that gets default handling.
    wc.lpfnWndProc = DefWindowProcW;  // replaced per window below
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;
    wc.lpszClassName = kClassName;
    ::RegisterClassExW(&wc);
    done = true;
}

HFONT TableFontOf(int pixels) {
    // A negative height asks for a character height of that many pixels, not a cell height.
    return ::CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH, L"ＭＳ Ｐゴシック");
}

}  // namespace

HFONT CreateTableFont() {
    const HDC dc = ::CreateCompatibleDC(nullptr);
    // The callback gives the drawn width, in pixels, of one text at one trial size. Each trial
    // font is deselected, by restoring the old font, before it is deleted, because a GDI object
    // still selected in a DC should not be deleted.
    const int pixels = ui::FittedCellFontPixels(12, [dc](int size, std::string_view text) {
        const HFONT font = TableFontOf(size);
        const HGDIOBJ old = ::SelectObject(dc, font);
        const std::wstring wide = Utf16OfCodePageText(text);
        SIZE extent {};
        ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
        ::SelectObject(dc, old);
        ::DeleteObject(font);
        return static_cast<double>(extent.cx);
    });
    ::DeleteDC(dc);
    return TableFontOf(pixels);
}

TStringGrid::TStringGrid(HWND parent, int id, RECT place, HFONT font) : font_(font), cells_(kColumns, 1) {
    RegisterClassOnce();
    // The window procedure is replaced right after creation. GWLP_USERDATA is set first so that
    // Procedure can find this object from the first message it receives.
    window_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL,
                                place.left, place.top, place.right - place.left, place.bottom - place.top, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TStringGrid::Procedure));
    MeasureClient();
    UpdateScrollBars();
}

void TStringGrid::SetRowCount(std::int32_t count) {
    // When the count does not exceed the fixed rows, the fixed rows drop to count - 1 for good.
    // For example, a count of 1 leaves no fixed rows and a single data row. The clamps below then
    // always have a low bound not above count - 1.
    if (count < 1) count = 1;
    cells_.Resize(kColumns, count);
    if (count <= fixedRows_) fixedRows_ = count - 1;
    const std::int32_t firstData = fixedRows_;
    currentRow_ = std::clamp(currentRow_, firstData, count - 1);
    anchorRow_ = std::clamp(anchorRow_, firstData, count - 1);
    topRow_ = std::clamp(topRow_, firstData, std::max(firstData, count - 1));
    // ScrollTo returns early when the clamped position is unchanged, so the scroll bars are
    // refreshed on the next line regardless, since the row range has changed.
    ScrollTo(topRow_, leftColumn_);
    UpdateScrollBars();
    ::InvalidateRect(window_, nullptr, FALSE);
}

void TStringGrid::SetCell(int column, std::int32_t row, std::string_view text) {
    cells_.Set(column, row, text);
    // Only a visible cell asks for a repaint; the passes write every cell of
    // a large file, nearly all of them out of sight.
    const bool fixedRow = row < fixedRows_;
    const bool rowShown = fixedRow || (row >= topRow_ && row < topRow_ + VisibleRows() + 1);
    if (!rowShown) return;
    const bool fixedColumn = column < 1;
    if (!fixedColumn && (column < leftColumn_ || column > leftColumn_ + VisibleColumns())) return;
    // Each cell is 50 by 20 pixels plus a 1-pixel grid line, so one step is 51 across and 21 down.
    // With leftColumn_ 3, column 4 sits in screen column 2, at x = (1 + 4 − 3) × 51 = 102. With
    // one fixed row and topRow_ 10, row 12 sits at y = (1 + 12 − 10) × 21 = 63.
    const int x = fixedColumn ? 0 : (1 + column - leftColumn_) * (kColumnWidth + 1);
    const int y = fixedRow ? row * (kRowHeight + 1) : (fixedRows_ + row - topRow_) * (kRowHeight + 1);
    RECT cell {x, y, x + kColumnWidth + 1, y + kRowHeight + 1};
    ::InvalidateRect(window_, &cell, FALSE);
}

void TStringGrid::MeasureClient() {
    RECT client;
    ::GetClientRect(window_, &client);
    clientWidth_ = client.right;
    clientHeight_ = client.bottom;
}

std::int32_t TStringGrid::VisibleRows() const {
    // Only rows below the fixed ones scroll. A 400-pixel client with one fixed row gives (400 −
    // 21) / 21 = 18 rows, and there is always at least 1.
    const int height = clientHeight_ - fixedRows_ * (kRowHeight + 1);
    return std::max(1, height / (kRowHeight + 1));
}

int TStringGrid::VisibleColumns() const {
    const int width = clientWidth_ - (kColumnWidth + 1);
    return std::max(1, width / (kColumnWidth + 1));
}

void TStringGrid::UpdateScrollBars() {
    // The vertical bar counts data rows from 0, so position 0 means topRow_ equals fixedRows_. The
    // horizontal bar maps scrolling columns 1 to 8 onto 0 to 7.
    const std::int32_t dataRows = cells_.Rows() - fixedRows_;
    SCROLLINFO v {};
    v.cbSize = sizeof v;
    v.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    v.nMin = 0;
    v.nMax = std::max(0, dataRows - 1);
    v.nPage = static_cast<UINT>(VisibleRows());
    v.nPos = topRow_ - fixedRows_;
    ::SetScrollInfo(window_, SB_VERT, &v, TRUE);
    SCROLLINFO h {};
    h.cbSize = sizeof h;
    h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    h.nMin = 0;
    h.nMax = kColumns - 2;
    h.nPage = static_cast<UINT>(VisibleColumns());
    h.nPos = leftColumn_ - 1;
    ::SetScrollInfo(window_, SB_HORZ, &h, TRUE);
}

void TStringGrid::ScrollTo(std::int32_t top, int left) {
    // The top row may go down only until the last row is in view, and never above the first data
    // row. For example, 100 rows with 18 visible give a top of at most 82.
    const std::int32_t maxTop = std::max<std::int32_t>(fixedRows_, cells_.Rows() - VisibleRows());
    const int maxLeft = std::max(1, kColumns - VisibleColumns());
    top = std::clamp(top, static_cast<std::int32_t>(fixedRows_), maxTop);
    left = std::clamp(left, 1, maxLeft);
    if (top == topRow_ && left == leftColumn_) return;
    topRow_ = top;
    leftColumn_ = left;
    UpdateScrollBars();
    ::InvalidateRect(window_, nullptr, FALSE);
}

void TStringGrid::MoveCurrent(std::int32_t row, int column, bool extend) {
    // With no data row there is no cell to select.
    if (cells_.Rows() <= fixedRows_) return;
    row = std::clamp(row, static_cast<std::int32_t>(fixedRows_), cells_.Rows() - 1);
    column = std::clamp(column, 1, kColumns - 1);
    currentRow_ = row;
    currentColumn_ = column;
    if (!extend) {
        anchorRow_ = row;
        anchorColumn_ = column;
    }
    std::int32_t top = topRow_;
    int left = leftColumn_;
    // Scrolls just enough to bring the cell into view. With 18 visible rows and top 1, row 25
    // gives a top of 25 − 18 + 1 = 8.
    if (row < top) top = row;
    if (row >= top + VisibleRows()) top = row - VisibleRows() + 1;
    if (column < left) left = column;
    if (column >= left + VisibleColumns()) left = column - VisibleColumns() + 1;
    ScrollTo(top, left);
    ::InvalidateRect(window_, nullptr, FALSE);
}

bool TStringGrid::CellAt(int x, int y, std::int32_t& row, int& column) const {
    // Returns false for the fixed column or a fixed row, since those cannot be selected. It also
    // returns false past the last column or row.
    const int c = x / (kColumnWidth + 1), r = y / (kRowHeight + 1);
    if (c < 1 || r < fixedRows_) return false;
    column = leftColumn_ + c - 1;
    row = topRow_ + r - fixedRows_;
    return column < kColumns && row < cells_.Rows();
}

void TStringGrid::Paint(HDC dc, const RECT& dirty) {
    RECT client;
    ::GetClientRect(window_, &client);
    const HGDIOBJ oldFont = ::SelectObject(dc, font_);
    ::SetBkMode(dc, TRANSPARENT);
    const HBRUSH face = ::GetSysColorBrush(COLOR_BTNFACE);
    const HBRUSH windowBrush = ::GetSysColorBrush(COLOR_WINDOW);
    const HBRUSH highlight = ::GetSysColorBrush(COLOR_HIGHLIGHT);
    const HBRUSH lines = ::GetSysColorBrush(COLOR_BTNSHADOW);
    ::FillRect(dc, &dirty, windowBrush);
    // The anchor and current cell may lie in either order, so the selected rectangle is normalized
    // before testing each cell.
    const std::int32_t rowLow = std::min(anchorRow_, currentRow_), rowHigh = std::max(anchorRow_, currentRow_);
    const int columnLow = std::min(anchorColumn_, currentColumn_), columnHigh = std::max(anchorColumn_, currentColumn_);
    const int visibleRowsOnScreen = client.bottom / (kRowHeight + 1) + 1;
    const int visibleColumnsOnScreen = client.right / (kColumnWidth + 1) + 1;
    for (int screenRow = 0; screenRow < visibleRowsOnScreen; ++screenRow) {
        const std::int32_t row = screenRow < fixedRows_ ? screenRow : topRow_ + (screenRow - fixedRows_);
        if (row >= cells_.Rows()) break;
        const int y = screenRow * (kRowHeight + 1);
        // Rows outside the dirty rectangle are skipped vertically. Columns are few and are always
        // drawn.
        if (y > dirty.bottom || y + kRowHeight + 1 < dirty.top) continue;
        for (int screenColumn = 0; screenColumn < visibleColumnsOnScreen; ++screenColumn) {
            const int column = screenColumn == 0 ? 0 : leftColumn_ + screenColumn - 1;
            if (column >= kColumns) break;
            const int x = screenColumn * (kColumnWidth + 1);
            RECT cell {x, y, x + kColumnWidth, y + kRowHeight};
            const bool fixed = column == 0 || row < fixedRows_;
            const bool selected = !fixed && row >= rowLow && row <= rowHigh && column >= columnLow && column <= columnHigh;
            ::FillRect(dc, &cell, fixed ? face : selected ? highlight : windowBrush);
            // Each cell's right and bottom 1-pixel lines fill the gap left by the 51- and 21-pixel
            // steps.
            RECT right {cell.right, y, cell.right + 1, cell.bottom + 1};
            RECT bottom {x, cell.bottom, cell.right + 1, cell.bottom + 1};
            ::FillRect(dc, &right, lines);
            ::FillRect(dc, &bottom, lines);
            const std::string_view text = cells_.Get(column, row);
            if (text.empty()) continue;
            const std::wstring wide = Utf16OfCodePageText(text);
            ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : fixed ? COLOR_BTNTEXT : COLOR_WINDOWTEXT));
            RECT inside {cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2};
            ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &inside,
                        DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    ::SelectObject(dc, oldFont);
}

LRESULT CALLBACK TStringGrid::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* grid = reinterpret_cast<TStringGrid*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // A window of this class without a stored object falls back to default handling.
    if (grid == nullptr) return ::DefWindowProcW(window, message, w, l);
    return grid->OnMessage(message, w, l);
}

LRESULT TStringGrid::OnMessage(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC dc = ::BeginPaint(window_, &ps);
        Paint(dc, ps.rcPaint);
        ::EndPaint(window_, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
        MeasureClient();
        UpdateScrollBars();
        return 0;
    // Asks the dialog manager to deliver arrow keys to the grid for moving the selection.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_VSCROLL: {
        SCROLLINFO info {};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        ::GetScrollInfo(window_, SB_VERT, &info);
        std::int32_t pos = info.nPos;
        switch (LOWORD(w)) {
        case SB_LINEUP: --pos; break;
        case SB_LINEDOWN: ++pos; break;
        case SB_PAGEUP: pos -= VisibleRows(); break;
        case SB_PAGEDOWN: pos += VisibleRows(); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: pos = info.nTrackPos; break;
        case SB_TOP: pos = 0; break;
        case SB_BOTTOM: pos = info.nMax; break;
        default: break;
        }
        // Positions are in data rows, so the fixed rows are added back. ScrollTo clamps any
        // overshoot from line or page steps.
        ScrollTo(fixedRows_ + pos, leftColumn_);
        return 0;
    }
    case WM_HSCROLL: {
        int pos = leftColumn_ - 1;
        switch (LOWORD(w)) {
        case SB_LINELEFT: --pos; break;
        case SB_LINERIGHT: ++pos; break;
        case SB_PAGELEFT: pos -= VisibleColumns(); break;
        case SB_PAGERIGHT: pos += VisibleColumns(); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: pos = HIWORD(w); break;
        default: break;
        }
        ScrollTo(topRow_, pos + 1);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // Scrolls 3 rows per wheel notch; a positive delta moves toward the top.
        const int steps = GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA;
        ScrollTo(topRow_ - 3 * steps, leftColumn_);
        return 0;
    }
    case WM_KEYDOWN: {
        // With Shift held, keyboard moves keep the anchor and extend the selection.
        const bool extend = ::GetKeyState(VK_SHIFT) < 0;
        switch (w) {
        case VK_UP: MoveCurrent(currentRow_ - 1, currentColumn_, extend); return 0;
        case VK_DOWN: MoveCurrent(currentRow_ + 1, currentColumn_, extend); return 0;
        case VK_LEFT: MoveCurrent(currentRow_, currentColumn_ - 1, extend); return 0;
        case VK_RIGHT: MoveCurrent(currentRow_, currentColumn_ + 1, extend); return 0;
        case VK_PRIOR: MoveCurrent(currentRow_ - VisibleRows(), currentColumn_, extend); return 0;
        case VK_NEXT: MoveCurrent(currentRow_ + VisibleRows(), currentColumn_, extend); return 0;
        case VK_HOME:
            // Ctrl+Home and Ctrl+End jump to the first data row or the last row; alone, they move
            // along the current row.
            MoveCurrent(::GetKeyState(VK_CONTROL) < 0 ? fixedRows_ : currentRow_, 1, extend);
            return 0;
        case VK_END:
            MoveCurrent(::GetKeyState(VK_CONTROL) < 0 ? cells_.Rows() - 1 : currentRow_, kColumns - 1, extend);
            return 0;
        case 'C':
        case VK_INSERT:
            // Ctrl+C and Ctrl+Ins: the main window copies the selection.
            if (::GetKeyState(VK_CONTROL) < 0) {
                ::SendMessageW(::GetParent(window_), WM_COPY, 0, 0);
                return 0;
            }
            break;
        default: break;
        }
        break;
    }
    case WM_LBUTTONDOWN: {
        ::SetFocus(window_);
        std::int32_t row;
        int column;
        if (CellAt(GET_X_LPARAM(l), GET_Y_LPARAM(l), row, column)) {
            // A Shift-click extends the selection from the existing anchor. The mouse capture
            // keeps the moves arriving while dragging outside the window.
            MoveCurrent(row, column, (w & MK_SHIFT) != 0);
            dragging_ = true;
            ::SetCapture(window_);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (dragging_) {
            std::int32_t row;
            int column;
            // Dragging always extends from the anchor set by the button press.
            if (CellAt(GET_X_LPARAM(l), GET_Y_LPARAM(l), row, column)) MoveCurrent(row, column, true);
        }
        return 0;
    case WM_LBUTTONUP:
        dragging_ = false;
        ::ReleaseCapture();
        return 0;
    default: break;
    }
    return ::DefWindowProcW(window_, message, w, l);
}

}  // namespace pelvaro::win32
