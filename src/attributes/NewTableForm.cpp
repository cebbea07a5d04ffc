// TNewTable, the insert-table dialog.
#include "NewTableForm.h"

#include "ui_NewTableForm.h"

// Cleared by the destructor when it points to that dialog, so the editor's null check stays valid.
TNewTable* NewTable = nullptr;

TNewTable::TNewTable(QWidget* parent) : ok_flag_dialog(parent), ui(new Ui::TNewTable) {
    ui->setupUi(this);
    connect(ui->btn_ok, &QPushButton::clicked, this, &TNewTable::btn_okClick);
    connect(ui->btn_cancel, &QPushButton::clicked, this, &TNewTable::btn_cancelClick);
    connect(ui->rb_auto_percent, &QRadioButton::clicked, this, &TNewTable::rb_auto_percentClick);
    connect(ui->rb_custom_size, &QRadioButton::clicked, this, &TNewTable::rb_custom_sizeClick);
    // The enabled state starts as for the percentage layout.
    rb_auto_percentClick();
}

TNewTable::~TNewTable() {
    if (NewTable == this) NewTable = nullptr;
    delete ui;
}

// Read from the controls at the time of the call. The percentage and the cell size are both filled
// whichever layout is chosen; autoPercent tells which applies.
richtext::NewTableOptions TNewTable::options() const {
    richtext::NewTableOptions s;
    s.rows = ui->ud_rows->value();
    s.columns = ui->ud_cols->value();
    s.autoPercent = ui->rb_auto_percent->isChecked();
    s.percent = ui->ud_percent->value();
    s.cellWidth = ui->ud_width->value();
    s.cellHeight = ui->ud_height->value();
    return s;
}

void TNewTable::btn_okClick() { ok_close(); }
void TNewTable::btn_cancelClick() { cancel_close(); }

void TNewTable::rb_auto_percentClick() { enable_layout_controls(true); }
void TNewTable::rb_custom_sizeClick() { enable_layout_controls(false); }

// true enables the percentage label and box and disables the four cell-size controls; false does
// the reverse.
void TNewTable::enable_layout_controls(bool percent) {
    QWidget* const percent_controls[] = {ui->lbl_percent, ui->ud_percent};
    for (QWidget* w : percent_controls) w->setEnabled(percent);
    QWidget* const size_controls[] = {ui->lbl_width, ui->ud_width, ui->lbl_height, ui->ud_height};
    for (QWidget* w : size_controls) w->setEnabled(!percent);
}
