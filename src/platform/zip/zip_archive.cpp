// Reading, testing and extracting archives.
#include "zip_archive.h"
#include "zip_common.h"

#include "platform/atomic_file.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"

#include <QFile>

#include <unistd.h>
#include <zip.h>

namespace plat {

namespace {

// Opens the archive at `file` for reading through a descriptor on the regular
// file found there (never by name again, so nothing swapped in after the
// check is read); on failure "<file>: <reason>" goes to *error.
zip_t* openArchive(const QString& file, QString* error) {
    QString why;
    const int fd = open_regular_file(file, &why);
    if (fd < 0) {
        fail(error, why);
        return nullptr;
    }
    int code = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency as it opens; on success the
    // descriptor belongs to the zip_t and is closed with it.
    zip_t* za = zip_fdopen(fd, ZIP_CHECKCONS, &code);
    if (!za) {
        ::close(fd);  // left to us when the open fails
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        fail(error, failure_text(file, zipErrorReason(&e)));
        zip_error_fini(&e);
    }
    return za;
}

}  // namespace

ZipReader::ZipReader() = default;
ZipReader::~ZipReader() { close(); }

// Any earlier archive is closed first, so a failed open leaves the reader closed with no entries.
bool ZipReader::open(const QString& path, QString* error) {
    close();
    za_ = openArchive(path, error);
    if (!za_) return false;
    const zip_int64_t n = zip_get_num_entries(za_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // One entry that cannot be examined fails the whole open, and close() drops the entries
        // already listed.
        if (zip_stat_index(za_, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) < 0) {
            fail(error, archiveError(za_));
            close();
            return false;
        }
        const char* name = zip_get_name(za_, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        ZipEntry e;
        e.index = int(i);
        e.rawName = name ? QByteArray(name) : QByteArray();
        // A size libzip does not report counts as 0, so stream() then refuses any entry that
        // yields content as longer than it should be.
        e.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
        // A method libzip does not report counts as unknown, hence encrypted and foreign:
        // ZIP_EM_NONE gives neither flag, ZIP_EM_TRAD_PKWARE gives encrypted only, any other
        // method both.
        const zip_uint16_t method = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) ? st.encryption_method : ZIP_EM_UNKNOWN;
        e.encrypted = method != ZIP_EM_NONE;
        e.foreignEncryption = e.encrypted && method != ZIP_EM_TRAD_PKWARE;
        e.directory = e.rawName.endsWith('/');
        entries_.append(e);
    }
    return true;
}

void ZipReader::close() {
    // zip_discard closes without writing anything back, and closes the descriptor taken in
    // openArchive.
    if (za_) zip_discard(za_);
    za_ = nullptr;
    entries_.clear();
}

void ZipReader::setPassword(const QByteArray& password) { password_ = password; }

template <typename Sink> bool ZipReader::stream(int index, Sink&& sink, QString* error) {
    // A closed reader or an index outside entries_ gets the generic archive failure, with no entry
    // name.
    if (!za_ || index < 0 || index >= entries_.size()) {
        fail(error, system_reason(kArchiveFailed));
        return false;
    }
    const ZipEntry& e = entries_[index];
    if (e.foreignEncryption) {
        fail(error, failure_text(nameText(e.rawName), kEntryEncryption));
        return false;
    }
    // An empty password is passed as none rather than as an empty string.
    zip_file_t* f =
        zip_fopen_index_encrypted(za_, zip_uint64_t(index), 0, password_.isEmpty() ? nullptr : password_.constData());
    if (!f) {
        fail(error, failure_text(nameText(e.rawName), archiveError(za_)));
        return false;
    }
    char buffer[64 * 1024];
    qint64 total = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
        if (n < 0) {
            fail(error, failure_text(nameText(e.rawName), zipErrorReason(zip_file_get_error(f))));
            ok = false;
            break;
        }
        if (n == 0) break;
        total += n;
        // The check runs on each chunk, before the sink sees it, so the sink never receives more
        // than the size the entry declares: with a size of 100, a first chunk of 150 bytes fails
        // as longer and nothing is passed on.
        if (total > e.size) {
            fail(error, failure_text(nameText(e.rawName), kEntryLonger));
            ok = false;
            break;
        }
        if (!sink(buffer, qint64(n))) {
            ok = false;
            break;
        }
    }
    zip_fclose(f);
    // Only a read that otherwise succeeded is checked for falling short, so an earlier reason is
    // kept.
    if (ok && total != e.size) {
        fail(error, failure_text(nameText(e.rawName), kEntryShorter));
        ok = false;
    }
    return ok;
}

bool ZipReader::read(int index, QByteArray* out, QString* error, qint64 maxSize) {
    out->clear();
    // The size is checked before anything is decompressed; an invalid index is left for stream()
    // to report.
    if (index >= 0 && index < entries_.size() && entries_[index].size > maxSize) {
        fail(error, failure_text(nameText(entries_[index].rawName), kEntryTooLarge));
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
    // Entries are tested in order and the first failure stops the test, its message naming that
    // entry.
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
    // A failed write stops stream() without a message of its own, so the write's reason replaces
    // whatever error holds; other failures keep stream()'s reason.
    if (!ok) {
        if (!writeError.isEmpty()) fail(error, writeError);
        // Discarding the temporary file leaves any existing destination as it was.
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
