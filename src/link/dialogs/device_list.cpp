// TForm9, the sending dialog.
#include "link/dialogs/device_list.h"

#include <QListWidgetItem>
#include <QShowEvent>
#include <QLocale>
#include <QScrollBar>
#include <QTextCursor>
#include <algorithm>

#include "link/dialogs/dialog_helpers.h"
#include "model/save_failure.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "platform/profile.h"
#include "ui_device_list.h"

namespace {
// Reads config.cfg from the program's folder.
plat::IniFile config_file() { return plat::IniFile(plat::programFile(QStringLiteral("config.cfg"))); }
}  // namespace

// The size fixed here is the .ui size. The filter on the list's viewport catches double clicks,
// and FormCreate makes link_ the current link, so settings dialogs given no link of their own use
// this one.
TForm9::TForm9(QWidget* parent) : transfer_dialog(parent), ui_(std::make_unique<Ui::TForm9>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setFixedSize(size());
    connect(ui_->sbtn_send_all, &QPushButton::clicked, this, &TForm9::sbtn_send_allClick);
    connect(ui_->sbtn_cancel, &QPushButton::clicked, this, &TForm9::sbtn_cancelClick);
    ui_->chklst_prg->viewport()->installEventFilter(this);
    FormCreate();
}

// Clears the current link only while it is still this dialog's, so a link registered later by
// something else is kept.
TForm9::~TForm9() {
    if (current_link() == &link_) set_current_link(nullptr);
}

void TForm9::FormCreate() { set_current_link(&link_); }

// Nothing of the previous run shows: log empty, gauge and percentage at 0.
void TForm9::FormShow() {
    ui_->redt_log->clear();
    ui_->pb1->setValue(ui_->pb1->minimum());
    set_percent(0);
}

void TForm9::showEvent(QShowEvent* event) {
    transfer_dialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TForm9::clear_rows() { ui_->chklst_prg->clear(); }

void TForm9::add_row(const QString& program_name, qint64 bundle_size) {
    add_ticked_row(ui_->chklst_prg, send_row_text(program_name, bundle_size));
}

// Returns one entry per list row in list order, with its text and whether it is ticked.
QList<send_row> TForm9::rows() const {
    QList<send_row> out;
    for (int i = 0; i < ui_->chklst_prg->count(); ++i) {
        const QListWidgetItem* item = ui_->chklst_prg->item(i);
        out.append({item->text(), item->checkState() == Qt::Checked});
    }
    return out;
}

void TForm9::chklst_prgDblClick() { toggle_all_rows(ui_->chklst_prg); }

// Returning true consumes the double click, so the list does not also handle it after all rows
// have been toggled.
bool TForm9::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->chklst_prg->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        chklst_prgDblClick();
        return true;
    }
    return transfer_dialog::eventFilter(watched, event);
}

// The two boxes are read at the moment of the click, and this dialog is passed as the send_view
// that receives progress, log lines and the enabling of the button.
void TForm9::sbtn_send_allClick() {
    transfer_options options;
    options.auto_clear = ui_->chk_auto_clear->isChecked();
    options.auto_close = ui_->chk_auto_close->isChecked();
    options.work_folder = work_folder_;
    run_program_transfer(link_, rows(), options, *this);
}

void TForm9::sbtn_cancelClick() { close(); }

// Refused while the transfer runs (or any command holds the link).
void TForm9::FormCloseQuery(bool& can_close) {
    if (refuse_close_during_transfer()) {
        can_close = false;
        return;
    }
    // The two boxes are saved only once the close is accepted.
    write_setting_bool(QStringLiteral("auto clear"), ui_->chk_auto_clear->isChecked());
    write_setting_bool(QStringLiteral("auto close"), ui_->chk_auto_close->isChecked());
    can_close = true;
}

// Adapts FormCloseQuery's out-parameter to the bool that transfer_dialog asks for.
bool TForm9::close_query() {
    bool can_close = true;
    FormCloseQuery(can_close);
    return can_close;
}

// Both options are read from the "setting" section and default to false when the key is missing.
void TForm9::load_settings() {
    const plat::IniFile config = config_file();
    set_sending_options(config.readBool(QStringLiteral("setting"), QStringLiteral("auto clear"), false),
                        config.readBool(QStringLiteral("setting"), QStringLiteral("auto close"), false));
}

void TForm9::set_sending_options(bool auto_clear, bool auto_close) {
    ui_->chk_auto_clear->setChecked(auto_clear);
    ui_->chk_auto_close->setChecked(auto_close);
}

void TForm9::load_captions() {
    // Without a language file the captions from the .ui stay, and serial_link_text() returns an
    // empty string.
    if (!has_language_file()) {
        serial_link_text_.clear();
        return;
    }
    const QString send = QStringLiteral("Send");
    setWindowTitle(language_text(send, QStringLiteral("Caption"), QStringLiteral("Send program")));
    ui_->chk_auto_clear->setText(
        language_text(send, QStringLiteral("Clear"), QStringLiteral("Clear original program")));
    ui_->chk_auto_close->setText(
        language_text(send, QStringLiteral("AutoClose"), QStringLiteral("Automatically close on successful send")));
    ui_->sbtn_send_all->setText(language_text(send, QStringLiteral("Send"), QStringLiteral("Send")));
    ui_->sbtn_cancel->setText(
        language_text(QStringLiteral("button"), QStringLiteral("Close"), QStringLiteral("Close")));
    ui_->chklst_prg->setToolTip(QString());
    serial_link_text_ = language_text(QStringLiteral("Setup"), QStringLiteral("Serial"), QStringLiteral("Serial"));
}

// Each line is stamped with the system short date and an HH:mm:ss time. No line limit is passed,
// so this log is never cleared by line count.
void TForm9::add_send_log(const QString& text, plat::WinColor colour) {
    const QDateTime now = local_now();
    const QLocale locale = QLocale::system();
    const QString line = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                         now.time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + text;
    append_log_line(ui_->redt_log, line, colour);
}

void TForm9::set_send_enabled(bool enabled) { ui_->sbtn_send_all->setEnabled(enabled); }
void TForm9::set_progress_maximum(int maximum) {
    // The minimum is reset to 0 with each new maximum, so set_progress clamps into 0 to maximum.
    ui_->pb1->setMinimum(0);
    ui_->pb1->setMaximum(maximum);
}
// The bar ignores a value outside its range; the last block's "total + 1"
// must still fill it.
void TForm9::set_progress(int position) {
    ui_->pb1->setValue(std::clamp(position, ui_->pb1->minimum(), ui_->pb1->maximum()));
}
// 42 shows as "42%".
void TForm9::set_percent(int percent) { ui_->lbl_percent->setText(QStringLiteral("%1%").arg(percent)); }
void TForm9::close_dialog() { close(); }
