// The open and save dialogs of the main window (Qt's own dialogs, the same on
// every desktop). Each remembers the full path chosen last and offers it as
// the initial file name the next time.
#pragma once

#include <QString>
#include <optional>

class QFileDialog;
class QWidget;

namespace pelvaro::qt {

// Open: one file type listed as "Text File (*,txt; *.prn)" that shows the
// *.txt and *.prn names; a typed name of a missing file is returned as well.
void ConfigureOpenDialog(QFileDialog& dialog, const QString& lastPath);
// Save: the types Kfl and Kmv (Kfl selected), default suffix kfl, and a
// question before an existing file is replaced.
void ConfigureSaveDialog(QFileDialog& dialog, const QString& lastPath);

class TFileDialog {
public:
    enum class TKind { Open, Save };
    explicit TFileDialog(TKind kind) : kind_(kind) {}

    // Runs the dialog modally: the chosen full path, or nothing on cancel.
    std::optional<QString> Execute(QWidget* parent);
    const QString& LastPath() const { return lastPath_; }

private:
    TKind kind_;
    QString lastPath_;
};

}  // namespace pelvaro::qt
