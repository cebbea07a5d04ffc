#pragma once
// Byte-level building blocks of the controller's play files: a growing buffer
// with big-endian numbers and the fixed-size text fields the files carry.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace render {

class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(qsizetype reserve) { bytes_.reserve(reserve); }

    void u8(unsigned v) { bytes_.append(char(v & 0xFF)); }
    void be16(unsigned v) {
        u8(v >> 8);
        u8(v);
    }
    void be32(std::uint32_t v) {
        be16(v >> 16);
        be16(v);
    }
    void zeros(qsizetype n) { bytes_.append(n, '\0'); }
    void raw(const QByteArray& b) { bytes_.append(b); }
    void raw(const char* data, qsizetype n) { bytes_.append(data, n); }
    // Exactly `size` bytes: `b` cut to size or padded with zeros.
    void field(const QByteArray& b, qsizetype size);

    qsizetype size() const { return bytes_.size(); }
    const QByteArray& bytes() const { return bytes_; }
    QByteArray& bytes() { return bytes_; }

private:
    QByteArray bytes_;
};

// Stores a big-endian number into an existing buffer.
void putBe16(QByteArray& b, qsizetype at, unsigned v);
void putBe32(QByteArray& b, qsizetype at, std::uint32_t v);
unsigned getBe16(const QByteArray& b, qsizetype at);
std::uint32_t getBe32(const QByteArray& b, qsizetype at);

// The 64-byte name field: the first 32 UTF-16 code units, little-endian,
// zero-padded.
QByteArray utf16NameField(const QString& name);

// Text in the system (ANSI) code page; what the code page cannot hold
// becomes '?', as the Windows conversion does.
QByteArray toAnsi(const QString& text);

// The longest prefix of `text` whose system-code-page form has at most
// `maxBytes` bytes; a character is never split.
QByteArray toAnsiCut(const QString& text, qsizetype maxBytes);

// XOR of every byte of `b`, skipping the one at `skip` (-1: none).
std::uint8_t xorOf(const QByteArray& b, qsizetype skip = -1, std::uint8_t start = 0);

}  // namespace render
