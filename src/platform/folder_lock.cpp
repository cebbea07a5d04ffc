#include "folder_lock.h"

#include "file_failure.h"
#include "file_names.h"

#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The folder every copy on this machine makes its lock files in: the one
// kept for them, where every user may make files; else "/tmp". Chosen by
// what the folder is, never by this copy's rights there, so that every copy
// chooses alike.
QByteArray machine_lock_folder() {
    struct stat st;
    if (::stat("/run/lock", &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 01777) == 01777)
        return QByteArrayLiteral("/run/lock");
    return QByteArrayLiteral("/tmp");
}

QByteArray machine_lock_name(const struct stat& folder, const char* kind) {
    char name[128];
    const int n = std::snprintf(name, sizeof name, "/led_editor-%s-%llx-%llx.lock", kind,
                                static_cast<unsigned long long>(folder.st_dev),
                                static_cast<unsigned long long>(folder.st_ino));
    return machine_lock_folder() + QByteArray(name, n);
}

// 0 once `fd` is locked, EWOULDBLOCK when another holder kept it past the
// wait, else the errno of a file system that gives no lock.
int lock_within(int fd, const QElapsedTimer& waited, int wait_ms) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        const int err = errno;
        if (err == EINTR) continue;
        if (err != EWOULDBLOCK) return err;
        if (waited.elapsed() >= wait_ms) return EWOULDBLOCK;
        // The holder is within a save; it ends in milliseconds.
        QThread::msleep(5);
    }
}

// The regular file `name`, locked while the name still names it: a file
// another holder removed or put another in place of while this one waited
// is let go, and the one there now is locked. Opened for writing where it
// may be (a network file system locks only such files), else for reading.
// With `make`, made when missing (a lock file); a file made here may be
// opened by every user. The descriptor, or -1 with *err.
int lock_file_named(const QByteArray& name, bool make, const QElapsedTimer& waited, int wait_ms, int* err) {
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Bounded: a program that replaced the file without end would hold us.
    for (int tries = 0; tries < 1000; ++tries) {
        // Looked at first, so a device named there is never opened.
        struct stat first;
        if (::lstat(name.constData(), &first) == 0 && !S_ISREG(first.st_mode)) {
            *err = S_ISDIR(first.st_mode) ? EISDIR : kNotRegularFile;
            return -1;
        }
        int fd = ::open(name.constData(), O_RDWR | kFlags);
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            fd = ::open(name.constData(), O_RDONLY | kFlags);
        if (fd < 0 && errno == ENOENT && make) {
            fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | kFlags, 0644);
            if (fd < 0 && errno == EEXIST) continue;  // another copy made it meanwhile
            if (fd >= 0) ::fchmod(fd, 0644);          // whatever the umask
        }
        if (fd < 0) {
            *err = errno;
            return -1;
        }
        struct stat held, named;
        int failed = ::fstat(fd, &held) != 0 ? errno : S_ISREG(held.st_mode) ? 0 : kNotRegularFile;
        if (failed == 0) failed = lock_within(fd, waited, wait_ms);
        if (failed == 0 && ::lstat(name.constData(), &named) == 0 && same_file(held, named)) return fd;
        ::close(fd);
        if (failed != 0) {
            *err = failed;
            return -1;
        }
    }
    *err = EWOULDBLOCK;
    return -1;
}

// A lock file of the machine's lock folder goes with its lock: the next
// holder makes it again.
void release_machine_lock(int fd, const QByteArray& name) {
    if (fd < 0) return;
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && ::lstat(name.constData(), &named) == 0 && same_file(held, named))
        ::unlink(name.constData());
    ::close(fd);
}

QByteArray folder_of(const QByteArray& file) {
    const qsizetype cut = file.lastIndexOf('/');
    return cut < 0 ? QByteArrayLiteral(".") : cut == 0 ? QByteArrayLiteral("/") : file.left(cut);
}

}  // namespace

FolderLock::FolderLock(const QString& folder) {
    QByteArray bytes = file_name_bytes(folder);
    while (bytes.size() > 1 && bytes.endsWith('/')) bytes.chop(1);
    const QByteArray name = bytes + "/.instance.lock";
    file_ = file_name_text(name);
    QElapsedTimer now;
    now.start();
    struct stat st;
    int err = 0;
    if (::stat(bytes.constData(), &st) != 0) {
        err = errno;
    } else {
        machine_name_ = machine_lock_name(st, "instance");
        machine_fd_ = lock_file_named(machine_name_, true, now, 0, &err);
    }
    if (err == EWOULDBLOCK) {
        state_ = State::Taken;
        return;
    }
    // The file in the folder, for copies on other machines; where it cannot
    // be made (a read-only folder) or locked, the lock above stands alone.
    int file_err = 0;
    fd_ = lock_file_named(name, true, now, 0, &file_err);
    if (file_err == EWOULDBLOCK) {
        state_ = State::Taken;
        return;
    }
    if (machine_fd_ >= 0 || fd_ >= 0) {
        state_ = State::Held;
        return;
    }
    error_ = failure_text(file_, system_reason(err ? err : file_err));
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
    release_machine_lock(machine_fd_, machine_name_);
}

SaveLock::SaveLock(const QString& file, int wait_ms) {
    const QByteArray name = file_name_bytes(file);
    QElapsedTimer waited;
    waited.start();
    struct stat st;
    // No folder: nothing to save into, and the save says so itself.
    if (::stat(folder_of(name).constData(), &st) != 0) return;
    machine_name_ = machine_lock_name(st, "save");
    int err = 0;
    machine_fd_ = lock_file_named(machine_name_, true, waited, wait_ms, &err);
    if (machine_fd_ < 0) {
        busy_ = err == EWOULDBLOCK;
        failure_ = busy_ ? 0 : err;
        return;
    }
    // The file itself, for copies on other machines: one not there yet, or
    // on a file system without locks, leaves the lock above alone.
    int file_err = 0;
    file_fd_ = lock_file_named(name, false, waited, wait_ms, &file_err);
    if (file_err == EWOULDBLOCK) {
        release_machine_lock(machine_fd_, machine_name_);
        machine_fd_ = -1;
        busy_ = true;
    }
}

SaveLock::~SaveLock() {
    if (file_fd_ >= 0) ::close(file_fd_);
    release_machine_lock(machine_fd_, machine_name_);
}

}  // namespace plat
