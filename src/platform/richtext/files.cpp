#include "platform/richtext/files.h"

#include "platform/atomic_file.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"
#include "platform/richtext/document.h"
#include "platform/richtext/rtf.h"
#include "platform/richtext/rvt.h"
#include "platform/richtext/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCursor>

namespace richtext {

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

bool readDocumentFile(const QString& path, QByteArray* bytes, QString* error) {
    return plat::read_whole_file(path, bytes, error, kMaxDocumentFileBytes);
}

bool loadDocumentFile(QTextDocument* doc, const QString& path, QString* error, qsizetype maxCharacters) {
    switch (documentKind(path)) {
    case DocumentKind::Rvt:
        return loadRvtFile(doc, path, error, maxCharacters);
    case DocumentKind::Rtf:
        return loadRtfFile(doc, path, error, maxCharacters);
    case DocumentKind::Txt: {
        QString text;
        if (!readTextFile(path, TextEncoding::Ansi, &text, error, maxCharacters)) return false;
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
    if (bytes.isEmpty()) {
        if (error) *error = plat::failure_text(path, plat::kSavedAsRvtOrRtf);
        return false;
    }
    return plat::write_file_atomically(path, bytes, error);
}

}  // namespace richtext
