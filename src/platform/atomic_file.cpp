#include "atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

namespace {
// Same rename-over-target rule as QSaveFile, without the sync.
bool write_scratch(const QString& path, const QByteArray& bytes, QString* error) {
    const QFileInfo target(path);
    QTemporaryFile tmp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    QString reason;
    if (!tmp.open())
        reason = tmp.errorString();
    else if (tmp.write(bytes) != bytes.size() || !tmp.flush())
        reason = tmp.errorString();
    else {
        tmp.close();
        // rename(2) replaces an existing target in one step; QFile::rename would refuse it.
        if (std::rename(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(path).constData()) == 0) {
            tmp.setAutoRemove(false);
            return true;
        }
        reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (error) *error = failure_text(path, reason);
    return false;
}
}  // namespace

bool write_file_atomically(const QString& path, const QByteArray& bytes, QString* error, Durability durability) {
    if (durability == Durability::Scratch) return write_scratch(path, bytes, error);
    AtomicFile f(path);
    bool ok = f.open();
    if (ok && f.device()->write(bytes) != bytes.size()) ok = false;
    ok = ok && f.commit();
    if (!ok && error) *error = f.error();
    return ok;
}

}  // namespace plat
