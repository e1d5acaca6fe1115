// The open and save dialogs.
#include "qt/file_dialogs.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QStringList>

#include "commands/ui_texts.h"
#include "qt/busy_cursor.h"

namespace pelvaro::qt {

namespace {

// Qt reads the patterns of a file type from its listed name, which here is
// "*,txt;" and "*.prn": the dialog's file model gets the real patterns
// instead, also each time the type is chosen again.
void ApplyOpenPatterns(QFileDialog& dialog) {
    const QStringList patterns{ui::kOpenFilterPatterns[0], ui::kOpenFilterPatterns[1]};
    const auto apply = [&dialog, patterns] {
        for (QFileSystemModel* model : dialog.findChildren<QFileSystemModel*>()) model->setNameFilters(patterns);
    };
    apply();
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [apply](const QString&) { apply(); });
}

void ConfigureCommon(QFileDialog& dialog, const QString& lastPath) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setSizeGripEnabled(true);
    if (!lastPath.isEmpty()) dialog.selectFile(lastPath);
}

}  // namespace

void ConfigureOpenDialog(QFileDialog& dialog, const QString& lastPath) {
    dialog.setWindowTitle(ui::kOpenDialogTitle);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(ui::kOpenFilterName);
    ConfigureCommon(dialog, lastPath);
    ApplyOpenPatterns(dialog);
}

void ConfigureSaveDialog(QFileDialog& dialog, const QString& lastPath) {
    dialog.setWindowTitle(ui::kSaveDialogTitle);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({ui::kSaveFilterKfl, ui::kSaveFilterKmv});
    dialog.selectNameFilter(ui::kSaveFilterKfl);
    dialog.setDefaultSuffix(ui::kSaveDefaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    ConfigureCommon(dialog, lastPath);
}

std::optional<QString> TFileDialog::Execute(QWidget* parent) {
    TBusyCursor::TPause pause;
    QFileDialog dialog(parent);
    if (kind_ == TKind::Open) {
        ConfigureOpenDialog(dialog, lastPath_);
    } else {
        ConfigureSaveDialog(dialog, lastPath_);
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    lastPath_ = chosen.front();
    return lastPath_;
}

}  // namespace pelvaro::qt
