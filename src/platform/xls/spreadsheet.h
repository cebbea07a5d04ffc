#pragma once
// Reading the sheets of an ".xls" workbook (BIFF2 to BIFF8) for the text
// editor's spreadsheet import: every row of a sheet is a record, the first
// included, and every cell is given as its text: integers without a decimal
// point, other numbers in their shortest exact form, dates as
// year-month-day, date-times as "yyyy-MM-dd hh:mm:ss", empty cells as "".
// A sheet's size is its used range from row 0 and column 0.
//
// The file is parsed by libfreexl in the child program "xls_reader" beside
// the editor (or the one named by $LED_XLS_READER): a crafted file that
// crashes or hangs the library ends the child, and the editor refuses the
// file. The editor waits for the child without blocking: a read is started,
// finished() follows from the event loop, and cancel() ends the child. A
// child still running after its time limit (kReaderTimeoutMs unless set) is
// ended and the file refused; so is one that writes more than a reply can
// hold.
//
// The file is opened here, by the bytes of its name (file_names.h), as a
// regular file only, and the child reads that open file: a name that is not
// UTF-8 reaches it whole, and a name swapped meanwhile reaches nothing else.
//
// Refused, with a message for the operator that names the file and says
// why: a name that is no regular file, missing or unreadable (the system's
// reason), a zip archive such as an .xlsx workbook, anything else that is no
// workbook, a damaged or cut workbook, one that the reader could not finish,
// a workbook with a password (its cells are encrypted), a sheet of more
// than kMaxSheetColumns columns or kMaxSheetCells cells (checked before any
// cell is read) or whose cells hold more than kMaxSheetCharacters, an empty
// sheet. A cell holds up to the 32,767 characters the format allows. A
// failed read leaves the Sheet empty.
#include <QObject>

#include "platform/xls/sheet_reply.h"

class QProcess;

namespace xls {

constexpr int kReaderTimeoutMs = 20'000;

class Workbook : public QObject {
    Q_OBJECT
public:
    enum class outcome { done, refused, cancelled };
    Q_ENUM(outcome)

    explicit Workbook(QObject* parent = nullptr);
    ~Workbook() override;  // ends a child still running

    // Starts reading the file's sheet names and sizes; any earlier workbook
    // is closed. finished() follows.
    void startOpen(const QString& path);
    // Starts reading a sheet of the open workbook; finished() follows and
    // takeSheet() then gives its cells. False, with the reason and no
    // signal, for a sheet refused by its size alone.
    bool startReadSheet(int index, QString* error);
    // Ends a read in progress; finished() follows with outcome::cancelled.
    void cancel();
    bool busy() const;
    Sheet takeSheet() { return std::exchange(sheet_, Sheet{}); }
    void setTimeLimit(int ms) { time_limit_ms_ = ms; }

    // Closes the workbook and cancels a read in progress (no signal follows).
    void close();
    bool isOpen() const { return !path_.isEmpty(); }
    const QStringList& sheetNames() const { return listing_.names; }
    // The used size of a sheet without reading its cells.
    bool sheetSize(int index, int* rows, int* columns, QString* error = nullptr) const;

signals:
    // error: the operator's message when refused, empty otherwise.
    void finished(xls::Workbook::outcome result, const QString& error);

private:
    enum class step { none, listing, sheet };
    void start(step what, const QStringList& arguments);
    void childEnded();
    void finish(outcome result, const QString& error = QString());
    void endChild();
    // "<file>: <reason>", the file being read.
    QString named(const QString& reason) const;

    QString path_;
    QString opening_;
    workbook_listing listing_;
    Sheet sheet_;
    int sheet_index_ = -1;
    step step_ = step::none;
    QProcess* child_ = nullptr;
    int time_limit_ms_ = kReaderTimeoutMs;
    quint64 run_ = 0;
};

}  // namespace xls
