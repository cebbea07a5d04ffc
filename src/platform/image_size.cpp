#include "platform/image_size.h"

#include <QIODevice>
#include <QtEndian>

namespace plat {

namespace {

// The largest extent a GIF stream's headers announce: its logical screen and
// every frame's right and bottom edge. The six signature bytes are not
// checked (Qt's reader does not check them either). An empty size when the
// bytes are too short for a screen descriptor.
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

// Whether a GIF stream of `bytes` bytes can hold a picture of this extent.
// Qt's reader fills the whole logical screen before it decodes anything, so
// a few bytes announcing a large screen cost hundreds of megabytes and
// seconds. LZW yields at most some 2700 pixels per byte of data, so anything
// above 4096 pixels a byte (and above a million pixels) is no real picture.
bool gifDataCanFill(const QSize& extent, qint64 bytes) {
    const qint64 pixels = qint64(qMax(0, extent.width())) * qMax(0, extent.height());
    return pixels <= qMax<qint64>(qint64(1) << 20, bytes * 4096);
}

const QByteArray kPngSignature("\x89PNG\r\n\x1A\n", 8);

// The chunks of a PNG that lies from `start` to `end`: each a length (at most
// 2^31 - 1), a type, that many bytes and a check sum. The first one whose
// bytes are not all there is the fault; a cut chunk header claims nothing
// and is left to the decoder, as is anything after the end chunk.
QString pngChunkFault(QIODevice& picture, qint64 start, qint64 end) {
    for (qint64 at = start + 8; picture.seek(at);) {
        const QByteArray head = picture.read(8);
        if (head.size() < 8 || at + 8 > end) break;
        const quint32 length = qFromBigEndian<quint32>(head.constData());
        const qint64 left = qMax<qint64>(0, end - at - 12);
        if (length > 0x7FFFFFFFu || qint64(length) > left)
            return QStringLiteral("is a PNG with a chunk of %1 bytes where %2 remain").arg(length).arg(left);
        if (head.mid(4) == "IEND") break;
        at += 12 + qint64(length);
    }
    return {};
}

// An icon's pictures (a directory of 16-byte entries after a 6-byte header,
// each naming its picture's length and place): those stored as PNG go to
// the same decoder, each given its entry's bytes.
QString iconFault(QIODevice& picture, int count) {
    for (int i = 0; i < count && picture.seek(6 + 16 * qint64(i)); ++i) {
        const QByteArray entry = picture.read(16);
        if (entry.size() < 16) break;
        const qint64 length = qFromLittleEndian<quint32>(entry.constData() + 8);
        const qint64 at = qFromLittleEndian<quint32>(entry.constData() + 12);
        if (!picture.seek(at) || picture.peek(8) != kPngSignature) continue;
        const QString fault = pngChunkFault(picture, at, qMin(picture.size(), at + length));
        if (!fault.isEmpty()) return QStringLiteral("is an icon whose picture %1 %2").arg(i + 1).arg(fault);
    }
    return {};
}

}  // namespace

picture_headers checkPictureHeaders(QIODevice& picture) {
    picture_headers out;
    if (!picture.seek(0)) return out;
    const QByteArray head = picture.peek(8);
    const auto* p = reinterpret_cast<const uchar*>(head.constData());
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a")) {
        const QByteArray bytes = picture.readAll();
        out.extent = gifExtent(bytes);
        if (!gifDataCanFill(out.extent, bytes.size()))
            out.fault = QStringLiteral("is a GIF that announces %1 x %2 pixels, more than its %3 bytes can hold")
                            .arg(out.extent.width())
                            .arg(out.extent.height())
                            .arg(bytes.size());
    } else if (head == kPngSignature) {
        out.fault = pngChunkFault(picture, 0, picture.size());
    } else if (head.size() >= 6 && qFromLittleEndian<quint16>(p) == 0 &&
               (qFromLittleEndian<quint16>(p + 2) == 1 || qFromLittleEndian<quint16>(p + 2) == 2)) {
        out.fault = iconFault(picture, qFromLittleEndian<quint16>(p + 4));
    }
    return out;
}

bool pictureReaderUsed(const QByteArray& format) {
    static const QList<QByteArray> kit = {"bmp", "gif", "ico", "cur", "jpeg", "jpg",
                                          "png", "tif", "tiff", "pbm", "pgm", "ppm"};
    return kit.contains(format.toLower());
}

bool pictureSizeWithin(const QSize& size, int maxSide, qint64 maxPixels) {
    return size.width() <= maxSide && size.height() <= maxSide && qint64(size.width()) * size.height() <= maxPixels;
}

}  // namespace plat
