// TForm15, the controller program dialog.
#include "link/dialogs/Firmware.h"

#include <QFileDialog>
#include <QShowEvent>
#include <algorithm>

#include "model/services.h"
#include "ui_Firmware.h"
#include "widgets/typed_spin_box.h"

TForm15::TForm15(QWidget* parent) : transfer_dialog(parent), ui_(std::make_unique<Ui::TForm15>()) {
    ui_->setupUi(this);
    // Enter in a box finishes what is typed there; it never sends anything.
    keep_enter_from_buttons(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setFixedSize(size());
    connect(ui_->btn_open, &QToolButton::clicked, this, &TForm15::btn_openClick);
    connect(ui_->btn_update, &QPushButton::clicked, this, &TForm15::btn_updateClick);
    connect(ui_->btn_spi_flash, &QPushButton::clicked, this, &TForm15::btn_spi_flashClick);
    connect(ui_->btn_read, &QPushButton::clicked, this, &TForm15::btn_readClick);
    connect(ui_->btn_zk_ascii_open, &QToolButton::clicked, this, &TForm15::btn_zk_ascii_openClick);
    connect(ui_->btn_zk_gb_open, &QToolButton::clicked, this, &TForm15::btn_zk_gb_openClick);
    connect(ui_->btn_zk_download_asc, &QPushButton::clicked, this, &TForm15::btn_zk_download_ascClick);
    connect(ui_->btn_zk_download_gb, &QPushButton::clicked, this, &TForm15::btn_zk_download_gbClick);
}

TForm15::~TForm15() = default;

void TForm15::showEvent(QShowEvent* event) {
    transfer_dialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// The expected type may have changed since the file was chosen; what the
// file held then is what an update must find.
void TForm15::FormShow() {
    if (ui_->edt_file_name->text().isEmpty()) return;
    if (program_.summary.digest.isEmpty()) return check_chosen_file(true);
    show_description(
        firmware::check_program(program_.summary, expected_type_, firmware::update_kind::scrambled, program_.path));
}

QString TForm15::chosen(const QString& filter) {
    if (choose_file) return choose_file(filter);
    return QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("%1 (%1)").arg(filter));
}

void TForm15::show_description(const firmware::program_description& d) {
    // A firmware file's own texts, and the controller's below: as written.
    ui_->redt_info->setPlainText(firmware::description_lines(d).join(QLatin1Char('\n')));
    ui_->btn_update->setEnabled(d.result == firmware::program_check::ok);
}

void TForm15::check_chosen_file(bool quiet) {
    program_ = firmware::chosen_file(ui_->edt_file_name->text());
    const firmware::program_description d = firmware::check_program_file(
        program_.path, expected_type_, firmware::update_kind::scrambled, &program_.summary);
    show_description(d);
    if (d.result == firmware::program_check::unreadable && !quiet) message_box(firmware::refusal_box_text(d));
}

void TForm15::btn_openClick() {
    const QString path = chosen(QStringLiteral("*.app"));
    if (path.isEmpty()) return;
    ui_->edt_file_name->setText(path);
    check_chosen_file(false);
}

void TForm15::btn_updateClick() {
    link_context* l = link();
    if (!l) return;
    ui_->btn_update->setEnabled(false);
    firmware::program_update(*l, firmware::update_kind::scrambled, program_, expected_type_, *this, options,
                             [this](firmware::download_result r, const firmware::program_description& checked) {
                                 // A file that no longer passes keeps the button off; any other
                                 // ending gives it back.
                                 if (checked.result != firmware::program_check::unreadable)
                                     show_description(checked);
                                 else
                                     ui_->btn_update->setEnabled(r != firmware::download_result::refused);
                                 show_ending(r);
                             });
}

void TForm15::btn_spi_flashClick() {
    link_context* l = link();
    if (!l) return;
    ui_->btn_spi_flash->setEnabled(false);
    firmware::program_update(*l, firmware::update_kind::flash, program_, expected_type_, *this, options,
                             [this](firmware::download_result r, const firmware::program_description&) {
                                 ui_->btn_spi_flash->setEnabled(true);
                                 show_ending(r);
                             });
}

void TForm15::btn_readClick() {
    link_context* l = link();
    if (!l) return;
    discovery::read_controller_info(*l, read_timing, [this](const QByteArray& buffer, int count) {
        if (count < 0) return;  // the link was busy: what the box shows stays
        ui_->redt_read_info->setPlainText(discovery::program_info_lines(buffer, count).join(QLatin1Char('\n')));
    });
}

// A font is taken as any file; what it holds is kept for the download to
// compare (one that cannot be read now is told at the download).
firmware::chosen_file TForm15::chosen_font(const QString& path) {
    firmware::chosen_file font(path);
    firmware::sent_file f;
    if (f.open(path, firmware::max_font_size) == firmware::program_check::ok) font.summary = f.summary();
    return font;
}

void TForm15::btn_zk_ascii_openClick() {
    const QString path = chosen(QStringLiteral("*.bin"));
    if (path.isEmpty()) return;
    ui_->edt_zk_ascii->setText(path);
    ascii_font_ = chosen_font(path);
}

void TForm15::btn_zk_gb_openClick() {
    const QString path = chosen(QStringLiteral("*.bin"));
    if (path.isEmpty()) return;
    ui_->edt_zk_gb->setText(path);
    gb_font_ = chosen_font(path);
}

void TForm15::download_font(firmware::font_kind kind, const firmware::chosen_file& font) {
    if (link_context* l = link())
        firmware::font_download(*l, kind, font, *this, [this](firmware::download_result r) { show_ending(r); });
}

// The progress bar, under both pages, says when a transfer was stopped; the
// next transfer takes the text off again.
void TForm15::show_ending(firmware::download_result r) {
    if (r != firmware::download_result::stopped) return;
    ui_->pb1->setFormat(ledlink::text_transfer_stopped());
    ui_->pb1->setTextVisible(true);
}

void TForm15::btn_zk_download_ascClick() { download_font(firmware::font_kind::ascii, ascii_font_); }

void TForm15::btn_zk_download_gbClick() { download_font(firmware::font_kind::gb2312, gb_font_); }

void TForm15::set_progress_maximum(int maximum) {
    ui_->pb1->setTextVisible(false);
    ui_->pb1->setMinimum(0);
    ui_->pb1->setMaximum(maximum);
}

void TForm15::set_progress(int position) {
    ui_->pb1->setValue(std::clamp(position, ui_->pb1->minimum(), ui_->pb1->maximum()));
}
