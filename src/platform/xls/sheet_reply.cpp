/*
 * Encodes and decodes the reader child's replies with QDataStream. Each reply is a magic number, a
 * status and its counts, followed by the strings. Decoding refuses a wrong magic or an unknown
 * status, and any count over its limit. It refuses a stream that is not read exactly to its end,
 * and a non-ok status that carries sheets or rows. numberText gives the text a numeric cell shows.
 */
#include "platform/xls/sheet_reply.h"

#include <QDataStream>
#include <QIODevice>
#include <QLocale>
#include <cmath>

namespace xls {

namespace {

// The two magic numbers differ, so a sheet reply given to decodeListing fails, and the reverse
// too.
constexpr quint32 kListingMagic = 0x584C534C;  // "XLSL"
constexpr quint32 kSheetMagic = 0x584C5353;    // "XLSS"

// Both sides set the same version so that the strings are written in the layout readText expects.
QDataStream& prepared(QDataStream& s) {
    s.setVersion(QDataStream::Qt_6_0);
    return s;
}

// A string of the stream's format, whose length is checked against the
// bytes left and the characters still allowed before anything is allocated.
bool readText(QDataStream& in, QString* text, qint64* allowed = nullptr) {
    // The length is in bytes, or 0xFFFFFFFF for a null string, and the UTF-16 units follow
    // big-endian.
    quint32 n = 0;
    in >> n;
    if (in.status() != QDataStream::Ok) return false;
    if (n == 0xFFFFFFFF) {
        *text = QString();
        return true;
    }
    // For example, an announced length of 0x7FFFFFFE with 100 bytes left fails here, before the
    // raw buffer is allocated.
    if (n % 2 != 0 || qint64(n) > in.device()->bytesAvailable()) return false;
    if (allowed) {
        // The budget is shared by every cell of a sheet and charged in UTF-16 units.
        if (qint64(n / 2) > *allowed) return false;
        *allowed -= n / 2;
    }
    QByteArray raw(qsizetype(n), Qt::Uninitialized);
    if (in.readRawData(raw.data(), int(n)) != int(n)) return false;
    QString out(qsizetype(n / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < out.size(); ++i) out[i] = QChar(char16_t(uchar(raw[2 * i]) << 8 | uchar(raw[2 * i + 1])));
    *text = out;
    return true;
}

// A status counts as known only from ok (0) through damaged (6).
bool knownStatus(qint32 s) { return s >= 0 && s <= qint32(reply_status::damaged); }

// The stream has read everything without error and nothing is left over.
bool wholeRead(const QDataStream& in) { return in.status() == QDataStream::Ok && in.atEnd(); }

}  // namespace

bool sheetFits(sheet_size size) {
    // Rows without columns (or the reverse) would count as no cells at all.
    return size.rows >= 0 && size.columns >= 0 && (size.rows == 0) == (size.columns == 0) &&
           size.columns <= kMaxSheetColumns && qint64(size.rows) * size.columns <= kMaxSheetCells;
}

QByteArray encodeListing(const workbook_listing& listing) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Each name is followed by the rows and columns of sizes at the same index.
    prepared(out) << kListingMagic << qint32(listing.status) << quint32(listing.names.size());
    for (qsizetype i = 0; i < listing.names.size(); ++i)
        out << listing.names[i] << qint32(listing.sizes[size_t(i)].rows) << qint32(listing.sizes[size_t(i)].columns);
    return bytes;
}

QByteArray encodeSheet(const sheet_reply& reply) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    prepared(out) << kSheetMagic << qint32(reply.status) << qint32(reply.sheet.rows) << qint32(reply.sheet.columns);
    for (const QStringList& row : reply.sheet.cells)
        for (const QString& cell : row) out << cell;
    return bytes;
}

bool decodeListing(const QByteArray& bytes, workbook_listing* listing) {
    *listing = workbook_listing{};
    QDataStream in(bytes);
    prepared(in);
    quint32 magic = 0, count = 0;
    qint32 status = -1;
    in >> magic >> status >> count;
    // The count is checked before the loop, so a forged count cannot drive it past kMaxSheets.
    if (in.status() != QDataStream::Ok || magic != kListingMagic || !knownStatus(status) || count > kMaxSheets)
        return false;
    workbook_listing out;
    out.status = reply_status(status);
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        qint32 rows = -1, columns = -1;
        if (!readText(in, &name)) return false;
        in >> rows >> columns;
        if (in.status() != QDataStream::Ok || rows < 0 || columns < 0 || columns > 0xFFFF) return false;
        out.names << name;
        out.sizes.push_back({rows, columns});
    }
    // Trailing bytes, or sheets under a failure status, make the whole reply invalid. On any
    // failure *listing stays empty.
    if (!wholeRead(in) || (out.status != reply_status::ok && count != 0)) return false;
    *listing = std::move(out);
    return true;
}

bool decodeSheet(const QByteArray& bytes, sheet_reply* reply) {
    *reply = sheet_reply{};
    QDataStream in(bytes);
    prepared(in);
    quint32 magic = 0;
    qint32 status = -1, rows = -1, columns = -1;
    in >> magic >> status >> rows >> columns;
    // sheetFits runs before the reservation below, so rows are at most kMaxSheetCells when there
    // are columns.
    if (in.status() != QDataStream::Ok || magic != kSheetMagic || !knownStatus(status) || !sheetFits({rows, columns}))
        return false;
    sheet_reply out;
    out.status = reply_status(status);
    out.sheet.rows = rows;
    out.sheet.columns = columns;
    out.sheet.cells.reserve(size_t(rows));
    // The one budget covers all cells, and the first cell over it ends the decoding.
    qint64 allowed = kMaxSheetCharacters;
    for (qint32 r = 0; r < rows; ++r) {
        QStringList row;
        row.reserve(columns);
        for (qint32 c = 0; c < columns; ++c) {
            QString cell;
            if (!readText(in, &cell, &allowed)) return false;
            row << cell;
        }
        out.sheet.cells.push_back(std::move(row));
    }
    if (!wholeRead(in) || (out.status != reply_status::ok && rows != 0)) return false;
    *reply = std::move(out);
    return true;
}

QString numberText(double value) {
    if (!std::isfinite(value)) return QString();
    // Whole values below 1e15 print as integers. 12.0 gives "12" and -0.0 gives "0", while 1e20
    // goes on to the shortest form, "1e+20".
    if (value == std::trunc(value) && std::fabs(value) < 1e15) return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace xls
