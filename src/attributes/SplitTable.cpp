// TSplitFm, the split-cells dialog.
#include "SplitTable.h"

#include "ui_SplitTable.h"

TSplitFm* SplitFm = nullptr;

TSplitFm::TSplitFm(QWidget* parent) : ok_flag_dialog(parent), ui(new Ui::TSplitFm) {
    ui->setupUi(this);
    connect(ui->btn_ok, &QPushButton::clicked, this, &TSplitFm::btn_okClick);
    connect(ui->btn_cancel, &QPushButton::clicked, this, &TSplitFm::btn_cancelClick);
    // Called here too, so both counts start at 2.
    FormShow();
}

TSplitFm::~TSplitFm() {
    if (SplitFm == this) SplitFm = nullptr;
    delete ui;
}

int TSplitFm::cols() const { return ui->ud_col->value(); }
int TSplitFm::rows() const { return ui->ud_row->value(); }

// Both counts go back to 2. cols() and rows() read the values after the dialog closes.
void TSplitFm::FormShow() {
    ui->ud_col->setValue(2);
    ui->ud_row->setValue(2);
}

void TSplitFm::btn_okClick() { ok_close(); }
void TSplitFm::btn_cancelClick() { cancel_close(); }
