/*
 * Runs the relay login dialog: fills and reads its four edits, hides the server address and port
 * until the window is double-clicked, refuses a name or password that is too long, copies the
 * fields into the terminal list's connection and starts its login, and writes address, port and
 * name to the settings each time the dialog finishes.
 */
#include "link/dialogs/ServerSetting.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QShowEvent>

#include "link/dialogs/ServerManage.h"
#include "link/net_config.h"
#include "model/save_failure.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "platform/profile.h"
#include "ui_ServerSetting.h"

namespace {
// Window heights with the server fields hidden and shown.
constexpr int kShortHeight = 163;
constexpr int kFullHeight = 253;
}  // namespace

TForm19::TForm19(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TForm19>()) {
    ui_->setupUi(this);
    // Only the width is fixed here; show_server_fields sets the height.
    setFixedWidth(width());
    // Accepts up to five digits, so 99999 gets through; port_from_text settles the value, with
    // default_relay_port as its fallback.
    ui_->edt_server_port->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), ui_->edt_server_port));
    for (QLineEdit* e : {ui_->edt_name, ui_->edt_password, ui_->edt_server_ip, ui_->edt_server_port})
        e->installEventFilter(this);
    connect(ui_->btn_ok, &QPushButton::clicked, this, &TForm19::btn_okClick);
    connect(ui_->btn_exit, &QPushButton::clicked, this, &TForm19::btn_exitClick);
}

TForm19::~TForm19() = default;

void TForm19::set_fields(const relay_login_fields& f) {
    ui_->edt_server_ip->setText(f.server_ip);
    ui_->edt_server_port->setText(f.server_port);
    ui_->edt_name->setText(f.name);
    ui_->edt_password->setText(f.password);
}

relay_login_fields TForm19::fields() const {
    return {ui_->edt_server_ip->text(), ui_->edt_server_port->text(), ui_->edt_name->text(), ui_->edt_password->text()};
}

void TForm19::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows, such as a restore from minimised, keep the server fields as they are;
    // only an explicit show hides them again.
    if (!event->spontaneous()) FormShow();
}

void TForm19::show_server_fields(bool shown) {
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->lbl_server_ip, ui_->edt_server_ip, ui_->lbl_server_port,
                                                      ui_->edt_server_port})
        w->setVisible(shown);
    setFixedHeight(shown ? kFullHeight : kShortHeight);
}

void TForm19::FormShow() { show_server_fields(false); }

void TForm19::FormDblClick() { show_server_fields(true); }

void TForm19::mouseDoubleClickEvent(QMouseEvent* event) {
    FormDblClick();
    QDialog::mouseDoubleClickEvent(event);
}

// Enter in any of the four edits closes the dialog without logging in.
bool TForm19::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            close();
            // The key is consumed so it never reaches the dialog's default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm19::btn_okClick() {
    const relay_login_fields f = fields();
    // A refused name or password leaves the connection unchanged.
    if (!login_text_fits(f.name) || !login_text_fits(f.password)) {
        message_box(login_too_long_text());
        return;
    }
    // Without a terminal list the click does nothing at all.
    if (!terminal_list_) return;
    relay_connection& c = terminal_list_->connection();
    c.server_ip = f.server_ip;
    c.user_name = f.name;
    c.password = f.password;
    c.port = port_from_text(f.server_port, default_relay_port);
    // The button stays off while a login runs and comes back in the callback.
    ui_->btn_ok->setEnabled(false);
    const bool started = terminal_list_->server_login([this](bool ok) {
        ui_->btn_ok->setEnabled(true);
        if (ok) {
            message_box(login_result_text(true));
            // Only a successful login closes the dialog; a failure leaves it open for another try.
            close();
        } else {
            message_box(login_result_text(false));
        }
    });
    // When the login did not start (one is already running) the callback never comes, so the
    // button is enabled here.
    if (!started) ui_->btn_ok->setEnabled(true);
}

// "退出" closes the dialog and does nothing else.
void TForm19::btn_exitClick() { close(); }

// Accept and reject both end here, so the settings are written before the dialog actually
// finishes.
void TForm19::done(int result) {
    FormClose();
    QDialog::done(result);
}

// The password is not written and lives only in the edit and the connection.
void TForm19::FormClose() {
    write_setting(QStringLiteral("server ip"), ui_->edt_server_ip->text());
    write_setting(QStringLiteral("server port"), ui_->edt_server_port->text());
    write_setting(QStringLiteral("server name"), ui_->edt_name->text());
}
