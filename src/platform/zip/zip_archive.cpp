#include "zip_archive.h"

#include "platform/atomic_file.h"
#include "platform/file_failure.h"

#include <QFile>
#include <QFileInfo>

#include <QtEndian>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace plat {

namespace {

void fail(QString* error, const QString& text) {
    if (error) *error = text;
}

QString archiveError(zip_t* za) { return QString::fromLocal8Bit(zip_strerror(za)); }

QString nameText(const QByteArray& raw) { return QString::fromLatin1(raw.toPercentEncoding("/\\._-")); }

// libzip flags every name that happens to be valid UTF-8 as UTF-8, which OEM
// code page names often are (GBK "图片" is). The flag sits outside the
// encrypted and checked data, so it is cleared in the local and central
// headers of the archive just made.
bool clearUtf8NameFlags(QByteArray& archive, const QString& path, QString* error) {
    auto damaged = [&] {
        fail(error, QStringLiteral("cannot write %1: the archive made is damaged").arg(path));
        return false;
    };
    const qsizetype size = archive.size();
    const qsizetype tailSize = qMin<qsizetype>(size, 22 + 0xFFFF);
    const qsizetype eocd = archive.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < size - tailSize || eocd < 0 || eocd + 22 > size) return damaged();
    uchar* bytes = reinterpret_cast<uchar*>(archive.data());
    const uchar* e = bytes + eocd;
    const quint16 count = qFromLittleEndian<quint16>(e + 10);
    const quint32 cdSize = qFromLittleEndian<quint32>(e + 12);
    const quint32 cdOffset = qFromLittleEndian<quint32>(e + 16);
    if (qint64(cdOffset) + cdSize > eocd) return damaged();
    qsizetype pos = cdOffset;
    const qsizetype cdEnd = qsizetype(cdOffset) + cdSize;
    for (int i = 0; i < count; ++i) {
        if (pos + 46 > cdEnd || memcmp(bytes + pos, "PK\x01\x02", 4) != 0) return damaged();
        uchar* c = bytes + pos;
        const quint16 flags = qFromLittleEndian<quint16>(c + 8);
        const quint32 local = qFromLittleEndian<quint32>(c + 42);
        if (flags & 0x800) {
            qToLittleEndian<quint16>(quint16(flags & ~0x800), c + 8);
            if (qint64(local) + 30 > cdOffset || memcmp(bytes + local, "PK\x03\x04", 4) != 0) return damaged();
            uchar* l = bytes + local;
            qToLittleEndian<quint16>(quint16(qFromLittleEndian<quint16>(l + 6) & ~0x800), l + 6);
        }
        pos += 46 + qFromLittleEndian<quint16>(c + 28) + qFromLittleEndian<quint16>(c + 30) +
               qFromLittleEndian<quint16>(c + 32);
    }
    return true;
}

// Opens the archive file at `file` with libzip's flags; on failure the text
// (with %1 the archive's name, %2 libzip's reason) goes to *error.
zip_t* openArchive(const QString& file, const QString& name, int flags, const char* text, QString* error) {
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(file).constData(), flags, &code);
    if (!za) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        fail(error, QString::fromLatin1(text).arg(name, QString::fromLocal8Bit(zip_error_strerror(&e))));
        zip_error_fini(&e);
    }
    return za;
}

// The whole of a source that libzip wrote.
bool readSource(zip_source_t* src, QByteArray* out, const QString& path, QString* error) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(src, &st) < 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(src) < 0) {
        fail(error, QStringLiteral("cannot write %1: %2")
                        .arg(path, QString::fromLocal8Bit(zip_error_strerror(zip_source_error(src)))));
        return false;
    }
    out->resize(qsizetype(st.size));
    qsizetype at = 0;
    for (zip_int64_t n; at < out->size() && (n = zip_source_read(src, out->data() + at, zip_uint64_t(out->size() - at))) > 0;)
        at += qsizetype(n);
    zip_source_close(src);
    if (at != out->size()) {
        fail(error, QStringLiteral("cannot write %1: the archive made could not be read back").arg(path));
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------

ZipWriter::ZipWriter() = default;
ZipWriter::~ZipWriter() { discard(); }

bool ZipWriter::create(const QString& path, QString* error) {
    discard();
    // Made in memory, and saved as a whole once complete.
    zip_error_t e;
    zip_error_init(&e);
    buffer_ = zip_source_buffer_create(nullptr, 0, 0, &e);
    if (buffer_) {
        za_ = zip_open_from_source(buffer_, ZIP_TRUNCATE, &e);
        if (za_) {
            zip_source_keep(buffer_);
        } else {
            zip_source_free(buffer_);
            buffer_ = nullptr;
        }
    }
    if (!za_) fail(error, QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(zip_error_strerror(&e))));
    zip_error_fini(&e);
    if (!za_) return false;
    path_ = path;
    count_ = 0;
    return true;
}

void ZipWriter::setPassword(const QByteArray& password) { password_ = password; }
void ZipWriter::setCompressionLevel(int level) { level_ = qBound(1, level, 9); }

bool ZipWriter::setEntryOptions(qint64 index, QString* error) {
    if (zip_set_file_compression(za_, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level_)) < 0) {
        fail(error, archiveError(za_));
        return false;
    }
    if (!password_.isEmpty() &&
        zip_file_set_encryption(za_, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, password_.constData()) < 0) {
        fail(error, archiveError(za_));
        return false;
    }
    return true;
}

bool ZipWriter::canAdd(const QByteArray& rawName, QString* error) const {
    if (!za_) {
        fail(error, QStringLiteral("no archive is open"));
        return false;
    }
    if (rawName.isEmpty() || rawName.contains('\0')) {
        fail(error, QStringLiteral("an entry needs a name"));
        return false;
    }
    return true;
}

bool ZipWriter::addSource(const QByteArray& rawName, zip_source_t* src, QString* error) {
    const zip_int64_t index = zip_file_add(za_, rawName.constData(), src, ZIP_FL_ENC_GUESS);
    if (index < 0) {
        fail(error, QStringLiteral("cannot add %1: %2").arg(nameText(rawName), archiveError(za_)));
        zip_source_free(src);
        return false;
    }
    ++count_;
    return setEntryOptions(index, error);
}

bool ZipWriter::addFile(const QByteArray& rawName, const QString& sourcePath, QString* error) {
    if (!canAdd(rawName, error)) return false;
    // Fail now, not when the archive is written, for a file that cannot be read.
    QFile probe(sourcePath);
    if (!QFileInfo(sourcePath).isFile() || !probe.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("cannot read %1").arg(sourcePath));
        return false;
    }
    probe.close();
    zip_source_t* src = zip_source_file(za_, QFile::encodeName(sourcePath).constData(), 0, -1);
    if (!src) {
        fail(error, QStringLiteral("cannot read %1: %2").arg(sourcePath, archiveError(za_)));
        return false;
    }
    return addSource(rawName, src, error);
}

bool ZipWriter::addData(const QByteArray& rawName, const QByteArray& data, QString* error) {
    if (!canAdd(rawName, error)) return false;
    buffers_.push_back(data);
    const QByteArray& kept = buffers_.back();
    zip_source_t* src = zip_source_buffer(za_, kept.constData(), zip_uint64_t(kept.size()), 0);
    if (!src) {
        fail(error, archiveError(za_));
        return false;
    }
    return addSource(rawName, src, error);
}

bool ZipWriter::close(QString* error) {
    if (!za_) {
        fail(error, QStringLiteral("no archive is open"));
        return false;
    }
    if (count_ == 0) {
        fail(error, QStringLiteral("an archive without entries is not written"));
        discard();
        return false;
    }
    if (zip_close(za_) < 0) {
        fail(error, QStringLiteral("cannot write %1: %2").arg(path_, archiveError(za_)));
        discard();
        return false;
    }
    za_ = nullptr;
    buffers_.clear();
    count_ = 0;
    QByteArray archive;
    const bool made = readSource(buffer_, &archive, path_, error);
    zip_source_free(buffer_);
    buffer_ = nullptr;
    if (!made || !clearUtf8NameFlags(archive, path_, error)) return false;
    return write_file_atomically(path_, archive, error);
}

void ZipWriter::discard() {
    if (za_) zip_discard(za_);
    za_ = nullptr;
    if (buffer_) zip_source_free(buffer_);
    buffer_ = nullptr;
    buffers_.clear();
    count_ = 0;
}

// ---------------------------------------------------------------------------

ZipReader::ZipReader() = default;
ZipReader::~ZipReader() { close(); }

bool ZipReader::open(const QString& path, QString* error) {
    close();
    za_ = openArchive(path, path, ZIP_RDONLY | ZIP_CHECKCONS, "cannot open %1: %2", error);
    if (!za_) return false;
    const zip_int64_t n = zip_get_num_entries(za_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za_, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) < 0) {
            fail(error, archiveError(za_));
            close();
            return false;
        }
        const char* name = zip_get_name(za_, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        ZipEntry e;
        e.index = int(i);
        e.rawName = name ? QByteArray(name) : QByteArray();
        e.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
        const zip_uint16_t method = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) ? st.encryption_method : ZIP_EM_UNKNOWN;
        e.encrypted = method != ZIP_EM_NONE;
        e.foreignEncryption = e.encrypted && method != ZIP_EM_TRAD_PKWARE;
        e.directory = e.rawName.endsWith('/');
        entries_.append(e);
    }
    return true;
}

void ZipReader::close() {
    if (za_) zip_discard(za_);
    za_ = nullptr;
    entries_.clear();
}

void ZipReader::setPassword(const QByteArray& password) { password_ = password; }

template <typename Sink> bool ZipReader::stream(int index, Sink&& sink, QString* error) {
    if (!za_ || index < 0 || index >= entries_.size()) {
        fail(error, QStringLiteral("no such entry"));
        return false;
    }
    const ZipEntry& e = entries_[index];
    if (e.foreignEncryption) {
        fail(error, QStringLiteral("%1: the encryption method is not supported").arg(nameText(e.rawName)));
        return false;
    }
    zip_file_t* f =
        zip_fopen_index_encrypted(za_, zip_uint64_t(index), 0, password_.isEmpty() ? nullptr : password_.constData());
    if (!f) {
        fail(error, QStringLiteral("%1: %2").arg(nameText(e.rawName), archiveError(za_)));
        return false;
    }
    char buffer[64 * 1024];
    qint64 total = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
        if (n < 0) {
            fail(error,
                 QStringLiteral("%1: %2").arg(nameText(e.rawName), QString::fromLocal8Bit(zip_file_strerror(f))));
            ok = false;
            break;
        }
        if (n == 0) break;
        total += n;
        if (total > e.size) {
            fail(error, QStringLiteral("%1: more data than the archive announces").arg(nameText(e.rawName)));
            ok = false;
            break;
        }
        if (!sink(buffer, qint64(n))) {
            ok = false;
            break;
        }
    }
    zip_fclose(f);
    if (ok && total != e.size) {
        fail(error, QStringLiteral("%1: less data than the archive announces").arg(nameText(e.rawName)));
        ok = false;
    }
    return ok;
}

bool ZipReader::read(int index, QByteArray* out, QString* error, qint64 maxSize) {
    out->clear();
    if (index >= 0 && index < entries_.size() && entries_[index].size > maxSize) {
        fail(error, QStringLiteral("%1 is too large").arg(nameText(entries_[index].rawName)));
        return false;
    }
    return stream(
        index,
        [&](const char* p, qint64 n) {
            out->append(p, n);
            return true;
        },
        error);
}

bool ZipReader::test(QString* error) {
    for (int i = 0; i < entries_.size(); ++i)
        if (!stream(
                i, [](const char*, qint64) { return true; }, error))
            return false;
    return true;
}

bool ZipReader::extract(int index, const QString& destination, QString* error) {
    AtomicFile out(destination);
    if (!out.open()) {
        fail(error, out.error());
        return false;
    }
    QString writeError;
    const bool ok = stream(
        index,
        [&](const char* p, qint64 n) {
            if (out.device()->write(p, n) == n) return true;
            writeError = failure_text(destination, out.device()->errorString());
            return false;
        },
        error);
    if (!ok) {
        if (!writeError.isEmpty()) fail(error, writeError);
        out.discard();
        return false;
    }
    if (!out.commit()) {
        fail(error, out.error());
        return false;
    }
    return true;
}

}  // namespace plat
