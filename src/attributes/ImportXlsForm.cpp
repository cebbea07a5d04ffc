// TImportXlsFrm, the spreadsheet import dialog.
#include "ImportXlsForm.h"

#include <QTimer>

#include "model/services.h"
#include "ui_ImportXlsForm.h"

TImportXlsFrm* ImportXlsFrm = nullptr;

TImportXlsFrm::TImportXlsFrm(QWidget* parent) : ok_flag_dialog(parent), ui(new Ui::TImportXlsFrm) {
    ui->setupUi(this);
    connect(ui->cbb_sheet, &QComboBox::currentIndexChanged, this, &TImportXlsFrm::cbb_sheetChange);
    connect(ui->btn_ok, &QPushButton::clicked, this, &TImportXlsFrm::btn_okClick);
    connect(ui->btn_cancel, &QPushButton::clicked, this, &TImportXlsFrm::btn_cancelClick);
}

TImportXlsFrm::~TImportXlsFrm() {
    if (ImportXlsFrm == this) ImportXlsFrm = nullptr;
    delete ui;
}

void TImportXlsFrm::FormShow() {
    sheet_ = {};
    sheet_open_ = false;
    {
        const QSignalBlocker block(ui->cbb_sheet);
        ui->cbb_sheet->clear();
    }
    ui->edt_cols->clear();
    ui->edt_rows->clear();
    QString error;
    if (!book_.open(path_, &error)) {
        message_box(error);
        // Closing from inside the show would leave a modal loop running.
        QTimer::singleShot(0, this, &TImportXlsFrm::reject);
        return;
    }
    ui->cbb_sheet->addItems(book_.sheetNames());  // selects and reads the first
}

void TImportXlsFrm::cbb_sheetChange(int index) {
    int rows = 0, columns = 0;
    sheet_open_ = book_.sheetSize(index, &rows, &columns);
    ui->edt_cols->setText(sheet_open_ ? QString::asprintf("%i", columns) : QString());
    ui->edt_rows->setText(sheet_open_ ? QString::asprintf("%i", rows) : QString());
}

void TImportXlsFrm::btn_okClick() {
    if (!sheet_open_) return;
    QString error;
    if (!book_.readSheet(ui->cbb_sheet->currentIndex(), &sheet_, &error)) {
        message_box(error);
        return;
    }
    ok_close();
}

void TImportXlsFrm::btn_cancelClick() { cancel_close(); }

void TImportXlsFrm::done(int result) {
    book_.close();
    sheet_open_ = false;
    ok_flag_dialog::done(result);
}
