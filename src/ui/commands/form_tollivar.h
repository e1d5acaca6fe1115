// Command logic of the main window: its creation handler, the table set-up and
// the menu commands Open, Save, Exit and About. It owns the data set and works
// on the window only through TWindowOperations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/stereonet.h"
#if PELVARO_HAVE_PLOT
#include "commands/stress_view.h"
#endif
#include "commands/window_operations.h"
#include "faultdata/fault_data.h"

namespace pelvaro::ui {

class TFormTollivar {
public:
    explicit TFormTollivar(TWindowOperations& window) : window_(window) {}

    // Runs once before the window is first shown: 22 rows, 21 empty records.
    void FormCreate();
    // Sizes the table to n + 1 rows and writes the headers and row numbers.
    void SetupGrid(std::int32_t n);

    void Open1Click();
    void MenuSaveClick();
    void MenuExitClick();
    void MenuAboutClick();
    // View > Stereonet; the Stereonet window's own commands are Stereonet()'s.
    void MenuStereonetClick() { stereonet_.MenuStereonetClick(); }
    TStereonetCommands& Stereonet() { return stereonet_; }
#if PELVARO_HAVE_PLOT
    // View > Stress inversion; the window's own commands are Stress()'s.
    void MenuStressClick() { stress_.MenuStressClick(); }
    TStressCommands& Stress() { return stress_; }
#endif

    // The copy key in the table: the selected rectangle as tab-separated
    // lines, one per row, as spreadsheets take them.
    void StringGrid1Copy();
    // Files dropped on the window: the first is opened as Open opens the
    // file chosen in the dialog.
    void FormDropFiles(const std::vector<std::string>& paths);

    const TDataSet& DataSet() const { return dataSet_; }
    std::int32_t DataCount() const { return dataSet_.DataCount; }

private:
    // Open from the point where the chosen file is known.
    void OpenFile(const std::string& path);

    TWindowOperations& window_;
    TDataSet dataSet_;
    TStereonetCommands stereonet_{window_};
#if PELVARO_HAVE_PLOT
    TStressCommands stress_{window_};
#endif
};

}  // namespace pelvaro::ui
