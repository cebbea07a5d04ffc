// The main window's controller-settings commands: the brightness dialog (menu
// and tool button) and the timer-switch dialog, each shown modally with
// nothing before or after; the screen-parameter dialog behind its access code
// (the first scan description chosen beforehand); the controller's clock;
// and the controller program dialog for the current screen's controller type.
#include "inputbox.h"
#include "link/dialogs/TimerForSwitch.h"
#include "link/dialogs/bright.h"
#include "link/dialogs/led_setting.h"
#include "mainform.h"
#include "model/Struct.h"
#include "model/controller_description.h"
#include "platform/keystate.h"
#include "ui_mainform.h"
#include "window_table.h"

void TForm1::bind_controller_settings_commands() {
    connect(ui->N12, &QAction::triggered, this, &TForm1::N12Click);
    connect(ui->btn_light, &QAction::triggered, this, &TForm1::sbtn_lightClick);
    connect(ui->N45, &QAction::triggered, this, &TForm1::N45Click);
    connect(ui->N6, &QAction::triggered, this, &TForm1::N6Click);
    connect(ui->N14, &QAction::triggered, this, &TForm1::N14Click);
    // The left Ctrl key lets the operator past the screen-parameter code.
    plat::track_key_state();
}

void TForm1::N12Click() {
    if (auto* dialog = created_window_as<TForm12>(QStringLiteral("TForm12"))) dialog->exec();
}

void TForm1::sbtn_lightClick() { N12Click(); }

void TForm1::N45Click() {
    if (auto* dialog = created_window_as<TForm18>(QStringLiteral("TForm18"))) dialog->exec();
}

void TForm1::N6Click() {
    auto* dialog = created_window_as<TForm10>(QStringLiteral("TForm10"));
    if (!dialog) return;
    dialog->select_first_scan();
    dialog->open_locked(TForm10::opener::main_window, language_path());
}

void TForm1::N14Click() {
    if (auto* dialog = created_window_as<TForm10>(QStringLiteral("TForm10"))) dialog->sbtn_set_timeClick();
}

// The expected type is the id "led.ctl" gives the screen's controller type.
void TForm1::N52Click() {
    const control_card_struct* card = current_control_card();
    open_controller_program_dialog(
        ledctl::controller_description().type_id_for_name(card ? card->Screen_Control : QString(), 0));
}
