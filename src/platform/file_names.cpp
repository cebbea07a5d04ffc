#include "file_names.h"

#include "file_failure.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// The length of the UTF-8 character at p[i], or 0 when the bytes there are none.
int utf8_length(const unsigned char* p, qsizetype i, qsizetype n) {
    const unsigned c = p[i];
    if (c < 0x80) return 1;
    int len;
    unsigned min;
    if (c >= 0xC2 && c <= 0xDF)
        len = 2, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF)
        len = 3, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4)
        len = 4, min = 0x10000;
    else
        return 0;
    if (i + len > n) return 0;
    unsigned cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        if ((p[i + k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

bool is_escape(const QString& text, qsizetype i) {
    const char16_t u = text.at(i).unicode();
    if (u < kEscapeBase + 0x80 || u > kEscapeBase + 0xFF) return false;
    // The second half of a pair is a character, not an escaped byte.
    return i == 0 || !text.at(i - 1).isHighSurrogate();
}

}  // namespace

QString file_name_text(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    QString out;
    qsizetype run = 0;  // start of the UTF-8 text not yet taken over
    for (qsizetype i = 0; i < n;) {
        const int len = utf8_length(p, i, n);
        if (len > 0) {
            i += len;
            continue;
        }
        out += QString::fromUtf8(bytes.constData() + run, i - run);
        out += QChar(char16_t(kEscapeBase + p[i]));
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
