#pragma once
// RTF reading and writing of our own. Reads what Windows editors, Word and
// LibreOffice write for the documents of text items: code pages from
// \ansicpg and \fcharset (GBK for 134) for \'hh text and font names, \uN with
// \ucN, font and colour tables, sizes in half-points, bold, italic,
// underline, paragraph alignment, spacing and line spacing, tables with
// merged cells, cell borders and vertical alignment, PNG and JPEG pictures,
// the document background; unknown \* groups are skipped. The writer writes
// the same subset (GBK fallback bytes after every \uN).
#include <QByteArray>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

namespace richtext {

// Whether the reader takes the pictures in (each checked and decoded once) or
// skips them undecoded, for a document that shows none.
enum class RtfPictures { Read, Skip };

// Replaces the document's content; on failure the document is unchanged.
// Text past `maxCharacters` (text_limits.h; -1: any) fails the read, with
// tooMuchText as the error, before more of it is held. A damaged file (its
// groups do not close, it is cut short, or it holds bytes no RTF holds) is
// read as far as it goes: the read succeeds, and the document keeps why
// (takeDocumentDamage, document.h), for the operator to be told once.
bool readRtf(QTextDocument* doc, const QByteArray& rtf, QString* error = nullptr,
             RtfPictures pictures = RtfPictures::Read, qsizetype maxCharacters = -1);
// Inserts the document's content at the cursor.
bool insertRtf(QTextCursor& cursor, const QByteArray& rtf, QString* error = nullptr, qsizetype maxCharacters = -1);
QByteArray writeRtf(const QTextDocument* doc);

// A regular file only (files.h, readDocumentFile).
bool loadRtfFile(QTextDocument* doc, const QString& path, QString* error = nullptr, qsizetype maxCharacters = -1);
bool saveRtfFile(const QTextDocument* doc, const QString& path, QString* error = nullptr);

// The iconv code page of an RTF \fcharset, or of an \ansicpg number.
QString codePageForCharset(int charset, const QString& ansiCodePage);
QString codePageForAnsicpg(int ansicpg);

}  // namespace richtext
