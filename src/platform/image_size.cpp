#include "platform/image_size.h"

#include <QtEndian>

namespace plat {

QSize gifExtent(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 13) return {};
    int width = qFromLittleEndian<quint16>(p + 6), height = qFromLittleEndian<quint16>(p + 8);
    auto colourTable = [](uchar flags) { return (flags & 0x80) ? 3 * (2 << (flags & 7)) : 0; };
    qsizetype at = 13 + colourTable(p[10]);
    // Data sub-blocks: a length byte, that many bytes, until a length of 0.
    auto skipBlocks = [&] {
        while (at < n && p[at] != 0) at += 1 + p[at];
        ++at;
    };
    while (at < n) {
        const uchar kind = p[at++];
        if (kind == 0x21) {  // extension: its label, then sub-blocks
            ++at;
            skipBlocks();
        } else if (kind == 0x2C) {  // frame: position, size, flags, code size, sub-blocks
            if (at + 9 > n) break;
            const int left = qFromLittleEndian<quint16>(p + at), top = qFromLittleEndian<quint16>(p + at + 2);
            width = qMax(width, left + qFromLittleEndian<quint16>(p + at + 4));
            height = qMax(height, top + qFromLittleEndian<quint16>(p + at + 6));
            at += 9 + colourTable(p[at + 8]) + 1;
            skipBlocks();
        } else {
            break;  // the trailer, or bytes that are no block
        }
    }
    return QSize(width, height);
}

bool gifDataCanFill(const QSize& extent, qint64 bytes) {
    const qint64 pixels = qint64(qMax(0, extent.width())) * qMax(0, extent.height());
    return pixels <= qMax<qint64>(qint64(1) << 20, bytes * 4096);
}

bool pictureSizeWithin(const QSize& size, int maxSide, qint64 maxPixels) {
    return size.width() <= maxSide && size.height() <= maxSide && qint64(size.width()) * size.height() <= maxPixels;
}

}  // namespace plat
