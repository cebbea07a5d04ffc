/*
 * Picks a document's reader or writer from its file name, and for files that may be anything also
 * from their first 4 KiB, then hands the work to the RVT, RTF or text-file code. The kind-finding
 * calls build on one another: documentKind looks only at the extension, documentKindOf adds the
 * head bytes, and readDocumentKind reads those bytes only when they can change the answer or the
 * caller wants them. Loads and inserts read the whole file through readDocumentFile, except text
 * files, which the text-file reader opens itself.
 */
#include "platform/richtext/files.h"

#include "platform/atomic_file.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"
#include "platform/richtext/document.h"
#include "platform/richtext/rtf.h"
#include "platform/richtext/rvt.h"
#include "platform/richtext/text_limits.h"
#include "platform/richtext/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <memory>
#include <utility>

namespace richtext {

// The extension runs from the last dot of the file name, not the path, and is compared case by
// case: "a.b.RTF" gives ".RTF", which is None; a name without a dot is None.
DocumentKind documentKind(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot < 0) return DocumentKind::None;
    const QString ext = name.mid(dot);
    if (ext == QLatin1String(".rvt")) return DocumentKind::Rvt;
    if (ext == QLatin1String(".rtf")) return DocumentKind::Rtf;
    if (ext == QLatin1String(".txt")) return DocumentKind::Txt;
    return DocumentKind::None;
}

bool looksLikeRtf(const QByteArray& head) {
    // A UTF-8 mark is skipped first, then blanks. A head shorter than the five marker bytes gives
    // a shorter mid() and so never matches.
    qsizetype i = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) ++i;
    return head.mid(i, 5) == "{\\rtf";
}

DocumentKind documentKindOf(const QString& path, const QByteArray& head) {
    const DocumentKind named = documentKind(path);
    // Names ".rvt" and ".rtf" are believed over the bytes. Only a name of no kind may be taken as
    // RVT by its marks, so a ".txt" ends as RTF or text, never RVT.
    if (named == DocumentKind::Rvt || named == DocumentKind::Rtf) return named;
    if (looksLikeRtf(head)) return DocumentKind::Rtf;
    if (named == DocumentKind::None && looksLikeRvt(head)) return DocumentKind::Rvt;
    return DocumentKind::Txt;
}

bool readDocumentHead(const QString& path, QByteArray* head, QString* error) {
    const std::unique_ptr<QFile> f = plat::open_regular_qfile(path, error);
    if (!f) return false;
    *head = f->read(4096);
    return true;
}

bool readDocumentKind(const QString& path, DocumentKind* kind, QString* error, QByteArray* head) {
    *kind = documentKind(path);
    // No name of a document kind: unread; ".rvt" and ".rtf" are what they are
    // named, their first bytes read only when asked for.
    if (*kind == DocumentKind::None || (*kind != DocumentKind::Txt && !head)) return true;
    QByteArray first;
    if (!readDocumentHead(path, &first, error)) return false;
    *kind = documentKindOf(path, first);
    if (head) *head = std::move(first);
    return true;
}

bool insertDocumentFile(QTextCursor& cursor, const QString& path, TextEncoding encoding, QString* error,
                        qsizetype maxCharacters) {
    QByteArray head;
    if (!readDocumentHead(path, &head, error)) return false;
    const DocumentKind kind = documentKindOf(path, head);
    // The text reader opens the path itself, so only RVT and RTF need the whole file here, within
    // kMaxDocumentFileBytes.
    if (kind == DocumentKind::Txt) return insertTextFile(cursor, path, encoding, error, maxCharacters);
    QByteArray bytes;
    if (!readDocumentFile(path, &bytes, error)) return false;
    return kind == DocumentKind::Rvt ? insertRvt(cursor, bytes, error, maxCharacters)
                                     : insertRtf(cursor, bytes, error, maxCharacters);
}

bool readDocumentFile(const QString& path, QByteArray* bytes, QString* error) {
    return plat::read_whole_file(path, bytes, error, kMaxDocumentFileBytes);
}

bool loadDocumentFile(QTextDocument* doc, const QString& path, QString* error, qsizetype maxCharacters) {
    DocumentKind kind = DocumentKind::None;
    if (!readDocumentKind(path, &kind, error)) return false;
    switch (kind) {
    case DocumentKind::Rvt:
        return loadRvtFile(doc, path, error, maxCharacters);
    case DocumentKind::Rtf:
        return loadRtfFile(doc, path, error, maxCharacters);
    case DocumentKind::Txt: {
        QString text;
        // The text is read before the document is cleared, so a failed read leaves the document as
        // it was.
        if (!readTextFile(path, TextEncoding::Detect, &text, error, maxCharacters)) return false;
        // Undo is off while clearing and inserting, so the load cannot be undone step by step; the
        // caller's setting is then restored and the document counts as unmodified.
        const bool undo = doc->isUndoRedoEnabled();
        doc->setUndoRedoEnabled(false);
        clearDocument(doc);
        QTextCursor c(doc);
        insertText(c, text);
        doc->setUndoRedoEnabled(undo);
        doc->setModified(false);
        return true;
    }
    case DocumentKind::None:
        break;
    }
    if (error) *error = plat::system_reason(plat::kNotTextDocument);
    return false;
}

QByteArray documentBytes(const QTextDocument* doc, const QString& path) {
    // Only the name decides here, without reading bytes; ".txt" gives empty bytes, which
    // saveDocumentFile takes as failure.
    switch (documentKind(path)) {
    case DocumentKind::Rvt:
        return saveRvt(doc);
    case DocumentKind::Rtf:
        return writeRtf(doc);
    default:
        return QByteArray();
    }
}

bool loadDocumentBytes(QTextDocument* doc, const QByteArray& bytes, const QString& path, QString* error,
                       qsizetype maxCharacters) {
    switch (documentKind(path)) {
    case DocumentKind::Rvt:
        return loadRvt(doc, bytes, error, maxCharacters);
    case DocumentKind::Rtf:
        return readRtf(doc, bytes, error, RtfPictures::Read, maxCharacters);
    default:
        break;
    }
    if (error) *error = plat::system_reason(plat::kNotRvtOrRtf);
    return false;
}

bool saveDocumentFile(const QTextDocument* doc, const QString& path, QString* error) {
    const QByteArray bytes = documentBytes(doc, path);
    // An empty result means the path names no kind that can be written; nothing is written then.
    if (bytes.isEmpty()) {
        if (error) *error = plat::failure_text(path, plat::kSavedAsRvtOrRtf);
        return false;
    }
    return plat::write_file_atomically(path, bytes, error);
}

}  // namespace richtext
