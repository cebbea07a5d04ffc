#include "platform/richtext/textfile.h"

#include "platform/codepage.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"
#include "platform/richtext/files.h"
#include "platform/richtext/text_limits.h"

#include <QFile>
#include <cerrno>
#include <memory>
#include <QStringDecoder>

namespace richtext {

bool looksLikeUtf16(const QByteArray& bytes) {
    if (bytes.size() >= 2) {
        const uchar a = uchar(bytes[0]), b = uchar(bytes[1]);
        if ((a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF)) return true;
    }
    if (bytes.size() < 2 || bytes.size() % 2) return false;
    // Without a BOM: most text of this program is Chinese, so count NUL bytes
    // in the high halves of little-endian code units as a sign of UTF-16.
    int zerosHigh = 0, zerosLow = 0;
    const int n = std::min<int>(bytes.size(), 4096) / 2;
    for (int i = 0; i < n; ++i) {
        if (bytes[2 * i + 1] == 0) ++zerosHigh;
        if (bytes[2 * i] == 0) ++zerosLow;
    }
    return zerosHigh * 2 >= n && zerosLow == 0;
}

bool decodeTextFile(const QByteArray& bytes, TextEncoding encoding, QString* text, QString* error) {
    if (encoding == TextEncoding::Detect) encoding = looksLikeUtf16(bytes) ? TextEncoding::Unicode : TextEncoding::Ansi;
    switch (encoding) {
    case TextEncoding::Unicode: {
        const bool bigEndian = bytes.size() >= 2 && uchar(bytes[0]) == 0xFE && uchar(bytes[1]) == 0xFF;
        QStringDecoder dec(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                           QStringConverter::Flag::ConvertInvalidToNull);
        QByteArray body = bytes;
        if (body.size() >= 2 &&
            ((uchar(body[0]) == 0xFF && uchar(body[1]) == 0xFE) || (uchar(body[0]) == 0xFE && uchar(body[1]) == 0xFF)))
            body.remove(0, 2);
        *text = dec.decode(body);
        return true;
    }
    case TextEncoding::Oem:
        return plat::fromOem(bytes, text, error);
    default: {
        // A UTF-8 BOM is honoured; otherwise the system code page.
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            *text = QString::fromUtf8(bytes.mid(3));
            return true;
        }
        // Bytes the code page cannot map become '?' rather than losing the file.
        if (!plat::fromSystem(bytes, text)) *text = plat::fromSystemLossy(bytes);
        return true;
    }
    }
}

namespace {

// Every line end as "\n": one paragraph end each.
QString oneLineEnd(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(u'\r'), QChar(u'\n'));
    return text;
}

}  // namespace

bool insertText(QTextCursor& cursor, const QString& text) {
    const QStringList lines = oneLineEnd(text).split(QChar(u'\n'));
    cursor.beginEditBlock();
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) cursor.insertBlock();
        if (!lines[i].isEmpty()) cursor.insertText(lines[i]);
    }
    cursor.endEditBlock();
    return true;
}

bool readTextFile(const QString& path, TextEncoding encoding, QString* text, QString* error, qsizetype maxCharacters) {
    text->clear();
    const std::unique_ptr<QFile> f = plat::open_regular_qfile(path, error);
    if (!f) return false;
    // No character takes more than four bytes here (a UTF-16 line end), so a
    // larger file is refused unread.
    const qint64 maxBytes = maxCharacters < 0 ? kMaxDocumentFileBytes : 4 * qint64(maxCharacters) + 4;
    const QByteArray bytes = f->size() > maxBytes ? QByteArray() : f->read(maxBytes + 1);
    if (f->size() > maxBytes || bytes.size() > maxBytes) {
        if (error) *error = maxCharacters < 0 ? plat::failure_text(path, EFBIG) : tooMuchText(maxCharacters);
        return false;
    }
    if (f->error() != QFileDevice::NoError) {
        if (error) *error = plat::failure_text(path, f->errorString());
        return false;
    }
    if (!decodeTextFile(bytes, encoding, text, error)) return false;
    *text = oneLineEnd(std::move(*text));
    if (maxCharacters >= 0 && text->size() > maxCharacters) {
        text->clear();
        if (error) *error = tooMuchText(maxCharacters);
        return false;
    }
    return true;
}

bool insertTextFile(QTextCursor& cursor, const QString& path, TextEncoding encoding, QString* error,
                    qsizetype maxCharacters) {
    QString text;
    return readTextFile(path, encoding, &text, error, maxCharacters) && insertText(cursor, text);
}

}  // namespace richtext
