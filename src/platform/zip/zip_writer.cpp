// Writing archives: libzip packs each entry from its source straight into
// the atomic save's temporary file, through a source of our own.
#include "zip_archive.h"
#include "zip_common.h"

#include "platform/atomic_file.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// Reads `size` bytes at `at`, all of them or nothing.
bool read_at(QIODevice& file, qint64 at, qint64 size, QByteArray* out) {
    out->resize(qsizetype(size));
    if (!file.seek(at)) return false;
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file.read(out->data() + done, size - done);
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

bool write_at(QIODevice& file, qint64 at, const QByteArray& bytes) {
    return file.seek(at) && file.write(bytes) == bytes.size();
}

// libzip flags every name that happens to be valid UTF-8 as UTF-8, which OEM
// code page names often are (GBK "图片" is). The flag sits outside the
// encrypted and checked data, so it is cleared in the local and central
// headers of the archive just written, read back from its file.
bool clear_utf8_name_flags(QIODevice& file, const QString& path, QString* error) {
    auto damaged = [&] {
        fail(error, file.errorString().isEmpty() ? failure_text(path, kArchiveDamaged)
                                                 : failure_text(path, file.errorString()));
        return false;
    };
    const qint64 size = file.size();
    const qint64 tail_at = size - qMin<qint64>(size, 22 + 0xFFFF);
    QByteArray tail;
    if (!read_at(file, tail_at, size - tail_at, &tail)) return damaged();
    const qsizetype at = tail.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (at < 0 || at + 22 > tail.size()) return damaged();
    const uchar* e = reinterpret_cast<const uchar*>(tail.constData()) + at;
    const quint16 count = qFromLittleEndian<quint16>(e + 10);
    const quint32 cd_size = qFromLittleEndian<quint32>(e + 12);
    const quint32 cd_offset = qFromLittleEndian<quint32>(e + 16);
    if (qint64(cd_offset) + cd_size > tail_at + at) return damaged();
    QByteArray cd;
    if (!read_at(file, cd_offset, cd_size, &cd)) return damaged();
    uchar* bytes = reinterpret_cast<uchar*>(cd.data());
    bool changed = false;
    qsizetype pos = 0;
    for (int i = 0; i < count; ++i) {
        if (pos + 46 > cd.size() || memcmp(bytes + pos, "PK\x01\x02", 4) != 0) return damaged();
        uchar* c = bytes + pos;
        const quint16 flags = qFromLittleEndian<quint16>(c + 8);
        const quint32 local = qFromLittleEndian<quint32>(c + 42);
        if (flags & 0x800) {
            qToLittleEndian<quint16>(quint16(flags & ~0x800), c + 8);
            changed = true;
            QByteArray header;
            if (qint64(local) + 30 > cd_offset || !read_at(file, local, 30, &header) ||
                !header.startsWith(QByteArray("PK\x03\x04", 4)))
                return damaged();
            uchar* l = reinterpret_cast<uchar*>(header.data());
            qToLittleEndian<quint16>(quint16(qFromLittleEndian<quint16>(l + 6) & ~0x800), l + 6);
            if (!write_at(file, local + 6, header.mid(6, 2))) return damaged();
        }
        pos += 46 + qFromLittleEndian<quint16>(c + 28) + qFromLittleEndian<quint16>(c + 30) +
               qFromLittleEndian<quint16>(c + 32);
    }
    return !changed || write_at(file, cd_offset, cd) || damaged();
}

}  // namespace

// The archive's own source. libzip writes the archive through it into the
// atomic save's temporary file, opened when the writing begins and renamed
// into place at its commit; nothing is read from it, the archive being new.
class ZipWriter::Sink {
public:
    explicit Sink(const QString& path) : file_(path) { zip_error_init(&error_); }
    ~Sink() { zip_error_fini(&error_); }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    static zip_int64_t call(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        return static_cast<Sink*>(self)->handle(data, len, cmd);
    }
    // Why writing failed, in our words; empty when libzip's own are all there is.
    QString failure() const { return failure_; }

private:
    zip_int64_t handle(void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        QIODevice* out = file_.device();
        switch (cmd) {
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                                  ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE,
                                                  ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
                                                  ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, ZIP_SOURCE_SUPPORTS, -1);
        case ZIP_SOURCE_STAT:
            // No archive there yet: libzip starts an empty one.
            zip_error_set(&error_, ZIP_ER_READ, ENOENT);
            return -1;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error_, data, len);
        case ZIP_SOURCE_OPEN:
        case ZIP_SOURCE_READ:
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_SEEK:
        case ZIP_SOURCE_TELL:
        case ZIP_SOURCE_FREE:
        case ZIP_SOURCE_REMOVE:
            return 0;
        case ZIP_SOURCE_BEGIN_WRITE:
            return file_.open() ? 0 : failed(ZIP_ER_TMPOPEN, file_.error());
        case ZIP_SOURCE_WRITE:
            if (out && out->write(static_cast<const char*>(data), qint64(len)) == qint64(len)) return zip_int64_t(len);
            return failed(ZIP_ER_WRITE, write_failure());
        case ZIP_SOURCE_SEEK_WRITE: {
            if (!out) return failed(ZIP_ER_SEEK, write_failure());
            const zip_int64_t at =
                zip_source_seek_compute_offset(zip_uint64_t(out->pos()), zip_uint64_t(out->size()), data, len, &error_);
            if (at < 0) return -1;
            return out->seek(at) ? 0 : failed(ZIP_ER_SEEK, write_failure());
        }
        case ZIP_SOURCE_TELL_WRITE:
            return out ? out->pos() : failed(ZIP_ER_TELL, write_failure());
        case ZIP_SOURCE_COMMIT_WRITE: {
            QString why;
            if (!out || !clear_utf8_name_flags(*out, file_.path(), &why)) {
                file_.discard();
                return failed(ZIP_ER_WRITE, why);
            }
            return file_.commit() ? 0 : failed(ZIP_ER_WRITE, file_.error());
        }
        case ZIP_SOURCE_ROLLBACK_WRITE:
            file_.discard();
            return 0;
        default:
            zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    QString write_failure() const {
        const QIODevice* out = const_cast<AtomicFile&>(file_).device();
        return failure_text(file_.path(), out ? out->errorString() : system_reason(kFileNotOpen));
    }
    zip_int64_t failed(int code, const QString& why) {
        zip_error_set(&error_, code, 0);
        if (failure_.isEmpty()) failure_ = why;
        return -1;
    }

    AtomicFile file_;
    zip_error_t error_;
    QString failure_;
};

namespace {

// An entry's content file, read when the archive is written: opened then
// through open_regular_file like every name from outside (libzip's own file
// source opens it by name, whatever stands there by then). A failure names
// the file in *failure.
class RegularFileSource {
public:
    RegularFileSource(const QString& path, QString* failure) : path_(path), failure_(failure) {
        zip_error_init(&error_);
    }
    ~RegularFileSource() {
        if (fd_ >= 0) ::close(fd_);
        zip_error_fini(&error_);
    }
    static zip_int64_t call(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        return static_cast<RegularFileSource*>(self)->handle(data, len, cmd);
    }

private:
    zip_int64_t handle(void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        switch (cmd) {
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS,
                                                  ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
        case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
            // The file's mode, with the old read-only bit for a file its
            // owner cannot write.
            if (len < sizeof(zip_file_attributes_t)) {
                zip_error_set(&error_, ZIP_ER_INVAL, 0);
                return -1;
            }
            struct stat st;
            if (const int err = look(&st)) return failed(ZIP_ER_READ, err);
            auto* out = static_cast<zip_file_attributes_t*>(data);
            zip_file_attributes_init(out);
            out->host_system = ZIP_OPSYS_UNIX;
            out->external_file_attributes = (zip_uint32_t(st.st_mode) << 16) | ((st.st_mode & S_IWUSR) ? 0 : 1);
            out->valid |= ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
            return sizeof(zip_file_attributes_t);
        }
        case ZIP_SOURCE_STAT: {
            // As libzip's file source tells it: the size and the time of the
            // file, looked at without opening it until it is read.
            struct stat st;
            if (const int err = look(&st)) return failed(ZIP_ER_READ, err);
            auto* out = static_cast<zip_stat_t*>(data);
            zip_stat_init(out);
            out->size = zip_uint64_t(st.st_size);
            out->mtime = st.st_mtime;
            out->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_OPEN: {
            QString why;
            fd_ = open_regular_file(path_, &why);
            if (fd_ < 0) {
                if (failure_->isEmpty()) *failure_ = why;
                zip_error_set(&error_, ZIP_ER_OPEN, 0);
                return -1;
            }
            return 0;
        }
        case ZIP_SOURCE_READ: {
            ssize_t n;
            do n = ::read(fd_, data, std::min<zip_uint64_t>(len, 1 << 20));
            while (n < 0 && errno == EINTR);
            return n >= 0 ? zip_int64_t(n) : failed(ZIP_ER_READ, errno);
        }
        case ZIP_SOURCE_CLOSE:
            if (fd_ >= 0) ::close(fd_);
            fd_ = -1;
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error_, data, len);
        case ZIP_SOURCE_FREE:
            delete this;
            return 0;
        default:
            zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    // The status of the file being read, or of the regular file the name
    // gives before it is opened: 0, or the reason it cannot be had.
    int look(struct stat* st) const {
        if (fd_ >= 0) return ::fstat(fd_, st) == 0 ? 0 : errno;
        return regular_file_status(path_, st);
    }
    zip_int64_t failed(int code, int err) {
        zip_error_set(&error_, code, err > 0 ? err : 0);
        if (failure_->isEmpty()) *failure_ = failure_text(path_, err);
        return -1;
    }

    QString path_;
    QString* failure_;
    int fd_ = -1;
    zip_error_t error_;
};

}  // namespace

ZipWriter::ZipWriter() = default;
ZipWriter::~ZipWriter() { discard(); }

bool ZipWriter::create(const QString& path, QString* error) {
    discard();
    auto sink = std::make_unique<Sink>(path);
    zip_error_t e;
    zip_error_init(&e);
    if (zip_source_t* src = zip_source_function_create(&Sink::call, sink.get(), &e)) {
        za_ = zip_open_from_source(src, ZIP_CREATE | ZIP_TRUNCATE, &e);
        if (!za_) zip_source_free(src);
    }
    if (!za_) fail(error, failure_text(path, zipErrorReason(&e)));
    zip_error_fini(&e);
    if (!za_) return false;
    sink_ = std::move(sink);
    path_ = path;
    count_ = 0;
    return true;
}

void ZipWriter::setPassword(const QByteArray& password) { password_ = password; }
void ZipWriter::setCompressionLevel(int level) { level_ = qBound(1, level, 9); }
void ZipWriter::setProgress(std::function<void(double)> progress) { progress_ = std::move(progress); }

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
        fail(error, system_reason(kArchiveFailed));
        return false;
    }
    if (rawName.isEmpty() || rawName.contains('\0')) {
        fail(error, system_reason(kArchiveFailed));
        return false;
    }
    return true;
}

bool ZipWriter::addSource(const QByteArray& rawName, zip_source_t* src, QString* error) {
    const zip_int64_t index = zip_file_add(za_, rawName.constData(), src, ZIP_FL_ENC_GUESS);
    if (index < 0) {
        fail(error, failure_text(nameText(rawName), archiveError(za_)));
        zip_source_free(src);
        return false;
    }
    ++count_;
    return setEntryOptions(index, error);
}

bool ZipWriter::addFile(const QByteArray& rawName, const QString& sourcePath, QString* error) {
    if (!canAdd(rawName, error)) return false;
    // Fail now, not when the archive is written, for a file that cannot be
    // read; a name that is no regular file is never opened.
    if (const QString why = read_failure(sourcePath); !why.isEmpty()) {
        fail(error, why);
        return false;
    }
    auto* state = new RegularFileSource(sourcePath, &source_failure_);
    zip_source_t* src = zip_source_function(za_, &RegularFileSource::call, state);
    if (!src) {
        delete state;
        fail(error, failure_text(sourcePath, archiveError(za_)));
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
        fail(error, system_reason(kArchiveFailed));
        return false;
    }
    if (count_ == 0) {
        fail(error, failure_text(path_, kArchiveEmpty));
        discard();
        return false;
    }
    if (progress_)
        zip_register_progress_callback_with_state(
            za_, 0.001, [](zip_t*, double done, void* self) { static_cast<ZipWriter*>(self)->progress_(done); },
            nullptr, this);
    if (zip_close(za_) < 0) {
        fail(error, !sink_->failure().isEmpty()  ? sink_->failure()
                    : !source_failure_.isEmpty() ? source_failure_
                                                 : failure_text(path_, archiveError(za_)));
        discard();
        return false;
    }
    za_ = nullptr;  // closed, with its source
    discard();
    return true;
}

void ZipWriter::discard() {
    if (za_) zip_discard(za_);
    za_ = nullptr;
    sink_.reset();
    buffers_.clear();
    source_failure_.clear();
    count_ = 0;
}

}  // namespace plat
