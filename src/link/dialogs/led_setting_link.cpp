// The screen-parameter dialog's link settings, its commands to the
// controller, its closing and its captions.
#include <QLineEdit>

#include "link/dialogs/led_setting.h"
#include "link/scan_files.h"
#include "link/serial_port_names.h"
#include "link/screen_params.h"
#include "link/screen_setup.h"
#include "model/Struct.h"
#include "model/region_layout.h"
#include "model/services.h"
#include "ui_led_setting.h"
#include "widgets/typed_spin_box.h"

namespace {
// Mode 3 (USB) gets Save from the language file's USB section; every other mode gets Close from
// its Brightness section. Each lookup goes through language_text_or with the fallback texts
// listed.
QString close_caption(bool usb) {
    return usb ? language_text_or(QStringLiteral("USB"), QStringLiteral("Save"), QStringLiteral("Save"),
                                  QStringLiteral("保存"))
               : language_text_or(QStringLiteral("Brightness"), QStringLiteral("Close"), QStringLiteral("Close"),
                                  QStringLiteral("关闭"));
}
}  // namespace

// A button stays off while its own send runs, whatever else changes.
void TForm10::update_send_buttons() {
    // Mode 3 is the USB link, and neither button sends over it. The parameter button also needs
    // colour modes on offer, since sbtn_sendClick refuses without them. Each button checks only
    // its own send, so a running scan send leaves Write Parameters usable, and the other way
    // round.
    const bool usb = selected_link_mode() == 3;
    ui_->sbtn_send->setEnabled(sending_allowed_ && !usb && colour_modes_offered_ && !sending_params_);
    ui_->sbtn_setting->setEnabled(sending_allowed_ && !usb && !sending_scan_);
}

// Shows the settings group of the chosen link mode: 0 the serial group, 1 the network group, 2
// neither, and any other (3, USB) neither, with the close button captioned Save. Modes 0 and 1 set
// the caption back to Close.
void TForm10::cbb_modeChange() {
    control_card_struct* c = card();
    if (ui_->cbb_mode->currentIndex() < 0 || !c) return;
    const int mode = selected_link_mode();
    QGroupBox* com = ui_->grp_com_set;
    QGroupBox* net = ui_->grp_net_set;
    if (mode == 0 || mode == 1) {
        // When the network group has another parent than the serial group, it is moved under that
        // parent at the serial group's position, so whichever of the two is shown occupies the
        // same spot.
        if (net->parentWidget() != com->parentWidget()) {
            net->setParent(com->parentWidget());
            net->move(com->pos());
        }
        ui_->sbtn_close->setText(close_caption(false));
    }
    switch (mode) {
    case 0:
        net->hide();
        com->show();
        break;
    case 1:
        (c->Screen_Net_Mode == 0 ? ui_->rg_net_mode_0 : ui_->rg_net_mode_1)->setChecked(true);
        com->hide();
        net->show();
        // setChecked emits no clicked signal, so the handler is called directly to show the
        // address fields of the record's net mode. It does nothing while loading_flag holds 85.
        rg_net_modeClick();
        break;
    case 2:
        com->hide();
        net->hide();
        break;
    default:
        com->hide();
        net->hide();
        ui_->sbtn_close->setText(close_caption(true));
        break;
    }
    update_send_buttons();
    // While loading_flag holds 85 only the widgets change; otherwise the mode index is stored as
    // Screen_Mode.
    if (loading_flag != 85) c->Screen_Mode = mode;
}

// Direct mode (rg_net_mode_0) shows the Ethernet adapter list and hides the IP address and port;
// the other mode does the reverse. With neither button checked nothing changes. Each direct choice
// refills the list from the provider and selects its first entry, or none when it is empty.
void TForm10::rg_net_modeClick() {
    control_card_struct* c = card();
    const bool direct = ui_->rg_net_mode_0->isChecked();
    if (loading_flag == 85 || !c || (!direct && !ui_->rg_net_mode_1->isChecked())) return;
    for (QWidget* w : {static_cast<QWidget*>(ui_->lbl_ip_a), static_cast<QWidget*>(ui_->edt_ip_a),
                       static_cast<QWidget*>(ui_->lbl_ip_port), static_cast<QWidget*>(ui_->ud_ip_port)})
        w->setVisible(!direct);
    ui_->lbl_network->setVisible(direct);
    ui_->cbb_network->setVisible(direct);
    if (direct) {
        ui_->cbb_network->clear();
        ui_->cbb_network->addItems(ethernet_adapters ? ethernet_adapters() : QStringList());
        ui_->cbb_network->setCurrentIndex(ui_->cbb_network->count() > 0 ? 0 : -1);
    }
    // Stored as 0 for direct and 1 otherwise, the values cbb_modeChange reads back to pick the
    // button to check.
    c->Screen_Net_Mode = direct ? 0 : 1;
}

void TForm10::cbb_noChange() {
    control_card_struct* c = card();
    // A typed text that names no listed port changes nothing.
    const int index = ui_->cbb_no->currentIndex();
    if (loading_flag == 85 || !c || index < 0 || ui_->cbb_no->itemText(index) != ui_->cbb_no->currentText()) return;
    c->Screen_Com = ui_->cbb_no->currentText();
    // The controller name is stored with the port, when one is chosen, and the port number is
    // derived from the port name.
    if (ui_->cbb_control->currentIndex() >= 0) c->Screen_Control = ui_->cbb_control->currentText();
    c->com_port_number = ledlink::port_number(c->Screen_Com);
}

void TForm10::show_port(const QString& name) {
    QComboBox* no = ui_->cbb_no;
    int index = no->findText(name);
    if (index < 0 && !ledlink::serial_port_device(name, serial_ports ? serial_ports() : QList<serial_port_entry>())
                          .isEmpty()) {
        no->addItem(name);
        index = no->count() - 1;
    }
    no->setCurrentIndex(index);
    if (index < 0) no->setEditText(QString());
}

// A typed name is taken as the port when the list holds it or it names a
// serial line; anything else is refused, saying why, and the box shows the
// port kept.
void TForm10::cbb_noExit() {
    control_card_struct* c = card();
    if (loading_flag == 85 || !c) return;
    const QString typed = ui_->cbb_no->currentText().trimmed();
    // The comparison uses the trimmed text. An empty entry, or the port already stored, is left as
    // it is without a check.
    if (typed.isEmpty() || typed == c->Screen_Com) return;
    const plat::terminal_check check =
        ledlink::serial_port_check(typed, serial_ports ? serial_ports() : QList<serial_port_entry>());
    // Any check result except serial_line refuses the name. The box goes back to the stored
    // Screen_Com, and port_refusal_text explains the result for the typed name.
    if (check != plat::terminal_check::serial_line) {
        show_port(c->Screen_Com);
        message_box(ledlink::port_refusal_text(typed, check));
        return;
    }
    // show_port lists an accepted name that is missing, so cbb_noChange then finds item text equal
    // to the current text and stores it.
    show_port(typed);
    cbb_noChange();
}

void TForm10::cbb_btlChange() {
    control_card_struct* c = card();
    // Only a listed baud rate is stored, as its text.
    if (loading_flag == 85 || !c || ui_->cbb_btl->currentIndex() < 0) return;
    c->Screen_ComB = ui_->cbb_btl->currentText();
}

void TForm10::edt_ip_aChange() {
    // Every edit of the address field is stored as typed; nothing here checks its form.
    if (control_card_struct* c = card(); c && loading_flag != 85) c->Screen_IP = ui_->edt_ip_a->text();
}

// ---------------------------------------------------------------------------
// Commands

void TForm10::sbtn_sendClick() {
    // Checked before the link, so the reason is shown even when no link is set.
    if (!colour_modes_offered_) {
        message_box(screensetup::no_colour_mode_text());
        return;
    }
    link_context* l = link();
    if (!l) return;
    // Set before the send starts and cleared in its completion callback whatever the result, so
    // the button stays off for the whole send.
    sending_params_ = true;
    update_send_buttons();
    // Built from the widgets' current values; colour mode, OE polarity and data polarity go as
    // their combo indexes.
    const QByteArray block = screenparam::screen_param_block(ui_->edt_name->text(), ui_->ud_width->value(),
                                                             ui_->ud_height->value(), ui_->cbb_color->currentIndex(),
                                                             ui_->cbb_oe->currentIndex(), ui_->cbb_da->currentIndex());
    screenparam::send_screen_params(*l, block, [this](bool) {
        sending_params_ = false;
        update_send_buttons();
    });
}

void TForm10::sbtn_set_timeClick() {
    // Sends local_now() at the moment of the click. No button state changes, and nothing happens
    // without a link.
    if (link_context* l = link()) screenparam::send_clock(*l, local_now());
}

void TForm10::sbtn_settingClick() {
    const int index = ui_->cbb_scan->currentIndex();
    link_context* l = link();
    if (index < 0 || !l) return;
    sending_scan_ = true;
    update_send_buttons();
    // The index chosen in cbb_scan picks the name at the same index in cbb_scan_file, which is
    // then prefixed with the scan folder.
    scanfile::send_scan_file(*l, scanfile::scan_folder() + ui_->cbb_scan_file->itemText(index),
                             [this](scanfile::scan_send_result) {
                                 sending_scan_ = false;
                                 update_send_buttons();
                             });
}

void TForm10::sbtn_closeClick() { close(); }

void TForm10::done(int result) {
    // closing_ lets the save-and-refresh run only once, even if done is reached again.
    // finish_typing runs before FormClose reads the widgets.
    if (!closing_) {
        closing_ = true;
        finish_typing(this);
        FormClose();
    }
    QDialog::done(result);
}

void TForm10::FormClose() {
    // Without a workspace provider the targets are empty. Regions are refitted to the screen, and
    // the screen is laid out again, only when size_edited is 1.
    const screen_ui_targets targets = workspace ? workspace() : screen_ui_targets();
    apply_screen_to_ui(targets);
    if (size_edited == 1) {
        if (play_list_struct* programs = card_play_list()) fit_screen_regions(*programs);
        if (const control_card_struct* c = card()) relayout_screen(*c, targets);
    }
    // Last, so that the dialog's own texts stand when laying out again has
    // shown the screen node.
    if (screen_page_sink* page = targets.attributes) {
        // The rows are the controller, then the size row, then a link row only when
        // summary_link_row returns one for the mode.
        QStringList rows = {ui_->cbb_control->currentText(),
                            screensetup::summary_size_row(ui_->ud_width->value(), ui_->ud_height->value(),
                                                          ui_->cbb_color->currentText())};
        if (const auto row = screensetup::summary_link_row(selected_link_mode(), ui_->cbb_no->currentText(),
                                                           ui_->cbb_btl->currentText(), ui_->cbb_mode->currentText(),
                                                           ui_->edt_ip_a->text()))
            rows << *row;
        page->fill_screen_summary(rows);
    }
}

// ---------------------------------------------------------------------------
// Captions

void TForm10::load_captions() {
    if (!has_language_file()) return;
    const QString setup = QStringLiteral("Setup");
    auto text = [&](const char* key, const char* def) {
        return language_text(setup, QString::fromLatin1(key), QString::fromLatin1(def));
    };
    const QString caption = text("ParametersSetting", "Parameters Setting");
    setWindowTitle(caption);
    ui_->pgc1->setTabText(ui_->pgc1->indexOf(ui_->ts1), caption);
    // Every load of the captions resets the screen name field to the translated word Screen
    // followed by -1, replacing the name shown.
    ui_->edt_name->setText(language_text(QStringLiteral("Text"), QStringLiteral("Screen"), QStringLiteral("Screen")) +
                           QStringLiteral("-1"));
    ui_->grp_control->setTitle(text("ControllerParameters", "Controller Parameters"));
    ui_->lbl_control->setText(text("Controller", "Controller"));
    ui_->lbl_mode->setText(text("CommunicationMode", "Communication Mode"));
    ui_->lbl_no->setText(text("SerialPorts", "Serial Ports"));
    ui_->lbl_btl->setText(text("Baudrate", "Baudrate"));
    ui_->lbl_width->setText(text("Width", "Width"));
    ui_->lbl_height->setText(text("Height", "Height"));
    ui_->grp_screen->setTitle(text("ScreenParameters", "Screen Parameters"));
    ui_->lbl_name->setText(text("ScreenName", "Screen Name"));
    ui_->lbl_oe->setText(text("OePolarity", "OE Polarity"));
    ui_->lbl_da->setText(text("DataPolarity", "Data Polarity"));
    ui_->lbl_color->setText(text("ScreenColor", "Screen Color"));
    // Each row holds a language key and its fallback text. Items 0 to 2 of both combos are
    // captioned in this order.
    const char* oe[3][2] = {{"Low", "Low"}, {"Hight", "Hight"}, {"Default", "Default"}};
    const char* da[3][2] = {{"Negative", "Negative"}, {"Positive", "Positive"}, {"Default", "Default"}};
    for (int i = 0; i < 3; ++i) {
        ui_->cbb_oe->setItemText(i, text(oe[i][0], oe[i][1]));
        ui_->cbb_da->setItemText(i, text(da[i][0], da[i][1]));
    }
    ui_->sbtn_set_time->setText(text("CorrectTime", "Correct Time"));
    ui_->sbtn_send->setText(text("WriteParameters", "Write Parameters"));
    // Both close buttons get the button section's Close, replacing a Save caption that
    // cbb_modeChange set for mode 3 until the mode changes again.
    const QString close = language_text(QStringLiteral("button"), QStringLiteral("Close"), QStringLiteral("Close"));
    ui_->sbtn_close->setText(close);
    ui_->sbtn_net_close->setText(close);
    ui_->grp_scan->setTitle(text("ScanParameters", "Scan Parameters"));
    ui_->sbtn_setting->setText(text("WriteScan", "Write scan"));
    ui_->grp_net_set->setTitle(text("NetworkSetting", "Network Setting"));
    ui_->lbl_ip_a->setText(text("IPAddress", "IP address"));
}
