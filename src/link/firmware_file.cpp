/*
 * Checks controller program files and builds what their transfer sends. A summary (size, header,
 * XOR without the check byte, SHA-256 digest) comes from bytes in memory or from a sent_file kept
 * open. check_program turns a summary into a description, update_takes decides from it whether an
 * update of a kind sends the file, and description_lines and refusal_box_text word it for the
 * dialog. Scrambling, mask tables, font block counts and the flash announcement hold no state of
 * their own; the only running state, scramble_block's j, belongs to the caller and must pass from
 * block to block in order.
 */
#include "link/firmware_file.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <memory>

#include "link/discovery.h"
#include "link/sent_file.h"
#include "model/message_text.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"

namespace firmware {

bool read_whole_file(const QString& path, QByteArray* bytes) { return plat::read_whole_file(path, bytes); }

// Works on any slice of the file, so the blocks can be XORed one at a time and combined in any
// order. at_check maps file offset 9 into the slice: with from 0 it is 9; with from 1024 it is
// negative and no byte is left out.
std::uint8_t xor_without_check_byte(QByteArrayView bytes, qint64 from) {
    std::uint8_t x = 0;
    for (char c : bytes) x ^= std::uint8_t(c);
    const qint64 at_check = check_byte_at - from;
    // XORing the check byte a second time cancels the first XOR, which leaves it out.
    if (at_check >= 0 && at_check < bytes.size()) x ^= std::uint8_t(bytes[at_check]);
    return x;
}

namespace {
std::uint8_t at(const QByteArray& b, int i) { return std::uint8_t(b[i]); }

constexpr message_text kEmpty{"ProgramFileEmpty", "the file is empty", u"文件为空"};
constexpr message_text kCheckByte{"ProgramCheckByteWrong", "its check byte (byte 9) is %1, its other bytes give %2",
                                  u"校验字节(第 9 字节)为 %1, 其余字节的异或为 %2"};
constexpr message_text kChangedSinceChosen{"FileChangedSinceChosen",
                                           "it was changed after it was chosen; please choose it again",
                                           u"文件在选择之后已被改动, 请重新选择"};

constexpr message_text kTooShort{"ProgramFileTooShort",
                                 "it holds %1 bytes, fewer than the %2 bytes of a controller program's header",
                                 u"文件只有 %1 字节, 不足控制卡程序头的 %2 字节"};
constexpr message_text kTooLarge{"ProgramFileTooLarge", "it holds %1 bytes, more than the %2 bytes an update can carry",
                                 u"文件有 %1 字节, 超过升级所能传送的 %2 字节"};

// A null refusal writes nothing. Size 0 always reads "the file is empty", whatever the reason
// given.
void refuse(QString* refusal, const QString& path, const message_text& why, qint64 size, qint64 limit) {
    if (!refusal) return;
    *refusal =
        plat::failure_text(path, size == 0 ? language_text_or(kEmpty)
                                           : language_text_or(why).arg(QString::number(size), QString::number(limit)));
}

// For example, 10 gives "0x0A".
QString hex_byte(std::uint8_t b) {
    return QStringLiteral("0x") + QString::number(b, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}
}  // namespace

// identity stays empty for bytes in memory. A file shorter than 2048 bytes gives a shorter header,
// which check_program refuses as too_short.
program_summary summarize(const QByteArray& file) {
    return {file.size(), file.left(header_size), xor_without_check_byte(file, 0),
            QCryptographicHash::hash(file, QCryptographicHash::Sha256), QString()};
}

program_check open_program(sent_file& f, const QString& path, QString* refusal) {
    const program_check r = f.open(path, max_program_file_size, refusal);
    // Only the too_large text is written here, with the size that f.summary() reports.
    if (r == program_check::too_large) refuse(refusal, path, kTooLarge, f.summary().size, max_program_file_size);
    return r;
}

program_check summarize_file(const QString& path, program_summary* summary, QString* refusal) {
    sent_file f;
    const program_check r = open_program(f, path, refusal);
    *summary = r == program_check::ok ? f.summary() : program_summary();
    return r;
}

program_check read_program_file(const QString& path, QByteArray* bytes, QString* refusal) {
    bytes->clear();
    const std::unique_ptr<QFile> f = plat::open_regular_qfile(path, refusal);
    if (!f) return program_check::unreadable;
    auto too_large = [&](qint64 size) {
        refuse(refusal, path, kTooLarge, size, max_program_file_size);
        return program_check::too_large;
    };
    // The size is checked before reading, so nothing of an oversized file is read.
    if (f->size() > max_program_file_size) return too_large(f->size());
    // One byte beyond the limit is asked for: a file that grew after size() shows up as too_large.
    QByteArray read = f->read(max_program_file_size + 1);
    if (f->error() != QFileDevice::NoError) {
        if (refusal) *refusal = plat::failure_text(path, plat::kCannotBeRead);
        return program_check::unreadable;
    }
    if (read.size() > max_program_file_size) return too_large(read.size());
    *bytes = std::move(read);
    return program_check::ok;
}

QString changed_since_chosen_text(const QString& path) {
    return plat::failure_text(path, language_text_or(kChangedSinceChosen));
}

// Needs at least 10 bytes, both in the file and in its header, before byte 9 is compared.
bool check_byte_ok(const program_summary& s) {
    return s.size >= min_checked_size && s.header.size() >= min_checked_size &&
           s.xor_rest == at(s.header, check_byte_at);
}


// The checks run in this order: too_short, then the type and the texts, then size, check byte and
// type. The type and the texts are filled in even when a later check refuses the file, so a
// type_mismatch can still show its name.
program_description check_program(const program_summary& s, int expected_type, update_kind kind, const QString& path) {
    program_description d;
    if (s.size < header_size || s.header.size() < header_size) {
        d.result = program_check::too_short;
        if (!path.isEmpty()) refuse(&d.refusal, path, kTooShort, s.size, header_size);
        return d;
    }
    d.type_code = at(s.header, type_code_at);
    // The offsets follow the header layout: 21..31, 32..47 and 48..79.
    d.type_name = discovery::field_text(s.header, 21, 11);
    d.version = discovery::field_text(s.header, 32, 16);
    d.date = discovery::field_text(s.header, 48, 32);
    // Flash example: 512 × 65536 − 1 = 33554431 body bytes, so the limit reported is 33556479.
    if (s.size - header_size > max_body_size(kind)) {
        d.result = program_check::too_large;
        if (!path.isEmpty()) refuse(&d.refusal, path, kTooLarge, s.size, header_size + max_body_size(kind));
    } else if (!check_byte_ok(s)) {
        d.result = program_check::bad_check;
        if (!path.isEmpty())
            d.refusal = plat::failure_text(
                path, language_text_or(kCheckByte).arg(hex_byte(at(s.header, check_byte_at)), hex_byte(s.xor_rest)));
    } else if (expected_type != any_type && d.type_code != (expected_type & 0xFF)) {
        d.result = program_check::type_mismatch;
    } else {
        d.result = program_check::ok;
    }
    return d;
}

program_description check_program(const QByteArray& file, int expected_type, update_kind kind) {
    return check_program(summarize(file), expected_type, kind);
}

program_description check_program_file(const QString& path, int expected_type, update_kind kind,
                                       program_summary* summary) {
    program_summary read;
    program_description d;
    // *summary receives whatever summarize_file left, which is empty when the file was refused.
    const program_check r = summarize_file(path, &read, &d.refusal);
    if (summary) *summary = read;
    if (r != program_check::ok) {
        d.result = r;
        return d;
    }
    return check_program(read, expected_type, kind, path);
}

// too_short, too_large, unreadable and changed are refused by both kinds of update.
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
    if (d.result == program_check::unreadable || d.result == program_check::changed) return error_box_text(d.refusal);
    return description_lines(d).join(QLatin1Char('\n'));
}

// A check made without a path has an empty refusal, and then only the heading line is given.
QStringList description_lines(const program_description& d) {
    switch (d.result) {
    case program_check::unreadable:
    case program_check::changed:
        return {};
    case program_check::too_short:
    case program_check::too_large:
        if (d.refusal.isEmpty()) return {file_size_error_text()};
        return {file_size_error_text(), d.refusal};
    case program_check::bad_check:
        if (d.refusal.isEmpty()) return {QStringLiteral("File Type Error!")};
        return {QStringLiteral("File Type Error!"), d.refusal};
    case program_check::type_mismatch:
        return {QStringLiteral("Controller type : %1").arg(d.type_name), QStringLiteral("Controller type unmatch !!!")};
    case program_check::ok:
        break;
    }
    return {QStringLiteral("Controller type : %1").arg(d.type_name), QStringLiteral("Ver : %1").arg(d.version),
            QStringLiteral("Date/Time : %1").arg(d.date)};
}

// The modulo keeps values in 0..254, so 255 never appears: a draw of 255 gives 0 and one of 256
// gives 1.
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
    // First half: k is at most 255 and i at most 511, so the reads reach at most H[1534].
    int k = at(header, 512 + j);
    for (int i = 0; i < qMin(len, 512); ++i) d[i] = char(std::uint8_t(d[i]) ^ at(header, 768 + k + i));
    // j advances once for a block of up to 512 bytes and twice for a longer one. Example: j = 255
    // on a 1024-byte block reads H[767], then H[512], and leaves j = 1.
    j = (j + 1) % 256;
    if (len > 512) {
        k = at(header, 512 + j);
        // Since i starts at 512, the reads stay within H[768 + k] up to H[1534].
        for (int i = 512; i < len; ++i) d[i] = char(std::uint8_t(d[i]) ^ at(header, 256 + k + i));
        j = (j + 1) % 256;
    }
    // One mask byte per block. Its index reaches at most 256 + 254 + 511 = 1021, which is inside
    // the 1024-byte table.
    const std::uint8_t m = at(table, 256 + at(table, 0) + n % 512);
    for (int i = 0; i < len; ++i) d[i] = char(std::uint8_t(d[i]) ^ m);
}

// Rounds up: 0 bytes gives 0 blocks, 512 gives 1 and 513 gives 2.
int font_block_count(qint64 size) { return int((size + font_block_size - 1) / font_block_size); }

QByteArray flash_announcement() {
    // The zero fill supplies the byte that ends the 18-character text and the zeros after it.
    QByteArray d(flash_block_size, '\0');
    const QByteArray text("Update Firmware!!!");
    d.replace(0, text.size(), text);
    return d;
}

}  // namespace firmware
