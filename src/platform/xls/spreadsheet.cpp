// Sheets of ".xls" workbooks, read by the "xls_reader" child.
#include "platform/xls/spreadsheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace xls {

namespace {

QString formatError() { return QStringLiteral("文件格式错误"); }
QString passwordText() { return QStringLiteral("文件有密码保护，无法读取"); }

bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

QString readerProgram() {
    const QString named = qEnvironmentVariable("LED_XLS_READER");
    if (!named.isEmpty()) return named;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("xls_reader"));
}

// The child's whole output, or nothing when it did not end normally in time.
bool runReader(const QStringList& arguments, QByteArray* output) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(readerProgram(), arguments, QIODevice::ReadOnly);
    if (!child.waitForStarted(kReaderTimeoutMs)) return false;
    child.closeWriteChannel();
    if (!child.waitForFinished(kReaderTimeoutMs)) {
        child.kill();
        child.waitForFinished(1000);
        return false;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return false;
    *output = child.readAllStandardOutput();
    return true;
}

bool statusFails(reply_status status, QString* error) {
    switch (status) {
    case reply_status::ok:
        return false;
    case reply_status::password:
        return !fail(error, passwordText());
    default:
        return !fail(error, formatError());
    }
}

}  // namespace

void Workbook::close() {
    path_.clear();
    listing_ = workbook_listing{};
}

bool Workbook::open(const QString& path, QString* error) {
    close();
    if (!QFile::exists(path)) return fail(error, formatError());
    QByteArray bytes;
    workbook_listing listing;
    if (!runReader({path}, &bytes) || !decodeListing(bytes, &listing)) return fail(error, formatError());
    if (statusFails(listing.status, error)) return false;
    path_ = path;
    listing_ = std::move(listing);
    return true;
}

bool Workbook::sheetSize(int index, int* rows, int* columns, QString* error) {
    if (!isOpen() || index < 0 || index >= listing_.names.size()) return fail(error, formatError());
    *rows = listing_.sizes[size_t(index)].rows;
    *columns = listing_.sizes[size_t(index)].columns;
    return true;
}

bool Workbook::readSheet(int index, Sheet* sheet, QString* error) {
    *sheet = Sheet{};
    int rows = 0, columns = 0;
    if (!sheetSize(index, &rows, &columns, error)) return false;
    if (rows == 0) return fail(error, QStringLiteral("工作表是空的，没有可插入的内容"));
    if (!sheetFits({rows, columns}))
        return fail(error, QStringLiteral("工作表太大（%1 行 %2 列）：最多 %3 列、%4 个单元格")
                               .arg(rows)
                               .arg(columns)
                               .arg(kMaxSheetColumns)
                               .arg(kMaxSheetCells));
    QByteArray bytes;
    sheet_reply reply;
    if (!runReader({path_, QString::number(index)}, &bytes) || !decodeSheet(bytes, &reply))
        return fail(error, formatError());
    if (statusFails(reply.status, error)) return false;
    // The file may have changed since it was listed.
    if (reply.sheet.rows != rows || reply.sheet.columns != columns) return fail(error, formatError());
    *sheet = std::move(reply.sheet);
    return true;
}

bool readSheetFile(const QString& path, int index, Sheet* sheet, QString* error) {
    Workbook book;
    *sheet = Sheet{};
    return book.open(path, error) && book.readSheet(index, sheet, error);
}

}  // namespace xls
