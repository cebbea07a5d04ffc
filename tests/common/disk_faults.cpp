/*
 * Builds the failing disks. SmallDisk mounts a tmpfs of the given size on its temporary folder and
 * records in mounted_ whether that worked. fill, make_read_only and unmount act only while
 * mounted_ is true, and unmount clears it so that the destructor does not detach a second time.
 * FileSizeLimit lowers the soft file-size limit for its own lifetime and ignores SIGXFSZ
 * meanwhile; its destructor restores both.
 */
#include "disk_faults.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

SmallDisk::SmallDisk(qint64 bytes) {
    if (!folder_.isValid()) {
        skip_reason_ = QStringLiteral("no folder to mount a small disk on");
        return;
    }
    const QByteArray where = QFile::encodeName(folder_.path());
    // Size is in bytes, so the default 64 * 1024 gives a 65536-byte disk. mode=0777 lets any user
    // write at the mount's root.
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
    if (::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        skip_reason_ = QStringLiteral("a small disk cannot be mounted here (%1): skipped")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk() {
    // Lazily, so that a file a failed test left open cannot keep it mounted.
    if (mounted_) ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
}

bool SmallDisk::fill() {
    if (!mounted_) return false;
    const int fd = ::open(QFile::encodeName(path() + QStringLiteral("filler")).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // Large steps first, then single bytes for what is left of the last page.
    static const char block[4096] = {};
    // Each loop ends at the first write that returns 0 or -1. Only ENOSPC from the last failed
    // write counts as full.
    for (const size_t step : {sizeof block, size_t(1)})
        while (::write(fd, block, step) > 0) {
        }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

bool SmallDisk::make_read_only() {
    return mounted_ && ::mount("tmpfs", QFile::encodeName(folder_.path()).constData(), "tmpfs",
                               MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

// A second call returns false and does nothing.
bool SmallDisk::unmount() {
    if (!mounted_ || ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH) != 0) return false;
    mounted_ = false;
    return true;
}

FileSizeLimit::FileSizeLimit(qint64 bytes) {
    // The signal would end the program; the failed write is what is wanted.
    saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limited = saved_;
    limited.rlim_cur = rlim_t(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, saved_handler_);
}

}  // namespace testsupport
