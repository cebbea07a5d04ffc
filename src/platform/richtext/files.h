#pragma once
// Loading and saving a text item's document by its file extension, taken
// exactly as written (".RTF" is not ".rtf"): ".rvt" our own format, ".rtf"
// RTF, ".txt" plain text in its encoding (textfile.h; read only). A document
// file is read only when it is a regular file (plat::read_whole_file) of at
// most kMaxDocumentFileBytes, and its text only up to the limit the caller
// gives (text_limits.h; -1: any; kMaxOpenCharacters for opening a file):
// more fails the load with tooMuchText.
#include <QByteArray>
#include <QString>
#include <QTextDocument>

#include "platform/richtext/pictures.h"
#include "platform/richtext/textfile.h"

class QTextCursor;

namespace richtext {

// An RTF holds its pictures in hexadecimal, two characters a byte.
constexpr qint64 kMaxDocumentFileBytes = 2 * kMaxPictureFileBytes;

enum class DocumentKind { None, Rvt, Rtf, Txt };
DocumentKind documentKind(const QString& path);

// Whether the bytes open an RTF group (after a UTF-8 mark and blanks).
bool looksLikeRtf(const QByteArray& head);
// The reader of a file that may be any document (the editor's insert, a
// drop), whatever dialog filter brought it: by its extension as written
// (".txt" whose bytes open an RTF group is RTF: the subtitle page saves RTF
// into its file whatever the name), else by its first bytes: our own
// format's mark, an RTF group, anything else text.
DocumentKind documentKindOf(const QString& path, const QByteArray& head);
// The first 4 KiB of a regular file (what documentKindOf and the picture
// readers look at to tell a file's kind); false
// with *error ("<file>: <reason>") when it is none or cannot be opened.
bool readDocumentHead(const QString& path, QByteArray* head, QString* error = nullptr);
// The kind a document file is read as wherever it comes in (a region's file,
// a subtitle, the editor): documentKindOf its first bytes (given in *head when
// asked for), so a ".txt" that holds RTF is RTF. A name of no document kind is
// None, the file unread. False with *error when the file is no regular file
// or cannot be opened.
bool readDocumentKind(const QString& path, DocumentKind* kind, QString* error = nullptr, QByteArray* head = nullptr);
// Inserts a document file at the cursor as one edit, read as documentKindOf
// says, its text (a text file's) in `encoding`. False with *error, the
// document as it was, when it is no regular file, does not read as that kind
// (a file that is no text: plat::kNotTextDocument) or brings more than
// `maxCharacters` (-1: any; tooMuchText).
bool insertDocumentFile(QTextCursor& cursor, const QString& path, TextEncoding encoding, QString* error = nullptr,
                        qsizetype maxCharacters = -1);

// The bytes of a document file, as above; false with *error ("<file>:
// <reason>").
bool readDocumentFile(const QString& path, QByteArray* bytes, QString* error = nullptr);

// Replaces the document's content, read as readDocumentKind says; false
// (document unchanged) when the file cannot be read, holds more text than
// `maxCharacters` or has no document extension.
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
