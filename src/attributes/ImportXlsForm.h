#pragma once
// TImportXlsFrm, the spreadsheet import dialog: lists the sheets of an
// ".xls" file, shows the chosen sheet's columns and rows, and on OK reads
// the whole sheet for the editor to insert as a table. Never translated.
// A file that cannot be opened shows "文件格式错误" and closes the dialog;
// a sheet that cannot be inserted (empty, too large, unreadable) shows why
// on OK and keeps the dialog open. The file is closed whenever the dialog
// closes.
//
// The workbook is read by a child program while the window keeps answering:
// a read that lasts shows "导入xls" progress with its own "取消", which ends
// the child (on show the dialog then closes; on OK it stays open). The
// dialog's controls wait while a read runs.
#include "ok_flag_dialog.h"
#include "platform/xls/spreadsheet.h"

class QProgressDialog;

namespace Ui {
class TImportXlsFrm;
}

class TImportXlsFrm : public ok_flag_dialog {
    Q_OBJECT
public:
    explicit TImportXlsFrm(QWidget* parent = nullptr);
    ~TImportXlsFrm() override;

    // The spreadsheet the next showing reads.
    void set_path(const QString& path) { path_ = path; }
    // The sheet read on OK (empty until then); taken once.
    xls::Sheet take_sheet() { return std::exchange(sheet_, xls::Sheet{}); }
    // The time a read may take before the file is refused.
    void set_time_limit(int ms) { book_.setTimeLimit(ms); }

public slots:
    void cbb_sheetChange(int index);
    void btn_okClick();
    void btn_cancelClick();

protected:
    void FormShow() override;
    void done(int result) override;

private:
    void reading(bool on);
    void read_finished(xls::Workbook::outcome result, const QString& error);

    Ui::TImportXlsFrm* ui;
    QProgressDialog* progress_ = nullptr;
    QString path_;
    xls::Workbook book_;
    xls::Sheet sheet_;
    bool sheet_open_ = false;
    bool reading_sheet_ = false;  // else the read under way is the listing
};

extern TImportXlsFrm* ImportXlsFrm;
