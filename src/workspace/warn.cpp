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

void TForm6::show_progress(QWidget* over) {
    if (over) move(over->geometry().center() - rect().center());
    show();
}
