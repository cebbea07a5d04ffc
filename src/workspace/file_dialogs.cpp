#include "file_dialogs.h"

#include <QFileDialog>

QString run_file_dialog(QWidget* owner, file_dialog kind) {
    const bool project = kind == file_dialog::open_project || kind == file_dialog::save_project;
    const bool saving = kind == file_dialog::save_project || kind == file_dialog::save_package;
    const QString extension = project ? QStringLiteral("led") : QStringLiteral("lez");
    QFileDialog dialog(owner);
    dialog.setNameFilter(QStringLiteral("*.%1 (*.%1)").arg(extension));
    dialog.setDefaultSuffix(extension);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}
