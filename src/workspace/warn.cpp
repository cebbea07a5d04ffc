// TForm6, the progress window of play-file generation.
#include "warn.h"

#include <QCoreApplication>

#include "ui_warn.h"

TForm6* Form6 = nullptr;

TForm6::TForm6(QWidget* parent) : QDialog(parent), ui(new Ui::TForm6) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    setFixedSize(533, 137);
    setModal(false);
}

TForm6::~TForm6() {
    if (Form6 == this) Form6 = nullptr;
    delete ui;
}

namespace {
void set_gauge(QProgressBar* g, int maximum, int position) {
    // A range of 0..0 would turn the bar into a busy indicator.
    g->setRange(0, qMax(1, maximum));
    g->setValue(maximum <= 0 ? 0 : qBound(0, position, maximum));
}
}  // namespace

void TForm6::set_total(int maximum, int position, const QString& caption) {
    set_gauge(ui->sg_total, maximum, position);
    if (!caption.isNull()) ui->lbl_total->setText(caption);
}

void TForm6::set_single(int maximum, int position, const QString& caption) {
    set_gauge(ui->sg_single, maximum, position);
    if (!caption.isNull()) ui->lbl_single->setText(caption);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TForm6::set_single_label(const QString& caption) { ui->lbl_single->setText(caption); }

void TForm6::show_progress(QWidget* over) {
    if (over) move(over->geometry().center() - rect().center());
    show();
}

// ---------------------------------------------------------------------------

generation_progress_window::generation_progress_window(TForm6* window, QWidget* over) : window_(window), over_(over) {
    set_generation_progress(this);
}

generation_progress_window::~generation_progress_window() {
    set_generation_progress(nullptr);
    if (window_ && window_->isVisible()) window_->hide();
}

void generation_progress_window::set_program(int position, int maximum, const QString& name) {
    if (!window_) return;
    if (!shown_) {
        shown_ = true;
        window_->set_single(2, 1, QString());
        window_->show_progress(over_);
    }
    window_->set_total(maximum, position, name);
}

void generation_progress_window::set_item_label(const QString& text) {
    if (window_) window_->set_single_label(text);
}

void generation_progress_window::set_item_gauge(int maximum, int position) {
    if (window_) window_->set_single(maximum, position, QString());
}

void generation_progress_window::pump() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
