/*
 * Byte helpers for play files: big-endian numbers stored at or read from an offset, the fixed name
 * field, system code page text cut to a byte limit, and an XOR check.
 */
#include "render/play_bytes.h"

#include "platform/codepage.h"

namespace render {

void ByteWriter::field(const QByteArray& b, qsizetype size) {
    // E.g. 3 bytes into a field of 8 give those 3 bytes and 5 zeros; 10 bytes give the first 8.
    const qsizetype n = qMin(b.size(), size);
    bytes_.append(b.constData(), n);
    zeros(size - n);
}

void putBe16(QByteArray& b, qsizetype at, unsigned v) {
    // High byte first, bits above 16 dropped: 0x12345 stores 0x23, 0x45.
    b[at] = char((v >> 8) & 0xFF);
    b[at + 1] = char(v & 0xFF);
}

void putBe32(QByteArray& b, qsizetype at, std::uint32_t v) {
    putBe16(b, at, v >> 16);
    putBe16(b, at + 2, v & 0xFFFF);
}

unsigned getBe16(const QByteArray& b, qsizetype at) {
    // Through uint8_t, so a byte above 0x7F is not sign-extended into the high bits.
    return (unsigned(std::uint8_t(b[at])) << 8) | std::uint8_t(b[at + 1]);
}

std::uint32_t getBe32(const QByteArray& b, qsizetype at) {
    return (std::uint32_t(getBe16(b, at)) << 16) | getBe16(b, at + 2);
}

QByteArray utf16NameField(const QString& name) {
    QByteArray out(64, '\0');
    // Counted in UTF-16 code units, so a longer name keeps its first 32 units.
    const qsizetype n = qMin<qsizetype>(name.size(), 32);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = name.at(i).unicode();
        // Low byte first: 'A' (0x0041) stores 0x41, 0x00.
        out[2 * i] = char(c & 0xFF);
        out[2 * i + 1] = char(c >> 8);
    }
    return out;
}

QByteArray toAnsi(const QString& text) { return plat::toSystemLossy(text); }

QByteArray toAnsiCut(const QString& text, qsizetype maxBytes) {
    QByteArray whole = toAnsi(text);
    if (whole.size() <= maxBytes) return whole;
    // Walk whole characters (surrogate pairs kept together) until the next
    // one would not fit.
    QByteArray out;
    qsizetype i = 0;
    while (i < text.size()) {
        // A high surrogate at the very end counts as one unit.
        qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray one = toAnsi(text.mid(i, len));
        // Stops at the first character that does not fit: with maxBytes 3 and two 2-byte
        // characters, the result is 2 bytes.
        if (out.size() + one.size() > maxBytes) break;
        out += one;
        i += len;
    }
    return out;
}

std::uint8_t xorOf(const QByteArray& b, qsizetype skip, std::uint8_t start) {
    std::uint8_t acc = start;
    const char* p = b.constData();
    const qsizetype n = b.size();
    for (qsizetype i = 0; i < n; ++i)
        if (i != skip) acc ^= std::uint8_t(p[i]);
    return acc;
}

}  // namespace render
