#include "project_disk.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>

#include "model/Struct.h"
#include "model/region_files.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "platform/atomic_file.h"
#include "platform/file_failure.h"
#include "platform/file_identity.h"
#include "platform/folder_lock.h"

namespace {

struct seen_file {
    QString identity;     // when this copy last read or wrote it
    QByteArray document;  // as read or written; empty when not known
};

QHash<QString, seen_file>& seen() {
    static QHash<QString, seen_file> files;
    return files;
}

QString key_of(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// The document as the writer would write it again: the comment with the
// date of the save, the layout of the text and the path the project had when
// it was written (a file's path is where it is read from) do not count.
QByteArray normalized(const QByteArray& bytes) {
    pugi::xml_document doc;
    if (doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default | pugi::parse_declaration)
            .status != pugi::status_ok)
        return bytes;
    doc.child("Media").child("Screen").remove_attribute("Prj_File");
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    const std::string s = out.str();
    return QByteArray(s.data(), qsizetype(s.size()));
}

void remember_written(const QString& path, const QByteArray& bytes) {
    seen_file& f = seen()[key_of(path)];
    f.identity = plat::fileIdentity(path);
    if (!in_package_work_folder(path)) f.document = bytes;
}

SaveResult busy(const QString& path) { return {false, plat::failure_text(path, EBUSY)}; }

}  // namespace

QString package_work_folder() {
    QString folder = services().prj_tmp_path;
    if (folder.isEmpty()) folder = plat::programFile(QStringLiteral("prj_tmp/"));
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('/');
    return folder;
}

bool in_package_work_folder(const QString& path) {
    return key_of(path).startsWith(key_of(package_work_folder()) + QLatin1Char('/'));
}

SaveResult save_project_bytes(const QString& path, const QByteArray& bytes, project_overwrite how) {
    const plat::FolderMomentLock lock(QFileInfo(path).absolutePath());
    if (lock.busy()) return busy(path);
    SaveResult r;
    if (how == project_overwrite::unless_changed && project_changed_on_disk(path)) {
        r.ok = false;
        r.changed_on_disk = true;
        return r;
    }
    r.ok = plat::write_file_atomically(path, bytes, &r.error);
    if (r.ok) remember_written(path, bytes);
    return r;
}

void remember_project_read(const QString& path, const QString& identity, const QByteArray& bytes) {
    seen_file& f = seen()[key_of(path)];
    f.identity = identity;
    if (in_package_work_folder(path)) return;
    // A deep copy: the caller parses its bytes in place. Reopening a file
    // copies into the memory its last reading left, which is already mapped.
    if (f.document.isDetached() && f.document.capacity() >= bytes.size() && f.document.capacity() / 2 <= bytes.size()) {
        f.document.resize(bytes.size());
        std::memcpy(f.document.data(), bytes.constData(), size_t(bytes.size()));
    } else {
        f.document = QByteArray(bytes.constData(), bytes.size());
    }
}

void remember_imported(const QString& path, const QByteArray& bytes, const QStringList& files) {
    for (const QString& file : files) seen()[key_of(file)] = {plat::fileIdentity(file), QByteArray()};
    seen()[key_of(path)] = {plat::fileIdentity(path), bytes};
}

void remember_put_back(const QString& path) {
    const auto it = seen().find(key_of(path));
    if (it != seen().end()) it->identity = plat::fileIdentity(path);
}

bool project_changed_on_disk(const QString& path) {
    const auto it = seen().constFind(key_of(path));
    if (it == seen().cend()) return false;
    const QString now = plat::fileIdentity(path);
    return !now.isEmpty() && now != it->identity;
}

bool project_has_edits(const screen_struct& screen, const QString& path) {
    const auto it = seen().constFind(key_of(path));
    if (it == seen().cend() || it->document.isEmpty()) return true;
    if (normalized(project_file_bytes(screen)) != normalized(it->document)) return true;
    if (!in_package_work_folder(path)) return false;
    // The content files there are part of what an import brought.
    bool edited = false;
    for_each_region_file(screen, [&](const file_struct& file) {
        const QString name = file.path.str();
        if (edited || !in_package_work_folder(name)) return;
        const auto known = seen().constFind(key_of(name));
        edited = known == seen().cend() || known->identity != plat::fileIdentity(name);
    });
    return edited;
}

QString save_project_beside(const QString& path, const QByteArray& bytes, QString* error) {
    const QFileInfo info(path);
    const plat::FolderMomentLock lock(info.absolutePath());
    if (lock.busy()) {
        *error = busy(path).error;
        return QString();
    }
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString beside;
    for (int n = 1; beside.isEmpty() || QFileInfo::exists(beside); ++n)
        beside = stem + QStringLiteral("_%1").arg(n) + suffix;
    if (!plat::write_file_atomically(beside, bytes, error)) return QString();
    remember_written(beside, bytes);
    return beside;
}

void forget_project_files() { seen().clear(); }
