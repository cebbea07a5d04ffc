// The main window's controller-settings commands: the brightness dialog (menu
// and tool button) and the timer-switch dialog, each shown modally with
// nothing before or after.
#include "link/dialogs/TimerForSwitch.h"
#include "link/dialogs/bright.h"
#include "mainform.h"
#include "ui_mainform.h"
#include "window_table.h"

void TForm1::bind_controller_settings_commands() {
    connect(ui->N12, &QAction::triggered, this, &TForm1::N12Click);
    connect(ui->btn_light, &QAction::triggered, this, &TForm1::sbtn_lightClick);
    connect(ui->N45, &QAction::triggered, this, &TForm1::N45Click);
}

void TForm1::N12Click() {
    if (auto* dialog = created_window_as<TForm12>(QStringLiteral("TForm12"))) dialog->exec();
}

void TForm1::sbtn_lightClick() { N12Click(); }

void TForm1::N45Click() {
    if (auto* dialog = created_window_as<TForm18>(QStringLiteral("TForm18"))) dialog->exec();
}
