/*
 * Reads text files into strings and documents: the bytes are decoded by the chosen encoding,
 * checked to hold only text characters, given one kind of line end and measured against a
 * character limit. readTextFile opens the file, screens its first 4096 bytes before reading the
 * rest, and refuses a file too large by its size or by its count of characters. insertTextFile
 * hands that result to insertText, which adds one paragraph per line in a single edit block.
 * decodeTextFile is the checked decoding alone, for bytes already in hand.
 */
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

namespace {

// Control characters below 0x20 other than tab, line feed, vertical tab, form feed, carriage
// return, 0x1A and 0x1B mark the string as not text; an empty string passes.
bool isText(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\v' && u != u'\f' && u != u'\r' && u != 0x1A && u != 0x1B)
            return false;
    }
    return true;
}

bool decodeAs(const QByteArray& bytes, TextEncoding encoding, QString* text, QString* error) {
    switch (encoding) {
    case TextEncoding::Detect:
        *text = plat::decodeTextFileBytes(bytes);
        return true;
    case TextEncoding::Unicode: {
        // A byte-order mark chooses the byte order and is skipped; without one the bytes are read
        // as little endian from the first byte.
        const bool bigEndian = bytes.startsWith("\xFE\xFF");
        const qsizetype mark = bigEndian || bytes.startsWith("\xFF\xFE") ? 2 : 0;
        // Invalid sequences become NUL characters, which isText then refuses.
        QStringDecoder dec(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                           QStringConverter::Flag::ConvertInvalidToNull);
        *text = dec.decode(QByteArrayView(bytes).sliced(mark));
        return true;
    }
    case TextEncoding::Oem:
        return plat::fromOem(bytes, text, error);
    case TextEncoding::Ansi:
        break;
    }
    // For Ansi, a UTF-8 byte-order mark means UTF-8 with the mark dropped; anything else goes
    // through the system code page.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        *text = QString::fromUtf8(bytes.mid(3));
        return true;
    }
    // Bytes the code page cannot map become '?' rather than losing the file.
    if (!plat::fromSystem(bytes, text)) *text = plat::fromSystemLossy(bytes);
    return true;
}

}  // namespace

bool decodeTextFile(const QByteArray& bytes, TextEncoding encoding, QString* text, QString* error) {
    if (!decodeAs(bytes, encoding, text, error)) return false;
    if (isText(*text)) return true;
    // On refusal the decoded text is not handed back.
    text->clear();
    if (error) *error = plat::system_reason(plat::kNotTextDocument);
    return false;
}

namespace {

// Every line end as "\n": one paragraph end each.
QString oneLineEnd(QString text) {
    // The pairs are replaced first, so "\r\n" becomes one line end and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(u'\r'), QChar(u'\n'));
    return text;
}

}  // namespace

bool insertText(QTextCursor& cursor, const QString& text) {
    const QStringList lines = oneLineEnd(text).split(QChar(u'\n'));
    cursor.beginEditBlock();
    for (int i = 0; i < lines.size(); ++i) {
        // Each line after the first starts a new paragraph: "a\nb" inserts a, a paragraph end,
        // then b; an empty text inserts nothing but still returns true.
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
    // A file that begins with what no text holds is told so, whatever its size.
    QString head;
    // Only the first 4096 bytes are peeked, not consumed; an Oem file is decoded as Ansi for this
    // check.
    if (!decodeAs(f->peek(4096), encoding == TextEncoding::Oem ? TextEncoding::Ansi : encoding, &head, nullptr) ||
        !isText(head)) {
        if (error) *error = plat::system_reason(plat::kNotTextDocument);
        return false;
    }
    // The size is checked before reading, and one byte past the bound is read, so a file that has
    // grown since the size was taken is still refused.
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
    // Counted after the line ends are unified, so each "\r\n" counts as one character.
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
    // Nothing is inserted when the read fails.
    return readTextFile(path, encoding, &text, error, maxCharacters) && insertText(cursor, text);
}

}  // namespace richtext
