#pragma once
// Inserting a plain-text file into a document at a cursor, as the editor's
// "open" filters and the renderer's text-file conversion do. Text is told
// from other bytes by what it holds once decoded: a NUL, or a control
// character other than tab, line and page ends, escape and the end-of-file
// mark, is no text (every picture, archive and word processor file has
// them within its first bytes).
#include <QByteArray>
#include <QString>
#include <QTextCursor>

namespace richtext {

enum class TextEncoding {
    Detect,   // the one rule of every road (plat::textFileEncoding)
    Ansi,     // the system code page (a UTF-8 byte order mark is honoured)
    Unicode,  // UTF-16 (little-endian unless a big-endian BOM says otherwise)
    Oem,      // the OEM code page
};

// Decodes the bytes of a text file; false (with a message) when they are not
// valid in the code page (OEM) or are no text (plat::kNotTextDocument).
bool decodeTextFile(const QByteArray& bytes, TextEncoding encoding, QString* text, QString* error = nullptr);

// Inserts the text at the cursor in the cursor's character format: each line
// becomes a paragraph ("\r\n", "\n" and "\r" all end a line).
bool insertText(QTextCursor& cursor, const QString& text);

// The text of a regular file, every line end made "\n"; false with *error
// when it cannot be read or decoded, or holds more than `maxCharacters`
// (text_limits.h; -1: any), which fails with tooMuchText and, when the file's
// size alone tells, before it is read.
bool readTextFile(const QString& path, TextEncoding encoding, QString* text, QString* error = nullptr,
                  qsizetype maxCharacters = -1);
bool insertTextFile(QTextCursor& cursor, const QString& path, TextEncoding encoding, QString* error = nullptr,
                    qsizetype maxCharacters = -1);

}  // namespace richtext
