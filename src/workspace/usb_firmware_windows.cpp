// The USB update dialog and the controller program dialog in the creation
// table. The USB dialog finds the editors behind its buttons when they are
// pressed (some are made after it) and starts with its parameter and scan
// boxes ticked when no project was reopened; the controller program dialog
// is opened by the main window and by the search dialog's pop-up.
#include "link/dialogs/Firmware.h"
#include "link/dialogs/TimerForSwitch.h"
#include "link/dialogs/bright.h"
#include "link/dialogs/led_setting.h"
#include "link/dialogs/usb_save.h"
#include "mainform.h"
#include "window_table.h"

void open_controller_program_dialog(int type_code) {
    if (auto* dialog = created_window_as<TForm15>(QStringLiteral("TForm15"))) {
        dialog->set_expected_type(type_code);
        dialog->exec();
    }
}

void register_usb_and_firmware_windows() {
    register_window(
        12, QStringLiteral("TForm13"),
        [] {
            auto* usb = new TForm13(Form1);
            usb->screen_dialog = [] { return created_window_as<TForm10>(QStringLiteral("TForm10")); };
            usb->brightness_dialog = [] { return created_window_as<TForm12>(QStringLiteral("TForm12")); };
            usb->timer_dialog = [] { return created_window_as<TForm18>(QStringLiteral("TForm18")); };
            if (Form1)
                QObject::connect(Form1, &TForm1::settings_restored, usb, [usb] {
                    if (Form1->remembered.usb_tick_param_scan) usb->tick_parameters_and_scan();
                });
            return static_cast<QWidget*>(usb);
        },
        [](QWidget* w) {
            if (auto* usb = qobject_cast<TForm13*>(w)) usb->load_captions();
        });
    register_window(14, QStringLiteral("TForm15"), [] { return static_cast<QWidget*>(new TForm15(Form1)); });
}
