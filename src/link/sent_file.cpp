/*
 * Reads a firmware file through one descriptor held from open to destruction. open reads it whole
 * into a summary of size, header, check-byte XOR and SHA-256 digest; check later compares the
 * descriptor's status, and its bytes when that changed, with that summary; part_reader hands out
 * parts, checking before each and hashing what it gives. Every read uses pread at an explicit
 * offset, so no read depends on a shared file position.
 */
#include "link/sent_file.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_failure.h"
#include "platform/file_identity.h"
#include "platform/file_names.h"

namespace firmware {

namespace {

// Reads go in chunks of 65536 bytes.
constexpr qint64 read_chunk = 1 << 16;

// Reads the whole file through fd from its start: 0, or the errno of a
// failed read (EFBIG once it holds more than limit bytes).
int read_summary(int fd, qint64 limit, program_summary* s) {
    *s = program_summary();
    QCryptographicHash digest(QCryptographicHash::Sha256);
    QByteArray chunk(read_chunk, Qt::Uninitialized);
    for (qint64 offset = 0;;) {
        const ssize_t n = ::pread(fd, chunk.data(), size_t(chunk.size()), off_t(offset));
        // EINTR retries the same offset; any other error ends the read with its errno.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        const QByteArrayView got(chunk.constData(), n);
        // A chunk that starts below header_size contributes only its first header_size - offset
        // bytes to the header.
        if (offset < header_size) s->header += got.first(std::min<qint64>(n, header_size - offset));
        s->xor_rest ^= xor_without_check_byte(got, offset);
        digest.addData(got);
        offset += n;
        s->size = offset;
        // A file that grows while it is read is no more welcome than a large one.
        if (offset > limit) return EFBIG;
    }
    s->digest = digest.result();
    return 0;
}

}  // namespace

sent_file::~sent_file() {
    if (fd_ >= 0) ::close(fd_);
}

program_check sent_file::open(const QString& path, qint64 limit, QString* refusal) {
    // Reopening closes the old descriptor and clears the summary first, so a failed open leaves no
    // earlier summary behind.
    if (fd_ >= 0) ::close(fd_);
    path_ = path;
    summary_ = program_summary();
    fd_ = plat::open_regular_file(path, refusal);
    if (fd_ < 0) return program_check::unreadable;
    struct stat st;
    int err = ::fstat(fd_, &st) != 0 ? errno : 0;
    // A file above limit by its status is refused unread; the descriptor stays open.
    if (err == 0 && st.st_size > limit) {
        summary_.size = st.st_size;
        return program_check::too_large;
    }
    // An fstat failure skips the read and reaches the unreadable branch with its errno.
    if (err == 0) err = read_summary(fd_, limit, &summary_);
    // EFBIG here means the file grew past limit while it was read.
    if (err == EFBIG) return program_check::too_large;
    if (err != 0) {
        if (refusal) *refusal = plat::failure_text(path, plat::kCannotBeRead);
        summary_ = program_summary();
        return program_check::unreadable;
    }
    summary_.identity = plat::fileIdentity(st);
    return program_check::ok;
}

bool sent_file::differs_from(const chosen_file& chosen) const {
    // A choice that was not read has no digest and is never reported as different.
    if (chosen.summary.digest.isEmpty()) return false;
    return chosen.summary.size != summary_.size || chosen.summary.digest != summary_.digest;
}

sent_file::fault sent_file::check(qint64* size_now, bool whole) {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return fault::unreadable;
    if (size_now) *size_now = st.st_size;
    const QString identity = plat::fileIdentity(st);
    // Same identity and no whole request: the file counts as unchanged without being read.
    if (identity == summary_.identity && !whole) return fault::none;
    // Shorter than checked: reported without reading.
    if (st.st_size < summary_.size) return fault::cut_short;
    // Touched, or new bytes: only the bytes tell.
    program_summary now;
    // A longer file stops the reread with EFBIG once past the checked size; its size then differs,
    // so it is reported as changed.
    if (const int err = read_summary(fd_, summary_.size, &now); err != 0 && err != EFBIG) return fault::unreadable;
    if (now.size != summary_.size || now.digest != summary_.digest) return fault::changed;
    // Equal bytes adopt the new identity, so a touch costs a single reread.
    summary_.identity = identity;
    return fault::none;
}

bool sent_file::read(qint64 offset, qint64 length, QByteArray* out) const {
    out->resize(length);
    qint64 have = 0;
    while (have < length) {
        const ssize_t n = ::pread(fd_, out->data() + have, size_t(length - have), off_t(offset + have));
        if (n < 0 && errno == EINTR) continue;
        // End of file or an error before `length` bytes came: false.
        if (n <= 0) return false;
        have += n;
    }
    return true;
}

part_reader::part_reader(sent_file& file, qint64 from, int block, bool empty_last)
    : file_(file), from_(from), offset_(from), block_(block), empty_last_(empty_last) {
    // The digest starts with the header bytes read at the opening that lie before `from`, so the
    // parts given extend it.
    digest_.addData(QByteArrayView(file.summary().header).first(std::min<qint64>(from, file.summary().header.size())));
    // Without empty_last, a start at or past the end leaves nothing to send.
    done_ = !empty_last && from >= file.summary().size;
}

sent_file::fault part_reader::next(QByteArray* part, qint64* size_now) {
    // Example: size 1000, offset 960, block 64 gives 40; at or past the end it clamps to 0.
    const qint64 length = std::clamp<qint64>(file_.summary().size - offset_, 0, block_);
    if (const sent_file::fault f = file_.check(size_now); f != sent_file::fault::none) return f;
    if (!file_.read(offset_, length, part)) {
        // Cut between the look and the read.
        const sent_file::fault f = file_.check(size_now);
        return f == sent_file::fault::none ? sent_file::fault::unreadable : f;
    }
    digest_.addData(*part);
    offset_ += length;
    // With empty_last the end is a part shorter than a block: size 1024, block 512 ends on an
    // empty third part; otherwise the end is reaching the size.
    done_ = empty_last_ ? length < block_ : offset_ >= file_.summary().size;
    return sent_file::fault::none;
}

// True only once the last part is given and the digest equals the one taken at the opening.
bool part_reader::whole() { return done_ && digest_.result() == file_.summary().digest; }

}  // namespace firmware
