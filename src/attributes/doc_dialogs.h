#pragma once
// The file dialogs of the image/text page and the text editor. A filter is
// written as the pairs "description|patterns|description|patterns..."
// (patterns separated by ';'); the choice says which pair was used, from 1.
// Tests put their own chooser in place of the dialog.
#include <QString>
#include <functional>

class QWidget;

struct file_choice {
    QString path;  // empty: cancelled
    int filter = 1;
};

enum class dialog_mode { open, save };

using file_chooser = std::function<file_choice(const QString& filter, dialog_mode mode, const QString& name)>;

// Runs the dialog; `name` is the file name a save dialog starts with.
file_choice run_doc_dialog(QWidget* owner, const QString& filter, dialog_mode mode, const QString& name = QString());

// The chooser when set, else the dialog.
file_choice choose_doc_file(const file_chooser& chooser, QWidget* owner, const QString& filter, dialog_mode mode,
                            const QString& name = QString());
