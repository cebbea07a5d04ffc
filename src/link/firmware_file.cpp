#include "link/firmware_file.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <memory>
#include <unistd.h>

#include "link/discovery.h"
#include "model/message_text.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"

namespace firmware {

bool read_whole_file(const QString& path, QByteArray* bytes) { return plat::read_whole_file(path, bytes); }

namespace {
std::uint8_t at(const QByteArray& b, int i) { return std::uint8_t(b[i]); }

// XOR of the bytes, the one at file offset 9 left out; `from` is the offset
// of the first byte in the file.
std::uint8_t xor_without_check_byte(const QByteArray& bytes, qint64 from) {
    std::uint8_t x = 0;
    for (char c : bytes) x ^= std::uint8_t(c);
    const qint64 at_check = check_byte_at - from;
    if (at_check >= 0 && at_check < bytes.size()) x ^= std::uint8_t(bytes[at_check]);
    return x;
}

constexpr qint64 read_chunk = 1 << 16;

constexpr message_text kTooShort{"ProgramFileTooShort",
                                 "it holds %1 bytes, fewer than the %2 bytes of a controller program's header",
                                 u"文件只有 %1 字节, 不足控制卡程序头的 %2 字节"};
constexpr message_text kTooLarge{"ProgramFileTooLarge", "it holds %1 bytes, more than the %2 bytes an update can carry",
                                 u"文件有 %1 字节, 超过升级所能传送的 %2 字节"};

void refuse(QString* refusal, const QString& path, const message_text& why, qint64 size, qint64 limit) {
    if (refusal)
        *refusal = plat::failure_text(path, language_text_or(why).arg(QString::number(size), QString::number(limit)));
}

void refuse_read(QString* refusal, const QString& path) {
    if (refusal) *refusal = plat::failure_text(path, plat::kCannotBeRead);
}
}  // namespace

program_summary summarize(const QByteArray& file) {
    return {file.size(), file.left(header_size), xor_without_check_byte(file, 0)};
}

program_check summarize_file(const QString& path, program_summary* summary, QString* refusal) {
    *summary = program_summary();
    const std::unique_ptr<QFile> opened = plat::open_regular_qfile(path, refusal);
    if (!opened) return program_check::unreadable;
    QFile& f = *opened;
    auto too_large = [&](qint64 size) {
        refuse(refusal, path, kTooLarge, size, max_program_file_size);
        return program_check::too_large;
    };
    if (f.size() > max_program_file_size) return too_large(f.size());
    qint64 offset = 0;
    for (;;) {
        const QByteArray chunk = f.read(read_chunk);
        if (f.error() != QFileDevice::NoError) {
            refuse_read(refusal, path);
            return program_check::unreadable;
        }
        if (chunk.isEmpty()) break;
        if (offset < header_size) summary->header += chunk.left(header_size - offset);
        summary->xor_rest ^= xor_without_check_byte(chunk, offset);
        offset += chunk.size();
        // A file that grows while it is read is no more welcome than a large one.
        if (offset > max_program_file_size) return too_large(offset);
    }
    summary->size = offset;
    return program_check::ok;
}

program_check read_program_file(const QString& path, QByteArray* bytes, QString* refusal) {
    bytes->clear();
    const std::unique_ptr<QFile> f = plat::open_regular_qfile(path, refusal);
    if (!f) return program_check::unreadable;
    auto too_large = [&](qint64 size) {
        refuse(refusal, path, kTooLarge, size, max_program_file_size);
        return program_check::too_large;
    };
    if (f->size() > max_program_file_size) return too_large(f->size());
    QByteArray read = f->read(max_program_file_size + 1);
    if (f->error() != QFileDevice::NoError) {
        refuse_read(refusal, path);
        return program_check::unreadable;
    }
    if (read.size() > max_program_file_size) return too_large(read.size());
    *bytes = std::move(read);
    return program_check::ok;
}

bool check_byte_ok(const program_summary& s) {
    return s.size >= min_checked_size && s.header.size() >= min_checked_size &&
           s.xor_rest == at(s.header, check_byte_at);
}

bool check_byte_ok(const QByteArray& file) { return check_byte_ok(summarize(file)); }

program_description check_program(const program_summary& s, int expected_type, update_kind kind) {
    program_description d;
    if (s.size < header_size || s.header.size() < header_size) {
        d.result = program_check::too_short;
        return d;
    }
    d.type_code = at(s.header, type_code_at);
    d.type_name = discovery::field_text(s.header, 21, 11);
    d.version = discovery::field_text(s.header, 32, 16);
    d.date = discovery::field_text(s.header, 48, 32);
    if (s.size - header_size > max_body_size(kind))
        d.result = program_check::too_large;
    else if (!check_byte_ok(s))
        d.result = program_check::bad_check;
    else if (d.type_code != (expected_type & 0xFF))
        d.result = program_check::type_mismatch;
    else
        d.result = program_check::ok;
    return d;
}

program_description check_program(const QByteArray& file, int expected_type, update_kind kind) {
    return check_program(summarize(file), expected_type, kind);
}

program_description check_program_file(const QString& path, int expected_type, update_kind kind,
                                       program_summary* summary) {
    program_summary read;
    program_description d;
    const program_check r = summarize_file(path, &read, &d.refusal);
    if (summary) *summary = read;
    if (r != program_check::ok) {
        d.result = r;
        return d;
    }
    d = check_program(read, expected_type, kind);
    if (d.result == program_check::too_short)
        refuse(&d.refusal, path, kTooShort, read.size, header_size);
    else if (d.result == program_check::too_large)
        refuse(&d.refusal, path, kTooLarge, read.size, header_size + max_body_size(kind));
    return d;
}

bool update_takes(const program_description& d, update_kind kind) {
    switch (d.result) {
    case program_check::ok:
        return true;
    case program_check::bad_check:
    case program_check::type_mismatch:
        return kind == update_kind::flash;
    default:
        return false;
    }
}

QString file_size_error_text() {
    static constexpr message_text size_error{"FileSizeError", "File size error!", u"文件大小错误!"};
    return language_text_or(size_error);
}

QString error_box_text(const QString& refusal) { return QStringLiteral("Error!\n") + refusal; }

QString refusal_box_text(const program_description& d) {
    if (d.result == program_check::unreadable) return error_box_text(d.refusal);
    return description_lines(d).join(QLatin1Char('\n'));
}

QStringList description_lines(const program_description& d) {
    switch (d.result) {
    case program_check::unreadable:
        return {};
    case program_check::too_short:
    case program_check::too_large:
        if (d.refusal.isEmpty()) return {file_size_error_text()};
        return {file_size_error_text(), d.refusal};
    case program_check::bad_check:
        return {QStringLiteral("File Type Error!")};
    case program_check::type_mismatch:
        return {QStringLiteral("Controller type : %1").arg(d.type_name), QStringLiteral("Controller type unmatch !!!")};
    case program_check::ok:
        break;
    }
    return {QStringLiteral("Controller type : %1").arg(d.type_name), QStringLiteral("Ver : %1").arg(d.version),
            QStringLiteral("Date/Time : %1").arg(d.date)};
}

QByteArray make_mask_table(const std::function<std::uint32_t()>& random) {
    QByteArray t(mask_table_size, '\0');
    for (char& c : t) c = char(random() % 255);
    return t;
}

QByteArray random_mask_table() {
    return make_mask_table([] { return QRandomGenerator::global()->generate(); });
}

void scramble_block(QByteArray& block, int n, const QByteArray& header, const QByteArray& table, int& j) {
    const int len = int(block.size());
    char* d = block.data();
    int k = at(header, 512 + j);
    for (int i = 0; i < qMin(len, 512); ++i) d[i] = char(std::uint8_t(d[i]) ^ at(header, 768 + k + i));
    j = (j + 1) % 256;
    if (len > 512) {
        k = at(header, 512 + j);
        for (int i = 512; i < len; ++i) d[i] = char(std::uint8_t(d[i]) ^ at(header, 256 + k + i));
        j = (j + 1) % 256;
    }
    const std::uint8_t m = at(table, 256 + at(table, 0) + n % 512);
    for (int i = 0; i < len; ++i) d[i] = char(std::uint8_t(d[i]) ^ m);
}

body_reader::body_reader(const QString& path, const program_summary& summary, update_kind kind)
    : path_(path), summary_(summary), block_(block_size(kind)) {
    xor_ = xor_without_check_byte(summary.header, 0);
}

bool body_reader::open(QString* refusal) {
    // By name again, so it must still be a regular file: a FIFO put in its
    // place would hold the link's thread in the open.
    const int fd = plat::open_regular_file(path_, refusal);
    if (fd < 0) return false;
    if (!file_.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return file_.seek(offset_);
}

bool body_reader::next(QByteArray* block) {
    const qint64 expected = std::clamp<qint64>(summary_.size - offset_, 0, block_);
    *block = file_.read(expected);
    if (block->size() != expected) return false;
    xor_ ^= xor_without_check_byte(*block, offset_);
    offset_ += expected;
    done_ = expected < block_;
    return true;
}

bool body_reader::unchanged() const {
    // Nothing beyond the size it had may have been added either.
    return done_ && xor_ == summary_.xor_rest && file_.size() == summary_.size;
}

int font_block_count(qint64 size) { return int((size + font_block_size - 1) / font_block_size); }

QByteArray flash_announcement() {
    QByteArray d(flash_block_size, '\0');
    const QByteArray text("Update Firmware!!!");
    d.replace(0, text.size(), text);
    return d;
}

}  // namespace firmware
