#include "file_names.h"

#include "codepage.h"
#include "file_failure.h"
#include "file_identity.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

bool is_escape(const QString& text, qsizetype i) {
    const char16_t u = text.at(i).unicode();
    if (u < kEscapeBase + 0x80 || u > kEscapeBase + 0xFF) return false;
    // The second half of a pair is a character, not an escaped byte.
    return i == 0 || !text.at(i - 1).isHighSurrogate();
}

}  // namespace

QString file_name_text(const QByteArray& bytes) {
    // Decoded here, not by QString::fromUtf8, which drops a byte order mark
    // at the start of what it is given.
    const qsizetype n = bytes.size();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    QString out;
    out.reserve(n);
    for (qsizetype i = 0; i < n;) {
        const int len = utf8CharLength(bytes.constData(), i, n);
        if (len == 0) {
            out += QChar(char16_t(kEscapeBase + p[i++]));
            continue;
        }
        char32_t c = len == 1 ? p[i] : p[i] & (0x7F >> len);
        for (int k = 1; k < len; ++k) c = (c << 6) | (p[i + k] & 0x3F);
        i += len;
        if (QChar::requiresSurrogates(c)) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
        } else {
            out += QChar(char16_t(c));
        }
    }
    return out;
}

QByteArray file_name_bytes(const QString& text) {
    QByteArray out;
    qsizetype run = 0;  // start of the text not yet written
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate()) continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        out += QStringView(text).mid(run, i - run).toUtf8();
        // A lone surrogate that stands for no byte is written as QFile writes it.
        out += is_escape(text, i) ? QByteArray(1, char(c.unicode() - kEscapeBase)) : QByteArray("\xEF\xBF\xBD");
        run = i + 1;
    }
    out += QStringView(text).mid(run).toUtf8();
    return out;
}

bool has_foreign_bytes(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (is_escape(text, i)) return true;
    return false;
}

namespace {

QByteArray real_path_of(const QByteArray& name) {
    char buffer[PATH_MAX];
    return ::realpath(name.constData(), buffer) ? QByteArray(buffer) : QByteArray();
}

}  // namespace

QString real_file_path(const QString& path) {
    if (path.isEmpty()) return path;
    QByteArray name = file_name_bytes(QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path);
    // A link to a name nothing stands at yet: the save makes its target.
    for (int depth = 0; depth < 40; ++depth) {
        if (const QByteArray real = real_path_of(name); !real.isEmpty()) return file_name_text(real);
        char target[PATH_MAX];
        const ssize_t n = ::readlink(name.constData(), target, sizeof target);
        if (n <= 0 || n == ssize_t(sizeof target)) break;
        const QByteArray to(target, n);
        name = to.startsWith('/') ? to : name.left(name.lastIndexOf('/') + 1) + to;
    }
    const qsizetype cut = name.lastIndexOf('/');
    const QByteArray folder = real_path_of(cut > 0 ? name.left(cut) : QByteArray("/"));
    if (folder.isEmpty()) return QDir::cleanPath(file_name_text(name));
    return file_name_text(folder == "/" ? folder + name.mid(cut + 1) : folder + name.mid(cut));
}

bool is_file(const QString& path) { return regular_file_refusal(path).isEmpty(); }

namespace {

// 0 for a regular file, else the reason code of its refusal.
int kind_refusal(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return 0;
    return S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
}

}  // namespace

int regular_file_status(const QString& path, struct stat* st) {
    if (path.isEmpty()) return ENOENT;
    if (::stat(file_name_bytes(path).constData(), st) != 0) return errno;
    return kind_refusal(*st);
}

QString regular_file_refusal(const QString& path) {
    struct stat st;
    const int refused = regular_file_status(path, &st);
    return refused ? failure_text(path, refused) : QString();
}

int open_regular_file(const QString& path, QString* error) {
    if (const QString why = regular_file_refusal(path); !why.isEmpty()) {
        if (error) *error = why;
        return -1;
    }
    const int fd = ::open(file_name_bytes(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    int err = fd < 0 ? errno : 0;
    struct stat st;
    if (fd >= 0) err = ::fstat(fd, &st) != 0 ? errno : kind_refusal(st);
    // Reads of a regular file never wait; the flag goes so that nothing
    // reading the descriptor later meets EAGAIN.
    if (fd >= 0 && err == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) err = errno;
    if (err == 0) return fd;
    if (fd >= 0) ::close(fd);
    if (error) *error = failure_text(path, err);
    return -1;
}

std::unique_ptr<QFile> open_regular_qfile(const QString& path, QString* error) {
    const int fd = open_regular_file(path, error);
    if (fd < 0) return nullptr;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error) *error = failure_text(path, file->errorString());
        return nullptr;
    }
    return file;
}

namespace {

// Reads from fd to its end into *bytes: 0, or the errno of a failed read,
// EFBIG past max_bytes (when not negative). A file of the given size goes
// straight into one buffer of that size and a byte more (where the read that
// finds the end lands): opening a project reads it once, with no copies. A
// file that tells no size, or grows meanwhile, gets more room as it goes.
int read_to_end(int fd, qint64 size, qint64 max_bytes, QByteArray* bytes) {
    constexpr qsizetype kBlock = 64 * 1024;
    const bool sized = size > 0 && size < std::numeric_limits<qsizetype>::max() / 2;
    bytes->resize(sized ? qsizetype(size) + 1 : kBlock);
    qsizetype have = 0;
    for (;;) {
        if (have == bytes->size()) bytes->resize(have + std::max(have / 2, kBlock));
        const ssize_t n = ::read(fd, bytes->data() + have, size_t(bytes->size() - have));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        have += n;
        // A file that grows while it is read is no more welcome than a large one.
        if (max_bytes >= 0 && have > max_bytes) return EFBIG;
    }
    bytes->truncate(have);
    return 0;
}

}  // namespace

bool read_whole_file(const QString& path, QByteArray* bytes, QString* error, qint64 max_bytes, QString* identity) {
    bytes->clear();
    if (identity) identity->clear();
    const int fd = open_regular_file(path, error);
    if (fd < 0) return false;
    struct stat st;
    int err = ::fstat(fd, &st) != 0 ? errno : 0;
    if (err == 0 && identity) *identity = fileIdentity(st);
    if (err == 0 && max_bytes >= 0 && st.st_size > max_bytes) err = EFBIG;
    if (err == 0) err = read_to_end(fd, st.st_size, max_bytes, bytes);
    ::close(fd);
    if (err == 0) return true;
    bytes->clear();
    if (identity) identity->clear();
    if (error) *error = failure_text(path, err);
    return false;
}

}  // namespace plat
