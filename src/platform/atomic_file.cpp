#include "atomic_file.h"

#include <QDir>
#include <QSaveFile>

namespace plat {

namespace {
QString failure_text(const QString& path, const QString& reason) {
    return QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
}
}  // namespace

AtomicFile::AtomicFile(const QString& path) : path_(path) {}
AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::open() {
    discard();
    error_.clear();
    file_ = std::make_unique<QSaveFile>(path_);
    // Never fall back to writing the target in place: a folder where no
    // temporary file can be made fails instead of truncating the old file.
    file_->setDirectWriteFallback(false);
    if (!file_->open(QIODevice::WriteOnly)) {
        error_ = failure_text(path_, file_->errorString());
        file_.reset();
        return false;
    }
    return true;
}

QIODevice* AtomicFile::device() { return file_.get(); }

bool AtomicFile::commit() {
    if (!file_) {
        if (error_.isEmpty()) error_ = failure_text(path_, QStringLiteral("the file is not open"));
        return false;
    }
    // QSaveFile flushes and syncs the temporary file before the rename, and
    // refuses to commit after any failed write.
    const bool ok = file_->commit();
    if (!ok) error_ = failure_text(path_, file_->errorString());
    file_.reset();
    return ok;
}

void AtomicFile::discard() {
    if (file_) file_->cancelWriting();
    file_.reset();
}

bool write_file_atomically(const QString& path, const QByteArray& bytes, QString* error) {
    AtomicFile f(path);
    bool ok = f.open();
    if (ok && f.device()->write(bytes) != bytes.size()) ok = false;
    ok = ok && f.commit();
    if (!ok && error) *error = f.error();
    return ok;
}

}  // namespace plat
