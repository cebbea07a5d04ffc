// Sheets of ".xls" workbooks, read by the "xls_reader" child.
#include "platform/xls/spreadsheet.h"

#include "platform/file_failure.h"
#include "platform/file_names.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <unistd.h>

namespace xls {

namespace {

// The largest reply a child that keeps the limits can write (every cell
// announced empty, the characters in UTF-16), with room for a listing of
// many sheets. More than this is a child gone wrong.
constexpr qint64 kMaxReplyBytes = 16 + qint64(kMaxSheetCells) * 4 + kMaxSheetCharacters * 2 + (1 << 20);

QString formatError() { return plat::system_reason(plat::kSheetFormat); }
QString readerFailed() { return plat::system_reason(plat::kSheetReaderFailed); }

bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

QString readerProgram() {
    const QString named = qEnvironmentVariable("LED_XLS_READER");
    if (!named.isEmpty()) return named;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("xls_reader"));
}

// The operator's message for a reply's status; empty for success.
QString statusText(reply_status status) {
    switch (status) {
    case reply_status::ok:
        return QString();
    case reply_status::password:
        return plat::system_reason(plat::kSheetPassword);
    case reply_status::too_much_text:
        return plat::system_reason(plat::kSheetTooMuchText).arg(kMaxSheetCharacters);
    case reply_status::zip:
        return plat::system_reason(plat::kSheetZip);
    case reply_status::not_workbook:
        return plat::system_reason(plat::kSheetNotWorkbook);
    case reply_status::damaged:
        return plat::system_reason(plat::kSheetDamaged);
    default:
        return formatError();
    }
}

}  // namespace

Workbook::Workbook(QObject* parent) : QObject(parent) {}

Workbook::~Workbook() { endChild(); }

bool Workbook::busy() const { return step_ != step::none; }

void Workbook::close() {
    endChild();
    step_ = step::none;
    ++run_;  // a result on its way is dropped
    path_.clear();
    listing_ = workbook_listing{};
    sheet_ = Sheet{};
}

void Workbook::startOpen(const QString& path) {
    close();
    opening_ = path;
    start(step::listing, {});
}

bool Workbook::sheetSize(int index, int* rows, int* columns, QString* error) const {
    if (!isOpen() || index < 0 || index >= listing_.names.size()) return fail(error, formatError());
    *rows = listing_.sizes[size_t(index)].rows;
    *columns = listing_.sizes[size_t(index)].columns;
    return true;
}

bool Workbook::startReadSheet(int index, QString* error) {
    sheet_ = Sheet{};
    int rows = 0, columns = 0;
    if (busy() || !sheetSize(index, &rows, &columns, error)) return fail(error, formatError());
    if (rows == 0) return fail(error, plat::system_reason(plat::kSheetEmpty));
    if (!sheetFits({rows, columns}))
        return fail(error, plat::system_reason(plat::kSheetTooLarge)
                               .arg(QString::number(rows), QString::number(columns), QString::number(kMaxSheetColumns),
                                    QString::number(kMaxSheetCells)));
    sheet_index_ = index;
    start(step::sheet, {QString::number(index)});
    return true;
}

void Workbook::cancel() {
    if (busy()) finish(outcome::cancelled);
}

QString Workbook::named(const QString& reason) const {
    return plat::failure_text(step_ == step::listing || path_.isEmpty() ? opening_ : path_, reason);
}

void Workbook::start(step what, const QStringList& arguments) {
    step_ = what;
    // The file is opened here, by its own bytes (a name need not be UTF-8),
    // without waiting, and only a regular file; the child reads that very
    // file as its standard input.
    QString error;
    const int fd = plat::open_regular_file(step_ == step::listing ? opening_ : path_, &error);
    if (fd < 0) return finish(outcome::refused, error);
    child_ = new QProcess(this);
    child_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child_->setChildProcessModifier([fd] { ::dup2(fd, STDIN_FILENO); });
    QProcess* child = child_;
    connect(child, &QProcess::finished, this, &Workbook::childEnded);
    connect(child, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) finish(outcome::refused, named(readerFailed()));
    });
    connect(child, &QProcess::readyReadStandardOutput, this, [this, child] {
        if (child->bytesAvailable() > kMaxReplyBytes) finish(outcome::refused, named(readerFailed()));
    });
    // The time limit belongs to this child: a later one has its own.
    QTimer::singleShot(time_limit_ms_, child, [this, child] {
        if (child_ == child) finish(outcome::refused, named(readerFailed()));
    });
    child->start(readerProgram(), QStringList{QStringLiteral("-")} + arguments, QIODevice::ReadOnly);
    ::close(fd);
}

void Workbook::childEnded() {
    if (!busy() || !child_) return;
    if (child_->exitStatus() != QProcess::NormalExit || child_->exitCode() != 0)
        return finish(outcome::refused, named(readerFailed()));
    const QByteArray bytes = child_->readAllStandardOutput();
    if (step_ == step::listing) {
        workbook_listing listing;
        if (!decodeListing(bytes, &listing)) return finish(outcome::refused, named(readerFailed()));
        if (listing.status != reply_status::ok) return finish(outcome::refused, named(statusText(listing.status)));
        path_ = opening_;
        listing_ = std::move(listing);
        return finish(outcome::done);
    }
    sheet_reply reply;
    if (!decodeSheet(bytes, &reply)) return finish(outcome::refused, named(readerFailed()));
    if (reply.status != reply_status::ok) return finish(outcome::refused, named(statusText(reply.status)));
    // The file may have changed since it was listed.
    const sheet_size listed = listing_.sizes[size_t(sheet_index_)];
    if (reply.sheet.rows != listed.rows || reply.sheet.columns != listed.columns)
        return finish(outcome::refused, named(formatError()));
    sheet_ = std::move(reply.sheet);
    finish(outcome::done);
}

void Workbook::endChild() {
    if (!child_) return;
    QProcess* child = std::exchange(child_, nullptr);
    child->disconnect(this);
    if (child->state() != QProcess::NotRunning) {
        child->kill();
        child->waitForFinished(1000);
    }
    child->deleteLater();
}

// The result always arrives from the event loop, never inside the call that
// caused it, so a receiver may close or start again from its slot.
void Workbook::finish(outcome result, const QString& error) {
    endChild();
    step_ = step::none;
    const quint64 run = ++run_;
    QMetaObject::invokeMethod(
        this,
        [this, run, result, error] {
            if (run == run_) emit finished(result, error);
        },
        Qt::QueuedConnection);
}

}  // namespace xls
