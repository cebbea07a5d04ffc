/*
 * Keeps one program-wide list of documents whose save failed, with at most one entry per path.
 * failed adds or replaces an entry, saved and settle remove it, and settle then emits settled so
 * editors still holding the document can follow.
 */
#include "unsaved_documents.h"

void unsaved_documents::failed(const QString& path, const QByteArray& bytes) {
    for (unsaved_document& d : list_)
        if (d.path == path) {
            // Replacing in place keeps the entry at the position of its first failure.
            d.bytes = bytes;
            return;
        }
    list_.append({path, bytes});
}

void unsaved_documents::saved(const QString& path) {
    list_.removeIf([&](const unsaved_document& d) { return d.path == path; });
}

const QByteArray* unsaved_documents::find(const QString& path) const {
    for (const unsaved_document& d : list_)
        if (d.path == path) return &d.bytes;
    return nullptr;
}

void unsaved_documents::settle(const QString& path, const QString& written_to) {
    saved(path);
    emit settled(path, written_to);
}

void unsaved_documents::clear() { list_.clear(); }

unsaved_documents& unsaved_region_documents() {
    static unsaved_documents list;
    return list;
}
