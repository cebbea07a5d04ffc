#pragma once
// Checked reading of the ".rvt" data stream (Qt data stream 6.0 layout, big
// endian). Nothing read here goes through Qt's own stream operators for
// formats or variants: every count is checked against the bytes left before
// anything is allocated, only the value types the editor writes are
// understood, and every format property is checked for its type, range and
// finiteness. Properties this layer does not know, or of the wrong type, are
// dropped; numbers out of range are brought into range; anything that cannot
// be skipped safely (an unknown value type, a brush style outside the
// enumeration, a value that is not finite) fails the read.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QTextFormat>

#include <optional>

namespace richtext::rvt {

class In {
public:
    explicit In(const QByteArray& bytes) : p_(bytes.constData()), end_(p_ + bytes.size()) {}

    bool ok() const { return ok_; }
    void fail() { ok_ = false; }
    qint64 left() const { return end_ - p_; }
    void skip(qint64 n);
    // n items of at least `each` bytes still fit in what is left.
    bool fits(quint64 n, int each);

    quint8 u8();
    quint16 u16();
    quint32 u32();
    qint32 i32() { return qint32(u32()); }
    qint64 i64();
    double f64();
    QString str();
    QByteArray bytes();

private:
    bool need(qint64 n);
    template <typename T> T big();
    const char* p_;
    const char* end_;
    bool ok_ = true;
};

// What a format is read as: it must be of that kind, or the read fails.
enum class FormatKind { Block, Char, Cell, Table, Frame };

// Reads one format. Image formats keep their picture name only when it is in
// `pictures` (a name outside them would make Qt look for a file on disk).
std::optional<QTextFormat> readFormat(In& in, FormatKind kind, const QSet<QString>& pictures);

}  // namespace richtext::rvt
