#include "folder_lock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace plat {

FolderLock::FolderLock(const QString& folder) : file_(QDir(folder).absoluteFilePath(QStringLiteral(".instance.lock"))) {
    const QByteArray name = QFile::encodeName(file_);
    fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // A lock file made by another user may be read-only for us; reading is
    // enough to lock it.
    if (fd_ < 0 && errno == EACCES) fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = QStringLiteral("cannot open %1: %2").arg(file_, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    int rc;
    do rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        state_ = State::Held;
        return;
    }
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    if (err == EWOULDBLOCK) {
        state_ = State::Taken;
    } else {
        error_ = QStringLiteral("cannot lock %1: %2").arg(file_, QString::fromLocal8Bit(std::strerror(err)));
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

FolderMomentLock::FolderMomentLock(const QString& folder, int wait_ms) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) break;  // no locks here
        if (errno == EWOULDBLOCK && waited.elapsed() >= wait_ms) {
            busy_ = true;
            break;
        }
        // The holder is within a save; it ends in milliseconds.
        QThread::msleep(5);
    }
    ::close(fd);
}

FolderMomentLock::~FolderMomentLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace plat
