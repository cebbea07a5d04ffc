/*
 * Turns the bytes a controller answers with into search-list rows, and builds what the discovery
 * sends. Big-endian readers and field_text pull numbers and texts from fixed offsets.
 * read_identity fills a controller_identity from a whole record, and read_identity_frame first
 * pads a serial frame's data out to record_size. A serial reply is located by find_identity_frame
 * and passed through frame_check_ok before its record is read. make_row then lays the identity out
 * as columns in the given texts, and program_info_lines does its own search and check for the
 * program read-back.
 */
#include "link/discovery.h"

#include "platform/codepage.h"

namespace discovery {

namespace {

// The cast keeps bytes from 0x80 up positive, so they do not sign-extend into the shifts below.
std::uint8_t byte_at(const QByteArray& b, int at) { return std::uint8_t(b[at]); }

// Big-endian: the bytes 12 34 56 78 give 0x12345678, and in u16_at the bytes 01 40 give 320.
std::uint32_t u32_at(const QByteArray& b, int at) {
    return (std::uint32_t(byte_at(b, at)) << 24) | (std::uint32_t(byte_at(b, at + 1)) << 16) |
           (std::uint32_t(byte_at(b, at + 2)) << 8) | std::uint32_t(byte_at(b, at + 3));
}

int u16_at(const QByteArray& b, int at) { return (byte_at(b, at) << 8) | byte_at(b, at + 1); }

// A zero byte gives an empty text, so that part of the version shows as nothing between its dots.
QString version_char(const QByteArray& b, int at) { return field_text(b, at, 1); }

}  // namespace

QString field_text(const QByteArray& b, int at, int field) {
    if (at < 0 || at >= b.size()) return QString();
    // mid stops at the array's end, so a field reaching past the bytes is shortened: with 10
    // bytes, at 5 and field 11, five bytes are kept.
    QByteArray t = b.mid(at, field);
    const int nul = t.indexOf('\0');
    if (nul >= 0) t.truncate(nul);
    QString s = plat::fromSystemLossy(t);
    // Controls such as tab or line feed become blanks, so the text stays on one line of the list.
    for (QChar& c : s)
        if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
    return s;
}

controller_identity read_identity(const QByteArray& bytes, int offset, int name_limit) {
    const QByteArray r = bytes.mid(offset, record_size);
    controller_identity id;
    // When the record is too short, the identity keeps its defaults (zeros and empty texts) and
    // nothing is read.
    if (r.size() < record_size) return id;
    id.type_id = byte_at(r, 6);
    id.version = QStringLiteral("%1.%2.%3.%4")
                     .arg(version_char(r, 3), version_char(r, 7), version_char(r, 8), version_char(r, 9));
    for (int i = 0; i < 3; ++i) id.serial_words[i] = u32_at(r, 10 + 4 * i);
    // The name field never exceeds 64 bytes, whatever limit is passed.
    id.name = field_text(r, 38, qMin(name_limit, 64));
    id.width = u16_at(r, 118);
    id.height = u16_at(r, 120);
    id.colour = byte_at(r, 122);
    id.oe = byte_at(r, 123);
    id.da = byte_at(r, 124);
    // 134 + 64 = 198, so the scan type ends at the record's last byte.
    id.scan_type = field_text(r, 134, 64);
    return id;
}

controller_identity read_identity_frame(const QByteArray& received, int start) {
    // Bytes behind the data (the check byte, whatever came next) are not the record's.
    QByteArray record = received.mid(start, 6 + u16_at(received, start + 4));
    // Offsets count from the 55 AA, so the record is the six header bytes plus the data. For
    // example, 186 data bytes make 192, and six zero bytes are added, so fields past the data read
    // as zero.
    if (record.size() < record_size) record.append(record_size - record.size(), '\0');
    return read_identity(record, 0, serial_name_limit);
}

QString serial_number_text(const std::array<std::uint32_t, 3>& words) {
    QString s;
    // There are no separators or padding: the words 0x1A, 0x2 and 0xFF give "1A2FF".
    for (std::uint32_t w : words) s += QString::number(w, 16).toUpper();
    return s;
}

// Any byte outside the listed values maps into 0..2, so indexing a three-text array with the
// result stays in range.
int colour_index(int byte) { return byte == 1 || byte == 2 ? byte : 0; }
int polarity_index(int byte) { return byte == 0 || byte == 1 ? byte : 2; }

display_texts built_in_texts() {
    display_texts t;
    t.colours = {QStringLiteral("单色"), QStringLiteral("双色"), QStringLiteral("三基色")};
    t.oe = {QStringLiteral("低有效"), QStringLiteral("高有效"), QStringLiteral("默认")};
    t.da = {QStringLiteral("负极性"), QStringLiteral("正极性"), QStringLiteral("默认")};
    t.network = QStringLiteral("网络");
    t.serial = QStringLiteral("串口");
    return t;
}

QString search_row::column(int c) const {
    if (c == 0) return caption;
    return c >= 1 && c <= columns.size() ? columns[c - 1] : QString();
}

search_row make_row(const controller_identity& id, row_tag tag, const QString& type_name, const QString& where,
                    const display_texts& texts) {
    search_row row;
    row.tag = tag;
    row.caption = id.name;
    row.colour = colour_index(id.colour);
    row.oe = polarity_index(id.oe);
    row.da = polarity_index(id.da);
    const QString unknown = tag == serial_row ? QStringLiteral("未知") : QStringLiteral("UNKNOW");
    // The eleven texts are columns 1..11 in this order: type, link mode, where, width, height,
    // colour, OE, DA, scan type, version and serial number.
    row.columns = {type_name.isEmpty() ? unknown : type_name,
                   tag == serial_row ? texts.serial : texts.network,
                   where,
                   QString::number(id.width),
                   QString::number(id.height),
                   texts.colours[row.colour],
                   texts.oe[row.oe],
                   texts.da[row.da],
                   id.scan_type,
                   id.version,
                   serial_number_text(id.serial_words)};
    return row;
}

std::optional<search_row> network_row_from(const QByteArray& datagram, const QString& sender,
                                           const type_name_lookup& types, const display_texts& texts) {
    if (datagram.size() < record_size) return std::nullopt;
    const controller_identity id = read_identity(datagram, 0, network_name_limit);
    // Without a lookup, the type name is empty and the row shows the network row's unknown text.
    return make_row(id, network_row, types ? types(id.type_id) : QString(), sender, texts);
}

std::optional<int> find_identity_frame(const QByteArray& received) {
    const int count = int(received.size());
    // The condition p + 6 <= count keeps the length bytes at p + 4 and p + 5 inside the received
    // bytes.
    for (int p = 0; p + 6 <= count; ++p) {
        if (byte_at(received, p) != 0x55 || byte_at(received, p + 1) != 0xAA) continue;
        const int length = u16_at(received, p + 4);
        // A frame is six header bytes, then length data bytes, then one check byte, so a length of
        // 186 at 0 needs 193 bytes. A 55 AA that fails this test is passed over and the scan goes
        // on.
        if (length >= min_data_length && p + 7 + length <= count) return p;
    }
    return std::nullopt;
}

bool frame_check_ok(const QByteArray& received, int start) {
    const int length = u16_at(received, start + 4);
    std::uint8_t x = 0;
    for (int i = 0; i < length; ++i) x ^= byte_at(received, start + 6 + i);
    return x == byte_at(received, start + 6 + length);
}

QByteArray make_discovery_request(const QString& pc_address) {
    QByteArray r(request_size, '\0');
    r.replace(0, 7, "search.");
    // A dotted IPv4 address has at most 15 characters. Bytes 8..22 hold it, and bytes 7 and 23
    // stay zero.
    const QByteArray a = pc_address.toLatin1().left(15);
    r.replace(8, a.size(), a);
    return r;
}

QString discovery_broadcast_text(const QString& pc_address) {
    int at = -1;
    // After three passes, at holds the third dot: "w.x.y.z" is cut to "w.x.y." and becomes
    // "w.x.y.255".
    for (int i = 0; i < 3; ++i) {
        at = pc_address.indexOf(QLatin1Char('.'), at + 1);
        if (at < 0) return QString();
    }
    return pc_address.left(at + 1) + QStringLiteral("255");
}

QStringList program_info_lines(const QByteArray& buffer, int count) {
    count = qMin(count, int(buffer.size()));
    if (count < program_info_min) return {QStringLiteral("len:%1").arg(count), QStringLiteral("Read Error!")};
    int p = -1;
    // Only a 55 AA with all 135 reply bytes behind it is taken, and only the first such one. If it
    // fails the check, no further search follows.
    for (int i = 0; i + program_info_frame <= count; ++i) {
        if (byte_at(buffer, i) == 0x55 && byte_at(buffer, i + 1) == 0xAA) {
            p = i;
            break;
        }
    }
    if (p < 0) return {QStringLiteral("Pos error!")};
    std::uint8_t x = 0;
    // The XOR runs over the 128 bytes from p + 6 to p + 133 and is compared with the byte at p +
    // 134.
    for (int i = 0; i < 128; ++i) x ^= byte_at(buffer, p + 6 + i);
    if (x != byte_at(buffer, p + 134)) return {QStringLiteral("Check error!")};
    // These offsets count from the 55 AA, and each text is cut to its field.
    return {QStringLiteral("Controller type : %1").arg(field_text(buffer, p + 27, 11)),
            QStringLiteral("Ver : %1").arg(field_text(buffer, p + 38, 16)),
            QStringLiteral("Date/Time : %1").arg(field_text(buffer, p + 54, 32))};
}

}  // namespace discovery
