#pragma once
// Loading and saving a text item's document by its file extension, taken
// exactly as written (".RTF" is not ".rtf"): ".rvt" our own format, ".rtf"
// RTF, ".txt" plain text in the system code page (read only).
#include <QString>
#include <QTextDocument>

namespace richtext {

enum class DocumentKind { None, Rvt, Rtf, Txt };
DocumentKind documentKind(const QString& path);

// Replaces the document's content; false (document unchanged) when the file
// cannot be read or has no document extension.
bool loadDocumentFile(QTextDocument* doc, const QString& path, QString* error = nullptr);
// ".rvt" and ".rtf" are written; anything else writes nothing and returns false.
bool saveDocumentFile(const QTextDocument* doc, const QString& path, QString* error = nullptr);
// The bytes saveDocumentFile writes for the path's kind; empty for others.
QByteArray documentBytes(const QTextDocument* doc, const QString& path);
// Replaces the document's content with such bytes; false (document
// unchanged) when they do not read as the path's kind.
bool loadDocumentBytes(QTextDocument* doc, const QByteArray& bytes, const QString& path, QString* error = nullptr);

}  // namespace richtext
