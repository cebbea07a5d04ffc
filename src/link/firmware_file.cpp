#include "link/firmware_file.h"

#include <QFile>
#include <QRandomGenerator>

#include "link/discovery.h"
#include "render/play_bytes.h"

namespace firmware {

bool read_whole_file(const QString& path, QByteArray* bytes) {
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) return false;
    *bytes = f.readAll();
    return f.error() == QFileDevice::NoError;
}

namespace {
std::uint8_t at(const QByteArray& b, int i) { return std::uint8_t(b[i]); }
}  // namespace

int block_size(update_kind kind) { return kind == update_kind::scrambled ? scrambled_block_size : flash_block_size; }

// The last block (short or empty) must still have a number of its own.
qint64 max_body_size(update_kind kind) { return qint64(block_size(kind)) * (max_block_number + 1) - 1; }

bool check_byte_ok(const QByteArray& file) {
    if (file.size() < min_checked_size) return false;
    return render::xorOf(file, check_byte_at) == at(file, check_byte_at);
}

program_description check_program(const QByteArray& file, int expected_type, update_kind kind) {
    program_description d;
    if (file.size() < header_size) {
        d.result = program_check::too_short;
        return d;
    }
    if (!check_byte_ok(file)) {
        d.result = program_check::bad_check;
        return d;
    }
    d.type_code = at(file, type_code_at);
    d.type_name = discovery::field_text(file, 21, 11);
    d.version = discovery::field_text(file, 32, 16);
    d.date = discovery::field_text(file, 48, 32);
    if (file.size() - header_size > max_body_size(kind))
        d.result = program_check::too_large;
    else if (d.type_code != (expected_type & 0xFF))
        d.result = program_check::type_mismatch;
    else
        d.result = program_check::ok;
    return d;
}

QStringList description_lines(const program_description& d) {
    switch (d.result) {
    case program_check::unreadable:
        return {};
    case program_check::too_short:
    case program_check::too_large:
        return {QStringLiteral("File size error!")};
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

QList<QByteArray> body_blocks(const QByteArray& file, update_kind kind) {
    const int size = block_size(kind);
    QList<QByteArray> blocks;
    for (qsizetype from = header_size;; from += size) {
        blocks << file.mid(from, size);
        if (blocks.last().size() < size) break;
    }
    return blocks;
}

int font_block_count(qint64 size) { return int((size + font_block_size - 1) / font_block_size); }

QByteArray flash_announcement() {
    QByteArray d(flash_block_size, '\0');
    const QByteArray text("Update Firmware!!!");
    d.replace(0, text.size(), text);
    return d;
}

}  // namespace firmware
