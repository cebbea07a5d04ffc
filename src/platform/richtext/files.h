#pragma once
// Loading and saving a text item's document by its file extension, taken
// exactly as written (".RTF" is not ".rtf"): ".rvt" our own format, ".rtf"
// RTF, ".txt" plain text in the system code page (read only). A document
// file is read only when it is a regular file (plat::read_whole_file) of at
// most kMaxDocumentFileBytes, and its text only up to the limit the caller
// gives (text_limits.h; -1: any; kMaxOpenCharacters for opening a file):
// more fails the load with tooMuchText.
#include <QByteArray>
#include <QString>
#include <QTextDocument>

#include "platform/richtext/pictures.h"

namespace richtext {

// An RTF holds its pictures in hexadecimal, two characters a byte.
constexpr qint64 kMaxDocumentFileBytes = 2 * kMaxPictureFileBytes;

enum class DocumentKind { None, Rvt, Rtf, Txt };
DocumentKind documentKind(const QString& path);

// The bytes of a document file, as above; false with *error ("<file>:
// <reason>").
bool readDocumentFile(const QString& path, QByteArray* bytes, QString* error = nullptr);

// Replaces the document's content; false (document unchanged) when the file
// cannot be read, holds more text than `maxCharacters` or has no document
// extension.
bool loadDocumentFile(QTextDocument* doc, const QString& path, QString* error = nullptr,
                      qsizetype maxCharacters = -1);
// ".rvt" and ".rtf" are written; anything else writes nothing and returns false.
bool saveDocumentFile(const QTextDocument* doc, const QString& path, QString* error = nullptr);
// The bytes saveDocumentFile writes for the path's kind; empty for others.
QByteArray documentBytes(const QTextDocument* doc, const QString& path);
// Replaces the document's content with such bytes; false (document
// unchanged) when they do not read as the path's kind.
bool loadDocumentBytes(QTextDocument* doc, const QByteArray& bytes, const QString& path, QString* error = nullptr,
                       qsizetype maxCharacters = -1);

}  // namespace richtext
