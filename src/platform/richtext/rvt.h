#pragma once
// Our own document format for the editor's ".rvt" files: lossless for
// everything a QTextDocument holds here (text with its character formats,
// paragraph formats, pictures as their encoded bytes, tables with merged
// cells and cell formats, horizontal lines, the background). Versioned:
// "LEDRVT" magic, a version number, then a Qt data stream of fixed version.
// Documents written by the original program in its own format are not read.
// Files come from other people: a file is parsed and checked whole (counts
// against its size, format properties by type, range and finiteness, table
// spans against their table, at most kMaxTableCells cells) before anything is
// built, and one that fails leaves the document or cursor as it was.
#include <QByteArray>
#include <QString>
#include <QTextDocument>

namespace richtext {

constexpr quint16 kRvtVersion = 1;

// Text past `maxCharacters` (text_limits.h; -1: any) fails the read, with
// tooMuchText as the error, before anything is built.
QByteArray saveRvt(const QTextDocument* doc);
bool loadRvt(QTextDocument* doc, const QByteArray& bytes, QString* error = nullptr, qsizetype maxCharacters = -1);

// File forms; saving goes through a temporary file and a rename, reading
// takes a regular file only (files.h, readDocumentFile).
bool saveRvtFile(const QTextDocument* doc, const QString& path, QString* error = nullptr);
bool loadRvtFile(QTextDocument* doc, const QString& path, QString* error = nullptr, qsizetype maxCharacters = -1);

// Whether the bytes start with the format's mark.
bool looksLikeRvt(const QByteArray& head);

// Inserts an ".rvt" document at the cursor (the editor's "open" command).
bool insertRvt(QTextCursor& cursor, const QByteArray& bytes, QString* error = nullptr, qsizetype maxCharacters = -1);

}  // namespace richtext
