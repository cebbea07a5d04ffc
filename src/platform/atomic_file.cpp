#include "atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

QString failure_text(const QString& path, const QString& reason) {
    return QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

QString system_reason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

constexpr char kTempMark[] = ".saving-";
constexpr int kRandomChars = 6;

// ".<name>.saving-": the name is cut so that the whole stays within a file
// name's 255 bytes.
QByteArray temp_prefix(const QByteArray& name) {
    return '.' + name.left(255 - 1 - int(sizeof kTempMark - 1) - kRandomChars) + kTempMark;
}

bool is_random_part(const char* p) {
    for (int i = 0; i < kRandomChars; ++i)
        if (!std::isalnum(static_cast<unsigned char>(p[i]))) return false;
    return p[kRandomChars] == 0;
}

// The temporary files of earlier saves of this file that never reached their
// rename (the program was killed).
void remove_leftovers(const QByteArray& folder, const QByteArray& prefix) {
    DIR* d = ::opendir(folder.constData());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        if (std::strncmp(e->d_name, prefix.constData(), size_t(prefix.size())) != 0) continue;
        if (!is_random_part(e->d_name + prefix.size())) continue;
        struct stat st;
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

// The file a save replaces: a symbolic link's target, as far as it goes.
QString final_path(const QString& path) {
    QFileInfo info(path);
    for (int depth = 0; info.isSymLink() && depth < 40; ++depth) info.setFile(info.symLinkTarget());
    return info.isSymLink() ? QFileInfo(path).absoluteFilePath() : info.absoluteFilePath();
}

// The temporary file of one save, removed unless it was renamed into place.
class TempFile {
public:
    ~TempFile() { abandon(); }

    bool open(const QString& target, QString* reason) {
        const QFileInfo info(final_path(target));
        if (info.isDir()) return fail(EISDIR, reason);
        folder_ = QFile::encodeName(info.absolutePath());
        final_ = QFile::encodeName(info.absoluteFilePath());
        const QByteArray prefix = temp_prefix(QFile::encodeName(info.fileName()));
        remove_leftovers(folder_, prefix);
        static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        for (int attempt = 0; attempt < 100; ++attempt) {
            QByteArray name = prefix;
            for (int i = 0; i < kRandomChars; ++i)
                name += chars[QRandomGenerator::global()->bounded(int(sizeof chars - 1))];
            temp_ = folder_ + '/' + name;
            // 0666 less the umask, as any file the user makes.
            fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0) break;
            if (errno != EEXIST) return fail(errno, reason);
        }
        if (fd_ < 0) return fail(EEXIST, reason);
        struct stat st;
        if (::stat(final_.constData(), &st) == 0) ::fchmod(fd_, st.st_mode & 07777);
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

    bool finish(Durability durability, QString* reason) {
        if (durability == Durability::Synced && ::fsync(fd_) != 0) return fail(errno, reason);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) return fail(errno, reason);
        if (::rename(temp_.constData(), final_.constData()) != 0) return fail(errno, reason);
        temp_.clear();
        if (durability == Durability::Synced) {
            // The rename itself reaches the disk with the folder.
            const int dir = ::open(folder_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir >= 0) {
                ::fsync(dir);
                ::close(dir);
            }
        }
        return true;
    }

    void abandon() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (!temp_.isEmpty()) ::unlink(temp_.constData());
        temp_.clear();
    }

private:
    bool fail(int err, QString* reason) {
        *reason = system_reason(err);
        abandon();
        return false;
    }

    int fd_ = -1;
    QByteArray folder_, final_, temp_;
};

}  // namespace

// The device a streamed save writes to: small writes are gathered, and the
// first failure sticks, so that commit() refuses whatever came after it.
class AtomicFile::Stream : public QIODevice {
public:
    bool start(const QString& target, QString* reason) {
        if (!file_.open(target, reason)) return false;
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        return true;
    }
    bool isSequential() const override { return true; }

    bool finish(QString* reason) {
        if (!failure_.isEmpty() || !drain()) {
            *reason = failure_;
            return false;
        }
        return file_.finish(Durability::Synced, reason);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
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
        if (error_.isEmpty()) error_ = failure_text(path_, QStringLiteral("the file is not open"));
        return false;
    }
    QString reason;
    const bool ok = stream_->finish(&reason);
    if (!ok) error_ = failure_text(path_, reason);
    stream_.reset();
    return ok;
}

void AtomicFile::discard() { stream_.reset(); }

bool write_file_atomically(const QString& path, const QByteArray& bytes, QString* error, Durability durability) {
    TempFile file;
    QString reason;
    if (file.open(path, &reason) && file.write(bytes.constData(), bytes.size(), &reason) &&
        file.finish(durability, &reason))
        return true;
    if (error) *error = failure_text(path, reason);
    return false;
}

}  // namespace plat
