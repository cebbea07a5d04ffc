#include "project_disk.h"

#include <QFileInfo>
#include <QHash>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>

#include "model/Struct.h"
#include "model/region_files.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "platform/atomic_file.h"
#include "platform/file_failure.h"
#include "platform/file_identity.h"
#include "platform/file_names.h"
#include "platform/folder_lock.h"
#include "project_reading.h"

namespace {

struct seen_file {
    QString identity;  // when this copy last read or wrote it
    // The bytes the file held then, when known: a file whose identity
    // changed (touched, its mode set again, linked by a backup) but which
    // still holds them is the one this copy saw. They are `document`'s own
    // while that holds them; once it no longer does, their digest instead.
    QByteArray disk;
    std::optional<size_t> disk_digest;
    qsizetype disk_size = 0;
    bool disk_known = false;
    // What the file held then: as read, or the project as this program
    // writes it; empty when not known.
    QByteArray document;
    // Set while `document` holds the bytes an open read: what it read them
    // under, to tell the project it made from them when they differ from
    // what this program writes.
    std::shared_ptr<const project_reading> opened;
};

QHash<QString, seen_file>& seen() {
    static QHash<QString, seen_file> files;
    return files;
}

// Every name of one file is one key: the file's real path.
QString key_of(const QString& path) { return plat::real_file_path(path); }

// The document as this program writes it, in the parts that hold the
// project: the comment with the date of the save and the path the project
// had when it was written (a file's path is where it is read from) left out.
// The writer puts the comment before the root and Prj_File among the
// Screen's attributes, where no text of the project can hold a quote. Bytes
// read from elsewhere whose parts equal these differ from them in that
// comment and that path alone.
std::array<QByteArrayView, 3> project_parts(const QByteArray& own) {
    const QByteArrayView bytes(own);
    qsizetype comment = 0, after_comment = 0;
    if (const qsizetype at = bytes.indexOf("<!--"); at >= 0)
        if (const qsizetype end = bytes.indexOf("-->", at); end >= 0) {
            comment = at;
            after_comment = end + 3;
        }
    constexpr QByteArrayView kPath(" Prj_File=\"");
    qsizetype path = bytes.size(), after_path = bytes.size();
    if (const qsizetype at = bytes.indexOf(kPath, after_comment); at >= 0)
        if (const qsizetype end = bytes.indexOf('"', at + kPath.size()); end >= 0) {
            path = at;
            after_path = end + 1;
        }
    return {bytes.first(comment), bytes.sliced(after_comment, path - after_comment), bytes.sliced(after_path)};
}

bool same_project(const QByteArray& a, const QByteArray& b) { return project_parts(a) == project_parts(b); }

// Bytes told apart from others of their size: a file changed by accident,
// not by design (a cryptographic hash costs a close a millisecond a megabyte).
size_t digest_of(const QByteArray& bytes) { return qHashBits(bytes.constData(), size_t(bytes.size()), 0x5eed); }

void remember_written(const QString& path, const QByteArray& bytes) {
    seen_file& f = seen()[key_of(path)];
    f.identity = plat::fileIdentity(path);
    f.disk = bytes;
    f.disk_digest.reset();
    f.disk_size = bytes.size();
    f.disk_known = true;
    f.document = in_package_work_folder(path) ? QByteArray() : bytes;
    f.opened.reset();
}

// Whether `now` (the project as this program writes it) holds the project
// the file was read or written with: the bytes are compared first, and only
// a file this program writes otherwise is read again, once.
bool holds_what_was_seen(const QByteArray& now, seen_file& f) {
    if (f.document.isEmpty()) return false;
    if (same_project(now, f.document)) return true;
    if (!f.opened) return false;
    // The file's bytes are kept from here on by their digest alone.
    f.disk_digest = digest_of(f.disk);
    f.disk = QByteArray();
    f.document = project_as_read(*f.opened, f.document);
    f.opened.reset();
    return !f.document.isEmpty() && same_project(now, f.document);
}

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
    // The lock is the file's, whatever name the project was reached by.
    const QString real = key_of(path);
    const plat::SaveLock lock(real);
    SaveResult r;
    if (lock.busy() || lock.failure()) {
        r.ok = false;
        r.folder_busy = lock.busy();
        r.unlocked = !lock.busy();
        r.error = plat::failure_text(
            path, lock.busy() ? plat::system_reason(plat::kAnotherCopySaving)
                              : plat::system_reason(plat::kNoSaveLock).arg(plat::system_reason(lock.failure())));
        return r;
    }
    if (how == project_overwrite::unless_changed) {
        if (project_changed_on_disk(path)) {
            r.ok = false;
            r.changed_on_disk = true;
            return r;
        }
        // A file not there yet is made, never over one that a copy on
        // another machine (which this lock does not reach) made meanwhile.
        struct stat st;
        if (plat::regular_file_status(real, &st) == ENOENT) {
            const QString made = plat::write_new_file_atomically(
                [&](int n) { return n == 1 ? real : QString(); }, bytes, &r.error);
            r.ok = !made.isEmpty();
            if (r.ok) {
                remember_written(path, bytes);
            } else if (plat::regular_file_status(real, &st) != ENOENT) {
                r.error.clear();
                r.changed_on_disk = true;
            }
            return r;
        }
    }
    r.ok = plat::write_file_atomically(path, bytes, &r.error);
    if (r.ok) remember_written(path, bytes);
    return r;
}

void remember_project_read(const QString& path, const QString& identity, const QByteArray& bytes) {
    seen_file& f = seen()[key_of(path)];
    f.identity = identity;
    f.opened.reset();
    // A deep copy: the caller parses its bytes in place. Reopening a file
    // copies into the memory its last reading left, which is already mapped.
    if (f.disk.isEmpty()) f.disk = std::move(f.document);
    f.document = QByteArray();
    f.disk_digest.reset();
    f.disk_size = bytes.size();
    if (f.disk.isDetached() && f.disk.capacity() >= bytes.size() && f.disk.capacity() / 2 <= bytes.size()) {
        f.disk.resize(bytes.size());
        std::memcpy(f.disk.data(), bytes.constData(), size_t(bytes.size()));
    } else {
        f.disk = QByteArray(bytes.constData(), bytes.size());
    }
    f.disk_known = true;
    // A project reopened from the work folder keeps nothing to compare its
    // project with: its edits since the import cannot be told.
    if (!in_package_work_folder(path)) f.document = f.disk;
}

void remember_project_opened(const QString& path, project_reading&& reading) {
    const auto it = seen().find(key_of(path));
    if (it != seen().end() && !it->document.isEmpty())
        it->opened = std::make_shared<const project_reading>(std::move(reading));
}

void remember_imported(const QString& path, const QByteArray& bytes, const QStringList& files) {
    for (const QString& file : files) {
        seen_file& f = seen()[key_of(file)] = seen_file();
        f.identity = plat::fileIdentity(file);
    }
    seen_file& f = seen()[key_of(path)] = seen_file();
    f.identity = plat::fileIdentity(path);
    f.document = bytes;
}

void remember_put_back(const QString& path) {
    const auto it = seen().find(key_of(path));
    if (it != seen().end()) it->identity = plat::fileIdentity(path);
}

bool project_changed_on_disk(const QString& path) {
    const auto it = seen().find(key_of(path));
    if (it == seen().end()) return false;
    const QString now = plat::fileIdentity(path);
    if (now.isEmpty() || now == it->identity) return false;
    if (!it->disk_known) return true;
    // The bytes decide: read no more of the file than what it held.
    QByteArray bytes;
    QString identity;
    if (!plat::read_whole_file(path, &bytes, nullptr, it->disk_size, &identity) || bytes.size() != it->disk_size)
        return true;
    if (it->disk_digest ? digest_of(bytes) != *it->disk_digest : bytes != it->disk) return true;
    it->identity = identity;
    return false;
}

bool project_has_edits(const screen_struct& screen, const QString& path) {
    const auto it = seen().find(key_of(path));
    if (it == seen().end() || it->document.isEmpty()) return true;
    if (!holds_what_was_seen(project_file_bytes(screen), *it)) return true;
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
    // Beside the file itself, never over any file: no lock is needed.
    const QFileInfo info(key_of(path));
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('_');
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString beside =
        plat::write_new_file_atomically([&](int n) { return stem + QString::number(n) + suffix; }, bytes, error);
    if (!beside.isEmpty()) remember_written(beside, bytes);
    return beside;
}

void forget_project_files() { seen().clear(); }
