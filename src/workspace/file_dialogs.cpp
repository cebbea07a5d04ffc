#include "file_dialogs.h"

#include <QFileDialog>
#include <QLineEdit>

#include "model/message_text.h"
#include "model/services.h"

namespace {
// Qt's own dialog reads a typed name holding a double quote as a list of
// quoted names: "q"uote.led" was saved as "uote.led" in the dialog's folder.
// Such a name is refused with a message, and the dialog stays open.
class project_file_dialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override {
        const auto* typed = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (acceptMode() == AcceptSave && typed && typed->text().contains(QLatin1Char('"'))) {
            static constexpr message_text no_quotes{"NoQuotesInName", "A file name cannot hold a quotation mark \": %1",
                                                    u"文件名中不能有引号 \": %1"};
            message_box(language_text_or(no_quotes).arg(typed->text()));
            return;
        }
        QFileDialog::accept();
    }
};
}  // namespace

QString run_file_dialog(QWidget* owner, file_dialog kind) {
    const bool project = kind == file_dialog::open_project || kind == file_dialog::save_project;
    const bool saving = kind == file_dialog::save_project || kind == file_dialog::save_package;
    const QString extension = project ? QStringLiteral("led") : QStringLiteral("lez");
    project_file_dialog dialog(owner);
    dialog.setNameFilter(QStringLiteral("*.%1 (*.%1)").arg(extension));
    dialog.setDefaultSuffix(extension);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}
