#include "atomic_file.h"

#include "file_failure.h"
#include "file_names.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr char kTempMark[] = ".saving-";
constexpr int kRandomChars = 6;
constexpr int kNameMax = 255;

// ".<name>.saving-". A name too long for that and the random part within a
// file name's 255 bytes is cut (at a character) and followed by a hash of the
// whole name: ".<cut>.saving-<hash>-". No other name's prefix, cut or not,
// is then the start of its temporary files.
QByteArray temp_prefix(const QByteArray& name) {
    if (1 + name.size() + int(sizeof kTempMark - 1) + kRandomChars <= kNameMax) return '.' + name + kTempMark;
    const QByteArray hash = QCryptographicHash::hash(name, QCryptographicHash::Sha256).left(8).toHex();
    qsizetype cut = kNameMax - 1 - qsizetype(sizeof kTempMark - 1) - hash.size() - 1 - kRandomChars;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return '.' + name.left(cut) + kTempMark + hash + '-';
}

// The random part as this file makes it, whatever the locale says a letter is.
bool is_random_part(const char* p) {
    for (int i = 0; i < kRandomChars; ++i) {
        const char c = p[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return p[kRandomChars] == 0;
}

std::atomic<SaveStepWatcher> step_watcher{nullptr};

void tell(SaveStep step) {
    if (const SaveStepWatcher w = step_watcher.load(std::memory_order_acquire)) w(step);
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The name in its folder's real path, a link there not followed.
QString name_in_real_folder(const QString& path) {
    const QFileInfo info(path);
    return real_file_path(info.absolutePath()) + QLatin1Char('/') + info.fileName();
}

// A rename that fails with EEXIST where a file stands, also one another
// program puts there meanwhile: 0 or the errno.
int rename_no_replace(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    // A file system without it: a hard link is never made over a file.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    // Nor links (FAT): the name is taken by an exclusive create, which fails
    // where any file stands, and then holds the file renamed over it. A look
    // before a plain rename would let two saves take one name.
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    ::close(fd);
    if (::rename(from.constData(), to.constData()) == 0) return 0;
    const int err = errno;
    ::unlink(to.constData());
    return err;
}

// The temporary files of earlier saves of this file that never reached their
// rename (the program was killed). A save holds a lock on its temporary file
// until the rename: a locked one belongs to a save still under way, here or
// in another program, and stays, as does every one where no lock can be had.
void remove_leftovers(int at, const QByteArray& folder, const QByteArray& prefix) {
    const int fd = ::openat(at, folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return;
    }
    while (const dirent* e = ::readdir(d)) {
        if (std::strncmp(e->d_name, prefix.constData(), size_t(prefix.size())) != 0) continue;
        if (!is_random_part(e->d_name + prefix.size())) continue;
        const int fd = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held, named;
        // Still the file that was locked: a save that just finished has
        // renamed it away.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::fstatat(::dirfd(d), e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && same_file(held, named))
            ::unlinkat(::dirfd(d), e->d_name, 0);
        ::close(fd);
    }
    ::closedir(d);
}

// The temporary file of one save, removed unless it was renamed into place.
// Its names are absolute, or relative to a folder held open (dir_).
class TempFile {
public:
    ~TempFile() { abandon(); }

    // A symbolic link at `target` is followed (the file it names is
    // replaced), unless the file is to be new.
    bool open(const QString& target, QString* reason, bool new_file = false) {
        const QFileInfo info(new_file ? name_in_real_folder(target) : real_file_path(target));
        if (info.isDir()) return fail(EISDIR, reason);
        folder_ = file_name_bytes(info.absolutePath());
        final_ = file_name_bytes(info.absoluteFilePath());
        return make(temp_prefix(file_name_bytes(info.fileName())), reason);
    }

    // The file `name` in the folder open as `folder`; a link there is
    // replaced, never followed.
    bool open_in(int folder, const QByteArray& name, QString* reason) {
        dir_ = folder;
        folder_ = ".";
        final_ = name;
        return make(temp_prefix(name), reason);
    }

    bool make(const QByteArray& prefix, QString* reason) {
        remove_leftovers(dir_, folder_, prefix);
        static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        for (int attempt = 0; attempt < 100 && lock_ < 0; ++attempt) {
            QByteArray name = prefix;
            for (int i = 0; i < kRandomChars; ++i)
                name += chars[QRandomGenerator::global()->bounded(int(sizeof chars - 1))];
            // 0666 less the umask, as any file the user makes.
            fd_ = ::openat(dir_, (folder_ + '/' + name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0) {
                if (errno != EEXIST) return fail(errno, reason);
                continue;
            }
            temp_ = folder_ + '/' + name;
            lock_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
            if (lock_ < 0) return fail(errno, reason);
            if (!locked_in_place()) {
                // Another save took it for a leftover and removes it.
                ::close(fd_);
                fd_ = -1;
                temp_.clear();
                release_lock();
            }
        }
        if (fd_ < 0) return fail(EEXIST, reason);
        struct stat st;
        if (::fstatat(dir_, final_.constData(), &st, 0) == 0) ::fchmod(fd_, st.st_mode & 07777);
        tell(SaveStep::Opened);
        return true;
    }

    bool write(const char* data, qint64 size, QString* reason) {
        while (size > 0) {
            const ssize_t n = ::write(fd_, data, size_t(size));
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail(errno, reason);
            }
            if (n == 0) return fail(ENOSPC, reason);
            data += n;
            size -= n;
        }
        return true;
    }

    bool seek(qint64 pos, QString* reason) {
        if (::lseek(fd_, off_t(pos), SEEK_SET) < 0) return fail(errno, reason);
        return true;
    }

    // What was written, from the current position; -1 after a failure.
    qint64 read(char* data, qint64 size, QString* reason) {
        for (;;) {
            const ssize_t n = ::read(fd_, data, size_t(size));
            if (n >= 0) return n;
            if (errno != EINTR) {
                fail(errno, reason);
                return -1;
            }
        }
    }

    qint64 size() const {
        struct stat st;
        return ::fstat(fd_, &st) == 0 ? qint64(st.st_size) : 0;
    }
    qint64 position() const { return std::max<qint64>(::lseek(fd_, 0, SEEK_CUR), 0); }

    // With `fresh`, the file goes under the first of the target's name and
    // fresh(2), fresh(3), ... that nothing takes, never over a file.
    bool finish(Durability durability, QString* reason, const std::function<QByteArray(int n)>& fresh = {}) {
        tell(SaveStep::Written);
        if (durability == Durability::Synced) {
            if (::fsync(fd_) != 0) return fail(errno, reason);
            tell(SaveStep::Synced);
        }
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) return fail(errno, reason);
        if (!fresh) {
            if (::renameat(dir_, temp_.constData(), dir_, final_.constData()) != 0) return fail(errno, reason);
        } else {
            int err = EEXIST;
            for (int n = 2; n < INT_MAX; ++n) {
                if ((err = rename_no_replace(temp_, final_)) != EEXIST) break;
                const QByteArray next = fresh(n);
                if (next.isEmpty()) break;  // no other name to try
                final_ = next;
            }
            if (err != 0) return fail(err, reason);
        }
        temp_.clear();
        release_lock();
        tell(SaveStep::Renamed);
        if (durability == Durability::Synced) {
            // The rename itself reaches the disk with the folder.
            const int dir = ::openat(dir_, folder_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir >= 0) {
                ::fsync(dir);
                ::close(dir);
            }
        }
        return true;
    }

    QByteArray final_name() const { return final_; }

    void abandon() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (!temp_.isEmpty()) ::unlinkat(dir_, temp_.constData(), 0);
        temp_.clear();
        release_lock();
    }

private:
    // Locks the file just made through a descriptor of its own, which lives
    // until the rename (closing the written one first reports its errors).
    // False when another save holds it, or removed it before the lock. A file
    // system without locks gets the file unlocked (no save there removes it).
    bool locked_in_place() const {
        if (::flock(lock_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
        struct stat held, named;
        return ::fstat(lock_, &held) == 0 && ::fstatat(dir_, temp_.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
               same_file(held, named);
    }
    void release_lock() {
        if (lock_ >= 0) ::close(lock_);
        lock_ = -1;
    }

    bool fail(int err, QString* reason) {
        *reason = system_reason(err);
        abandon();
        return false;
    }

    int dir_ = AT_FDCWD;
    int fd_ = -1;
    int lock_ = -1;
    QByteArray folder_, final_, temp_;
};

}  // namespace

// The device a streamed save writes to: small writes are gathered, and the
// first failure sticks, so that commit() refuses whatever came after it. It
// may seek and read back what it wrote (a writer that fills in a header once
// the data behind it is known).
class AtomicFile::Stream : public QIODevice {
public:
    bool start(const QString& target, QString* reason) {
        if (!file_.open(target, reason)) return false;
        QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
        return true;
    }
    bool isSequential() const override { return false; }

    bool seek(qint64 pos) override {
        if (!failure_.isEmpty() || !drain()) return false;
        if (!file_.seek(pos, &failure_)) {
            failed();
            return false;
        }
        return QIODevice::seek(pos);
    }
    // What is gathered lies at the file's position, which a seek may have
    // put anywhere in what was written.
    qint64 size() const override {
        if (!failure_.isEmpty()) return 0;
        return std::max(file_.size(), file_.position() + pending_.size());
    }

    bool finish(QString* reason) {
        if (!failure_.isEmpty() || !drain()) {
            *reason = failure_;
            return false;
        }
        return file_.finish(Durability::Synced, reason);
    }

protected:
    qint64 readData(char* data, qint64 size) override {
        if (!failure_.isEmpty() || !drain()) return -1;
        const qint64 n = file_.read(data, size, &failure_);
        return n < 0 ? failed() : n;
    }
    qint64 writeData(const char* data, qint64 size) override {
        if (!failure_.isEmpty()) return -1;
        if (pending_.size() + size > kGather && !drain()) return -1;
        if (size < kGather)
            pending_.append(data, size);
        else if (!file_.write(data, size, &failure_))
            return failed();
        return size;
    }

private:
    static constexpr qint64 kGather = 1 << 16;

    bool drain() {
        if (pending_.isEmpty()) return true;
        const bool ok = file_.write(pending_.constData(), pending_.size(), &failure_);
        pending_.clear();
        if (!ok) failed();
        return ok;
    }
    qint64 failed() {
        setErrorString(failure_);
        return -1;
    }

    TempFile file_;
    QByteArray pending_;
    QString failure_;
};

AtomicFile::AtomicFile(const QString& path) : path_(path) {}
AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::open() {
    discard();
    error_.clear();
    auto stream = std::make_unique<Stream>();
    QString reason;
    if (!stream->start(path_, &reason)) {
        error_ = failure_text(path_, reason);
        return false;
    }
    stream_ = std::move(stream);
    return true;
}

QIODevice* AtomicFile::device() { return stream_.get(); }

bool AtomicFile::commit() {
    if (!stream_) {
        if (error_.isEmpty()) error_ = failure_text(path_, kFileNotOpen);
        return false;
    }
    QString reason;
    const bool ok = stream_->finish(&reason);
    if (!ok) error_ = failure_text(path_, reason);
    stream_.reset();
    return ok;
}

void AtomicFile::discard() { stream_.reset(); }

void set_save_step_watcher(SaveStepWatcher watcher) { step_watcher.store(watcher, std::memory_order_release); }

namespace {

// The bytes into a temporary file that `opened` (else `reason` says why not),
// put in place; the failure named by `shown`.
bool write_through(TempFile& file, bool opened, QString& reason, const QByteArray& bytes, Durability durability,
                   const QString& shown, QString* error) {
    if (opened && file.write(bytes.constData(), bytes.size(), &reason) && file.finish(durability, &reason))
        return true;
    if (error) *error = failure_text(shown, reason);
    return false;
}

}  // namespace

bool write_file_atomically(const QString& path, const QByteArray& bytes, QString* error, Durability durability) {
    TempFile file;
    QString reason;
    const bool opened = file.open(path, &reason);
    return write_through(file, opened, reason, bytes, durability, path, error);
}

bool write_file_atomically_in(int folder, const QByteArray& name, const QByteArray& bytes, const QString& shown,
                              QString* error) {
    TempFile file;
    QString reason;
    const bool opened = file.open_in(folder, name, &reason);
    return write_through(file, opened, reason, bytes, Durability::Synced, shown, error);
}

QString write_new_file_atomically(const std::function<QString(int n)>& name, const QByteArray& bytes, QString* error) {
    TempFile file;
    QString reason;
    const QString first = name(1);
    const auto fresh = [&](int n) {
        const QString next = name(n);
        return next.isEmpty() ? QByteArray() : file_name_bytes(name_in_real_folder(next));
    };
    if (file.open(first, &reason, true) && file.write(bytes.constData(), bytes.size(), &reason) &&
        file.finish(Durability::Synced, &reason, fresh))
        return file_name_text(file.final_name());
    if (error) *error = failure_text(first, reason);
    return QString();
}

}  // namespace plat
