/*
 * Builds the controller's identity record, its serial reply frame and discovery datagram, and the
 * program read-back frame. Each is built by writing fields at fixed offsets into a zero-filled
 * buffer, and the frames then get the XOR of their data bytes appended.
 */
#include "fake_identity.h"

namespace fake {

namespace {

void put_u16(QByteArray& b, int at, std::uint16_t v) {
    b[at] = char(v >> 8);
    b[at + 1] = char(v & 0xFF);
}

void put_u32(QByteArray& b, int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
}

void put_text(QByteArray& b, int at, int field, const QByteArray& text) {
    // Text is cut to its field but never padded here; the zeros already in the buffer pad it.
    const QByteArray t = text.left(field);
    b.replace(at, t.size(), t);
}

// The record at its offsets, 198 bytes (the length field left for the caller).
QByteArray record(const identity_fields& f) {
    QByteArray b(198, '\0');
    b[0] = char(0x55);
    b[1] = char(0xAA);
    b[2] = char(0x90);
    b[3] = f.version[0];
    b[6] = char(f.type_id);
    b[7] = f.version[1];
    b[8] = f.version[2];
    b[9] = f.version[3];
    for (int i = 0; i < 3; ++i) put_u32(b, 10 + 4 * i, f.serial[i]);
    put_text(b, 38, 64, f.name);
    put_u16(b, 118, f.width);
    put_u16(b, 120, f.height);
    b[122] = char(f.colour);
    b[123] = char(f.oe);
    b[124] = char(f.da);
    put_text(b, 134, 64, f.scan_type);
    return b;
}

std::uint8_t xor_of(const QByteArray& b, int from, int n) {
    std::uint8_t x = 0;
    for (int i = 0; i < n; ++i) x ^= std::uint8_t(b[from + i]);
    return x;
}

}  // namespace

QByteArray identity_frame(const identity_fields& f) {
    const int n = f.data_length;
    QByteArray b = record(f);
    // With the default data_length of 192 the record fits exactly (6 + 192 = 198) and the frame is
    // 199 bytes; a smaller length cuts off the record's tail, and a larger one adds zeros.
    b.resize(6 + n, '\0');
    put_u16(b, 4, std::uint16_t(n));
    b.append(char(xor_of(b, 6, n)));
    return b;
}

QByteArray identity_datagram(const identity_fields& f, int size) {
    QByteArray b = record(f);
    b.resize(size, '\0');
    return b;
}

QByteArray program_info_frame(const QByteArray& type, const QByteArray& version, const QByteArray& date) {
    QByteArray b(6 + 128, '\0');
    b[0] = char(0x55);
    b[1] = char(0xAA);
    b[2] = char(0x90);
    b[3] = char(0x05);
    // The 128 data bytes follow the six-byte head, so the frame is 135 bytes once the XOR byte is
    // appended.
    put_u16(b, 4, 128);
    put_text(b, 6 + 21, 11, type);
    put_text(b, 6 + 32, 16, version);
    put_text(b, 6 + 48, 32, date);
    b.append(char(xor_of(b, 6, 128)));
    return b;
}

}  // namespace fake
