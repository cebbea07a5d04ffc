#include "file_names.h"

#include "codepage.h"
#include "file_failure.h"

#include <cerrno>
#include <fcntl.h>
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
    const qsizetype n = bytes.size();
    QString out;
    qsizetype run = 0;  // start of the UTF-8 text not yet taken over
    for (qsizetype i = 0; i < n;) {
        const int len = utf8CharLength(bytes.constData(), i, n);
        if (len > 0) {
            i += len;
            continue;
        }
        out += QString::fromUtf8(bytes.constData() + run, i - run);
        out += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes[i])));
        run = ++i;
    }
    out += QString::fromUtf8(bytes.constData() + run, n - run);
    return out;
}

QByteArray file_name_bytes(const QString& text) {
    QByteArray out;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!is_escape(text, i)) continue;
        out += QStringView(text).mid(run, i - run).toUtf8();
        out += char(text.at(i).unicode() - kEscapeBase);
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

bool is_file(const QString& path) {
    struct stat st;
    return !path.isEmpty() && ::stat(file_name_bytes(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool read_whole_file(const QString& path, QByteArray* bytes, QString* error) {
    bytes->clear();
    const int fd = ::open(file_name_bytes(path).constData(), O_RDONLY | O_CLOEXEC);
    int err = 0;
    if (fd < 0) {
        err = errno;
    } else {
        char block[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd, block, sizeof block);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) err = errno;
            if (n <= 0) break;
            bytes->append(block, qsizetype(n));
        }
        ::close(fd);
    }
    if (err == 0) return true;
    bytes->clear();
    if (error) *error = failure_text(path, err);
    return false;
}

}  // namespace plat
