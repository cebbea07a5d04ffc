// TImportXlsFrm, the spreadsheet import dialog.
#include "ImportXlsForm.h"

#include <QProgressDialog>

#include "model/message_text.h"
#include "model/services.h"
#include "ui_ImportXlsForm.h"

// Cleared by the destructor when it points to that dialog, so the editor's null check never
// reaches a deleted dialog.
TImportXlsFrm* ImportXlsFrm = nullptr;

TImportXlsFrm::TImportXlsFrm(QWidget* parent) : ok_flag_dialog(parent), ui(new Ui::TImportXlsFrm) {
    ui->setupUi(this);
    connect(ui->cbb_sheet, &QComboBox::currentIndexChanged, this, &TImportXlsFrm::cbb_sheetChange);
    connect(ui->btn_ok, &QPushButton::clicked, this, &TImportXlsFrm::btn_okClick);
    connect(ui->btn_cancel, &QPushButton::clicked, this, &TImportXlsFrm::btn_cancelClick);
    // finished arrives for both the sheet listing and the sheet read, and reading_sheet_ tells
    // them apart.
    connect(&book_, &xls::Workbook::finished, this, &TImportXlsFrm::read_finished);
}

TImportXlsFrm::~TImportXlsFrm() {
    if (ImportXlsFrm == this) ImportXlsFrm = nullptr;
    delete ui;
}

// Each showing starts over. The previous sheet, list and sizes are cleared, with the combo's
// signals blocked so cbb_sheetChange does not run. Then the listing of path_ starts while the
// controls wait.
void TImportXlsFrm::FormShow() {
    sheet_ = {};
    sheet_open_ = false;
    {
        const QSignalBlocker block(ui->cbb_sheet);
        ui->cbb_sheet->clear();
    }
    ui->edt_cols->clear();
    ui->edt_rows->clear();
    book_.startOpen(path_);
    reading(true);
}

// While the child reads, the controls wait; a read that lasts shows its
// progress, whose cancel ends the child.
void TImportXlsFrm::reading(bool on) {
    ui->cbb_sheet->setEnabled(!on);
    ui->btn_ok->setEnabled(!on);
    // Deleted at once: hidden, its timer would still show it during the
    // message box that may follow. Never called from one of its signals.
    if (progress_) {
        disconnect(progress_, nullptr, &book_, nullptr);
        delete std::exchange(progress_, nullptr);
    }
    if (!on) return;
    static constexpr message_text reading{"ReadingSheet", "Reading the sheet...", u"正在读取工作表……"};
    static constexpr message_text cancel{"Cancel", "Cancel", u"取消"};
    // A range of 0 to 0 gives a busy indicator. The dialog appears only when the read lasts more
    // than 400 ms.
    progress_ = new QProgressDialog(language_text_or(reading), language_text_or(cancel), 0, 0, this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setWindowTitle(windowTitle());
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(400);
    progress_->setValue(0);  // starts the wait before it shows
    connect(progress_, &QProgressDialog::canceled, &book_, &xls::Workbook::cancel);
}

// A refused read shows its error either way. A listing that ends any other way than done closes
// the dialog. A sheet read that fails leaves it open, and a finished one takes the sheet and
// closes with OK.
void TImportXlsFrm::read_finished(xls::Workbook::outcome result, const QString& error) {
    reading(false);
    if (result == xls::Workbook::outcome::refused) message_box(error);
    if (!std::exchange(reading_sheet_, false)) {
        if (result != xls::Workbook::outcome::done) return reject();
        ui->cbb_sheet->addItems(book_.sheetNames());  // selects and reads the first
        return;
    }
    if (result != xls::Workbook::outcome::done) return;
    sheet_ = book_.takeSheet();
    ok_close();
}

void TImportXlsFrm::cbb_sheetChange(int index) {
    int rows = 0, columns = 0;
    // When the size cannot be had, both boxes stay empty and OK does nothing.
    sheet_open_ = book_.sheetSize(index, &rows, &columns);
    ui->edt_cols->setText(sheet_open_ ? QString::asprintf("%i", columns) : QString());
    ui->edt_rows->setText(sheet_open_ ? QString::asprintf("%i", rows) : QString());
}

void TImportXlsFrm::btn_okClick() {
    // Ignored while no sheet is open or a read is running. A read that cannot start shows why and
    // keeps the dialog open.
    if (!sheet_open_ || book_.busy()) return;
    QString error;
    if (!book_.startReadSheet(ui->cbb_sheet->currentIndex(), &error)) {
        message_box(error);
        return;
    }
    reading_sheet_ = true;
    reading(true);
}

void TImportXlsFrm::btn_cancelClick() { cancel_close(); }

// Every way of closing goes through here. The progress is removed, the sheet read forgotten and
// the workbook closed before the dialog ends.
void TImportXlsFrm::done(int result) {
    reading(false);
    reading_sheet_ = false;
    book_.close();
    sheet_open_ = false;
    ok_flag_dialog::done(result);
}
