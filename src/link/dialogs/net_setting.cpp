/*
 * A modal dialog edits the network configuration of one controller record and can send it to the
 * controller. exec_for binds the record only while exec runs. On each show the program causes,
 * FormShow copies the record's settings into the widgets, and done stores the widgets' settings
 * back through FormClose, so every way of closing keeps the edits. settings() is the one
 * conversion from widgets to net_settings, used both for storing and for the block that
 * btn_settingClick sends. The click handlers only enable or disable fields.
 */
#include "link/dialogs/net_setting.h"

#include <QShowEvent>

#include "model/Struct.h"
#include "model/services.h"
#include "ui_net_setting.h"
#include "widgets/typed_spin_box.h"

TForm16::TForm16(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TForm16>()) {
    ui_->setupUi(this);
    keep_enter_from_buttons(this);
    connect(ui_->chk_dhcp, &QCheckBox::clicked, this, &TForm16::chk_dhcpClick);
    connect(ui_->chk_server_mode, &QCheckBox::clicked, this, &TForm16::chk_server_modeClick);
    connect(ui_->rb_server_ip, &QRadioButton::clicked, this, &TForm16::rb_server_ipClick);
    connect(ui_->rb_server_domain, &QRadioButton::clicked, this, &TForm16::rb_server_domainClick);
    connect(ui_->chk_mac, &QCheckBox::clicked, this, &TForm16::chk_macClick);
    connect(ui_->btn_setting, &QPushButton::clicked, this, &TForm16::btn_settingClick);
}

TForm16::~TForm16() = default;

int TForm16::exec_for(control_card_struct& card) {
    // The record must outlive exec. done runs before exec returns, so FormClose still finds the
    // record bound.
    set_card(&card);
    const int r = exec();
    set_card(nullptr);
    return r;
}

void TForm16::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example when the window is restored. Only
    // shows the program causes reload the record, so unsaved edits survive them.
    if (!event->spontaneous()) FormShow();
}

void TForm16::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TForm16::FormShow() {
    const control_card_struct* c = card();
    if (!c) return;
    const net_settings s = net_settings_from_card(*c);
    ui_->chk_dhcp->setChecked(s.dhcp);
    ui_->edt_static_ip->setText(s.address);
    ui_->edt_mask->setText(s.mask);
    ui_->edt_gateway->setText(s.gateway);
    // net_settings holds ports as text. toInt turns non-numeric text into 0, and the spin box then
    // clamps that to its range.
    ui_->ud_port->setValue(s.port.toInt());
    ui_->chk_server_mode->setChecked(s.server_used);
    (s.server_by_domain ? ui_->rb_server_domain : ui_->rb_server_ip)->setChecked(true);
    ui_->edt_server_ip->setText(s.server_address);
    ui_->edt_server_domain->setText(s.domain);
    ui_->ud_server_port->setValue(s.server_port.toInt());
    ui_->edt_server_name->setText(s.server_name);
    ui_->edt_server_password->setText(s.server_password);
    ui_->ud_server_beattim->setValue(s.beat_seconds);
    // Called after filling so the enabled state follows the loaded check boxes, since setChecked
    // emits no clicked signal.
    chk_dhcpClick();
    chk_server_modeClick();
}

net_settings TForm16::settings() const {
    net_settings s;
    s.dhcp = ui_->chk_dhcp->isChecked();
    s.address = ui_->edt_static_ip->text();
    s.mask = ui_->edt_mask->text();
    s.gateway = ui_->edt_gateway->text();
    s.port = QString::number(ui_->ud_port->value());
    s.server_used = ui_->chk_server_mode->isChecked();
    // Domain mode means the IP button is not checked, so with neither radio button checked the
    // settings say domain.
    s.server_by_domain = !ui_->rb_server_ip->isChecked();
    s.server_address = ui_->edt_server_ip->text();
    s.domain = ui_->edt_server_domain->text();
    s.server_port = QString::number(ui_->ud_server_port->value());
    s.server_name = ui_->edt_server_name->text();
    s.server_password = ui_->edt_server_password->text();
    s.beat_seconds = ui_->ud_server_beattim->value();
    s.mac_given = ui_->chk_mac->isChecked();
    s.mac = ui_->edt_mac->text();
    return s;
}

void TForm16::FormClose() {
    finish_typing(this);
    if (control_card_struct* c = card()) store_net_settings(*c, settings());
}

void TForm16::chk_dhcpClick() {
    const bool fixed = !ui_->chk_dhcp->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->lbl_static_ip, ui_->edt_static_ip, ui_->lbl_mask,
                                                      ui_->edt_mask, ui_->lbl_gateway, ui_->edt_gateway, ui_->lbl_port,
                                                      ui_->ud_port})
        w->setEnabled(fixed);
}

void TForm16::chk_server_modeClick() {
    const bool used = ui_->chk_server_mode->isChecked();
    // The whole server group is switched first. Then the group and its check box are turned back
    // on so the box can still be ticked. When the server is used, the address and domain fields
    // follow the radio buttons.
    set_enabled_tree(ui_->grp_server, used);
    ui_->grp_server->setEnabled(true);
    ui_->chk_server_mode->setEnabled(true);
    if (used) {
        ui_->edt_server_ip->setEnabled(ui_->rb_server_ip->isChecked());
        ui_->edt_server_domain->setEnabled(ui_->rb_server_domain->isChecked());
    }
}

void TForm16::rb_server_ipClick() {
    ui_->edt_server_ip->setEnabled(true);
    ui_->edt_server_domain->setEnabled(false);
}

void TForm16::rb_server_domainClick() {
    ui_->edt_server_ip->setEnabled(false);
    ui_->edt_server_domain->setEnabled(true);
}

void TForm16::chk_macClick() { ui_->edt_mac->setEnabled(ui_->chk_mac->isChecked()); }

void TForm16::btn_settingClick() {
    QByteArray block;
    // The block is built from the widgets, not from the record, which is updated only on closing.
    // When build_net_config_block reports a fault, its message is shown and nothing is sent.
    // Without a link the block is dropped silently.
    const net_config_fault fault = build_net_config_block(settings(), &block);
    if (fault.kind != net_config_fault::none) {
        message_box(fault.message());
        return;
    }
    if (link_context* l = link()) send_net_config(*l, block);
}

void TForm16::load_captions() {
    // Without a language file the window title and the three address labels keep their design
    // texts.
    if (!has_language_file()) return;
    const QString sec = QStringLiteral("NetConfig");
    setWindowTitle(language_text(sec, QStringLiteral("NetConfig"), QStringLiteral("Net config")));
    ui_->lbl_static_ip->setText(language_text(sec, QStringLiteral("IPAddress "), QStringLiteral("IP address")));
    ui_->lbl_mask->setText(language_text(sec, QStringLiteral("SubnetMask "), QStringLiteral("Subnet mask")));
    ui_->lbl_gateway->setText(language_text(sec, QStringLiteral("Gateway "), QStringLiteral("Gateway")));
}
