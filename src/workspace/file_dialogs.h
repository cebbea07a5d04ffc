#pragma once
// The main window's file dialogs: projects ("*.led") and project packages
// ("*.lez"), each with its one filter; a name typed without an extension gets
// the filter's. Saving over an existing file asks first.
#include <QString>

class QWidget;

enum class file_dialog { open_project, save_project, open_package, save_package };

// The chosen file, empty when the operator cancelled.
QString run_file_dialog(QWidget* owner, file_dialog kind);
