// Command logic of the main window.
#include "commands/form_tollivar.h"

#include <cstdint>
#include <string>

#include "commands/application_title.h"
#include "commands/ui_texts.h"
#include "faultdata/number_text.h"
#include "files/input_reader.h"
#include "files/output_writer.h"
#include "platform/errors.h"

namespace pelvaro::ui {

void TFormTollivar::FormCreate() {
    SetupGrid(kInitialDataRows);
    ResizeData(dataSet_, kInitialDataRows - 1);
    dataSet_.DataCount = 0;
}

void TFormTollivar::SetupGrid(std::int32_t n) {
    // Row 0 for the headers, rows 1 to n for the records (n + 1 kept from
    // overflowing).
    window_.SetRowCount(n < INT32_MAX ? n + 1 : n);
    for (int column = 1; column <= 8; ++column) window_.SetCell(column, 0, kColumnHeaders[column - 1]);
    // Only the data rows are numbered; cell (0, 0) stays as it is.
    const std::int32_t rows = window_.RowCount();
    for (std::int32_t r = 1; r < rows; ++r) window_.SetCell(0, r, WholeNumberText(r));
}

void TFormTollivar::Open1Click() {
    const std::optional<std::string> chosen = window_.ChooseFileToOpen();
    if (!chosen) return;
    OpenFile(*chosen);
}

void TFormTollivar::FormDropFiles(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    OpenFile(paths.front());
}

void TFormTollivar::OpenFile(const std::string& path) {
    // Only the counting pass is guarded: a malformed or unreadable file
    // changes nothing.
    std::int32_t count = 0;
    try {
        count = CountRecords(path);
    } catch (const EInOutError&) {
        window_.ShowMessage(kInvalidDataFormat);
        return;
    }

    window_.SetCaption(std::string(kCaptionPrefix) + std::string(FileNameOfPath(path)) + kCaptionSuffix);
    window_.SetStatusText(kStatusPrefix + WholeNumberText(count));
    ResizeData(dataSet_, count);
    dataSet_.DataCount = count;
    SetupGrid(count);

    ReadRecords(path, count, dataSet_.Data);
    ShowInputAngles(dataSet_, window_);
    ComputeFaultPlanes(dataSet_, window_);
    ComputeSlipLines(dataSet_, window_);
#if PELVARO_HAVE_PLOT
    stereonet_.DataOpened(dataSet_, path);
    stress_.DataOpened(dataSet_, path);
#endif
}

void TFormTollivar::MenuSaveClick() {
    const std::optional<std::string> chosen = window_.ChooseFileToSave();
    if (!chosen) return;
    WriteRecords(*chosen, dataSet_);
}

void TFormTollivar::MenuExitClick() { window_.EndApplication(); }

void TFormTollivar::MenuAboutClick() { window_.ShowAboutWindow(); }

void TFormTollivar::StringGrid1Copy() {
    const TCellRange range = window_.SelectedCells();
    std::string text;
    for (std::int32_t row = range.Top; row <= range.Bottom; ++row) {
        for (int column = range.Left; column <= range.Right; ++column) {
            if (column > range.Left) text += '\t';
            text += window_.CellText(column, row);
        }
        text += '\n';
    }
    window_.CopyToClipboard(text);
}

}  // namespace pelvaro::ui
