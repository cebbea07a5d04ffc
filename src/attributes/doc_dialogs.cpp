/*
 * Runs a Qt file dialog built from a filter string of description and pattern pairs, or the
 * caller's chooser when one is set. It reports the chosen path and the 1-based number of the pair
 * used; an empty path means cancelled.
 */
#include "doc_dialogs.h"

#include <QFileDialog>

namespace {
// Example: "Text|*.txt;*.ini|All|*.*" gives "Text (*.txt *.ini)" and "All (*.*)"; an unpaired last
// part is dropped.
QStringList qt_filters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' ')));
    return out;
}
}  // namespace

file_choice run_doc_dialog(QWidget* owner, const QString& filter, dialog_mode mode, const QString& name) {
    const QStringList filters = qt_filters(filter);
    QFileDialog dialog(owner);
    dialog.setNameFilters(filters);
    const bool saving = mode == dialog_mode::save;
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!name.isEmpty()) dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // indexOf gives -1 for a filter not in the list, which makes the reported number 0.
    return {dialog.selectedFiles().constFirst(), int(filters.indexOf(dialog.selectedNameFilter())) + 1};
}

file_choice choose_doc_file(const file_chooser& chooser, QWidget* owner, const QString& filter, dialog_mode mode,
                            const QString& name) {
    return chooser ? chooser(filter, mode, name) : run_doc_dialog(owner, filter, mode, name);
}
