#include "platform/image_size.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <climits>

namespace plat {

namespace {

qint64 pixelsOf(const QSize& s) { return qint64(qMax(0, s.width())) * qMax(0, s.height()); }

// What a GIF stream's blocks announce and hold: the largest extent (its
// logical screen and every frame's right and bottom edge), its frames and
// the bytes of their picture data. Comments, application data and plain
// text are extensions and hold no picture data. The six signature bytes are
// not checked (Qt's reader does not check them either). An empty extent when
// the bytes are too short for a screen descriptor.
struct gif_blocks {
    QSize extent;
    int frames = 0;
    qint64 data = 0;
};

// Bytes of a device read in turn, a chunk at a time: a GIF's blocks are
// walked without holding the file (a small GIF may be followed by any
// amount of other bytes).
class byte_walk {
public:
    explicit byte_walk(QIODevice& device) : device_(device) {}
    // The next byte, or -1 at the end.
    int next() {
        if (at_ == chunk_.size()) {
            chunk_ = device_.read(kChunk);
            at_ = 0;
            if (chunk_.isEmpty()) return -1;
        }
        return uchar(chunk_[at_++]);
    }
    // Skips n bytes; the bytes actually there.
    qint64 skip(qint64 n) {
        qint64 done = 0;
        while (done < n) {
            if (at_ == chunk_.size()) {
                chunk_ = device_.read(kChunk);
                at_ = 0;
                if (chunk_.isEmpty()) break;
            }
            const qint64 k = std::min<qint64>(n - done, chunk_.size() - at_);
            at_ += k;
            done += k;
        }
        return done;
    }
    int u16() {
        const int lo = next(), hi = next();
        return lo < 0 || hi < 0 ? -1 : lo | hi << 8;
    }

private:
    static constexpr qint64 kChunk = 1 << 16;
    QIODevice& device_;
    QByteArray chunk_;
    qsizetype at_ = 0;
};

gif_blocks scanGif(QIODevice& device) {
    gif_blocks out;
    byte_walk in(device);
    if (in.skip(6) < 6) return out;
    int width = in.u16(), height = in.u16();
    const int flags = in.next();
    if (width < 0 || height < 0 || flags < 0 || in.skip(2) < 2) return out;
    auto colourTable = [](int flags) { return (flags & 0x80) ? 3 * (2 << (flags & 7)) : 0; };
    in.skip(colourTable(flags));
    // Data sub-blocks: a length byte, that many bytes, until a length of 0.
    // Returns the bytes present in them.
    auto skipBlocks = [&] {
        qint64 held = 0;
        for (int n; (n = in.next()) > 0;) held += in.skip(n);
        return held;
    };
    for (int kind; (kind = in.next()) >= 0;) {
        if (kind == 0x21) {  // extension: its label, then sub-blocks
            in.next();
            skipBlocks();
        } else if (kind == 0x2C) {  // frame: position, size, flags, code size, sub-blocks
            const int left = in.u16(), top = in.u16(), w = in.u16(), h = in.u16(), f = in.next();
            if (f < 0) break;
            width = std::max(width, left + w);
            height = std::max(height, top + h);
            ++out.frames;
            in.skip(colourTable(f) + 1);
            out.data += skipBlocks();
        } else {
            break;  // the trailer, or bytes that are no block
        }
    }
    out.extent = QSize(width, height);
    return out;
}

// Whether `data` bytes of picture data can hold a picture of this extent.
// Qt's reader fills the whole logical screen before it decodes anything, so
// a few bytes announcing a large screen cost hundreds of megabytes and
// seconds. LZW yields at most some 2700 pixels per byte of data, so anything
// above 4096 pixels a byte (and above a million pixels) is no real picture.
bool gifDataCanFill(const QSize& extent, qint64 data) {
    return pixelsOf(extent) <= qMax<qint64>(qint64(1) << 20, data * 4096);
}

QString gifFault(const gif_blocks& gif, picture_headers* out) {
    const QSize& e = gif.extent;
    if (!gifDataCanFill(e, gif.data))
        return QStringLiteral("is a GIF that announces %1 x %2 pixels, more than its %3 bytes of picture data can hold")
            .arg(QString::number(e.width()), QString::number(e.height()), QString::number(gif.data));
    // Each frame is composed on a picture of the whole extent: reaching the
    // last costs every frame's worth, however little data each one has.
    const qint64 all = pixelsOf(e) * gif.frames;
    if (all <= gifFramePixelsBudget()) return {};
    out->passed = picture_headers::budget::gif_composed;
    out->announced = all;
    out->limit = gifFramePixelsBudget();
    return QStringLiteral("is a GIF of %1 frames of %2 x %3 pixels: decoding them takes %4 pixels, more than %5")
        .arg(QString::number(gif.frames), QString::number(e.width()), QString::number(e.height()),
             QString::number(all), QString::number(gifFramePixelsBudget()));
}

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
            return QStringLiteral("is a PNG with a chunk of %1 bytes where %2 remain")
                .arg(QString::number(length), QString::number(left));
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
        if (!fault.isEmpty())
            return QStringLiteral("is an icon whose picture %1 %2").arg(QString::number(i + 1), fault);
    }
    return {};
}

// A Windows bitmap's header: its size, and for uncompressed pixels whether
// the rows are there. Qt's reader sets aside the announced picture and reads
// rows until the file ends; what it never read is still converted and drawn.
// The last row may lack its padding, as some writers leave it.
QString bitmapFault(QIODevice& picture, QSize* extent) {
    const QByteArray h = picture.read(34);
    if (h.size() < 26) return {};
    const auto* p = reinterpret_cast<const uchar*>(h.constData());
    const quint32 pixelsAt = qFromLittleEndian<quint32>(p + 10);
    const quint32 headerSize = qFromLittleEndian<quint32>(p + 14);
    qint64 w, rows;
    quint32 bits, compression = 0;
    if (headerSize == 12) {  // the OS/2 core header: 16-bit sizes, never compressed
        w = qFromLittleEndian<quint16>(p + 18);
        rows = qFromLittleEndian<quint16>(p + 20);
        bits = qFromLittleEndian<quint16>(p + 24);
    } else if (h.size() >= 34 && (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 64 ||
                                  headerSize == 108 || headerSize == 124)) {
        w = qAbs(qint64(qFromLittleEndian<qint32>(p + 18)));
        rows = qAbs(qint64(qFromLittleEndian<qint32>(p + 22)));  // negative: stored top row first
        bits = qFromLittleEndian<quint16>(p + 28);
        compression = qFromLittleEndian<quint32>(p + 30);
    } else {
        return {};  // no header Qt's reader takes
    }
    *extent = QSize(int(qMin<qint64>(w, INT_MAX)), int(qMin<qint64>(rows, INT_MAX)));
    const bool plain = compression == 0 || compression == 3 || compression == 6;  // RGB and bit fields
    const bool knownDepth = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (!plain || !knownDepth || w == 0 || rows == 0) return {};
    const qint64 rowBytes = (w * bits + 31) / 32 * 4;
    const qint64 start = qMax<qint64>(pixelsAt, 14 + headerSize);
    const qint64 needed = start + rowBytes * (rows - 1) + (w * bits + 7) / 8;
    if (needed <= picture.size()) return {};
    return QStringLiteral("is a bitmap of %1 x %2 pixels whose rows need %3 bytes where the file has %4")
        .arg(QString::number(w), QString::number(rows), QString::number(needed), QString::number(picture.size()));
}

// The scans of a JPEG from byte `from` on: its start-of-scan markers. Inside
// a scan's data a 0xFF byte is followed by 0 or a restart marker, so the
// markers are found without walking the segments (a thumbnail inside an
// application segment adds its own scan, which only makes the count high).
qint64 scanCount(QIODevice& picture, qint64 from) {
    qint64 scans = 0;
    bool afterFF = false;
    if (!picture.seek(from)) return 0;
    for (QByteArray chunk; !(chunk = picture.read(1 << 20)).isEmpty();) {
        for (const char c : std::as_const(chunk)) {
            if (afterFF && uchar(c) == 0xDA) ++scans;
            afterFF = uchar(c) == 0xFF;
        }
    }
    return scans;
}

// A JPEG's frame header: its size, and the coefficients a progressive
// decoder keeps for the whole picture until its last scan, at any output
// scale: each component's blocks (8 x 8 samples of 2 bytes), padded to its
// sampling factors, as libjpeg lays them out, and the passes its scans make
// over them.
QString jpegFault(QIODevice& picture, picture_headers* out) {
    QSize* extent = &out->extent;
    qint64 at = 2;
    while (picture.seek(at)) {
        const QByteArray marker = picture.read(4);
        if (marker.size() < 2 || uchar(marker[0]) != 0xFF) return {};
        const uchar m = uchar(marker[1]);
        if (m == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {  // markers without a length
            at += 2;
            continue;
        }
        if (m == 0xD9 || m == 0xDA || marker.size() < 4) return {};  // no frame before the data
        const qint64 length = qFromBigEndian<quint16>(marker.constData() + 2);
        const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (!frame) {
            at += 2 + length;
            continue;
        }
        const QByteArray f = picture.read(qMax<qint64>(0, length - 2));
        if (f.size() < 6) return {};
        const auto* p = reinterpret_cast<const uchar*>(f.constData());
        const int height = qFromBigEndian<quint16>(p + 1), width = qFromBigEndian<quint16>(p + 3);
        const int components = p[5];
        if (height > 0) *extent = QSize(width, height);  // 0: given later, after the first scan
        const bool progressive = m == 0xC2 || m == 0xC6 || m == 0xCA || m == 0xCE;
        if (!progressive || height == 0 || f.size() < 6 + 3 * components) return {};
        auto sampling = [&](int c, int shift) { return qBound(1, (p[6 + 3 * c + 1] >> shift) & 15, 4); };
        int maxH = 1, maxV = 1;
        for (int c = 0; c < components; ++c) {
            maxH = qMax(maxH, sampling(c, 4));
            maxV = qMax(maxV, sampling(c, 0));
        }
        auto blocks = [](qint64 samples, int factor, int maxFactor) {
            const qint64 b = (samples * factor + 8 * maxFactor - 1) / (8 * maxFactor);
            return (b + factor - 1) / factor * factor;
        };
        qint64 bytes = 0;
        for (int c = 0; c < components; ++c)
            bytes += blocks(width, sampling(c, 4), maxH) * blocks(height, sampling(c, 0), maxV) * 128;
        if (bytes > jpegCoefficientBudget()) {
            out->passed = picture_headers::budget::jpeg_coefficients;
            out->announced = bytes;
            out->limit = jpegCoefficientBudget();
            return QStringLiteral("is a progressive JPEG of %1 x %2 pixels whose decoder keeps %3 bytes of "
                                  "coefficients, more than %4")
                .arg(QString::number(width), QString::number(height), QString::number(bytes),
                     QString::number(jpegCoefficientBudget()));
        }
        // Each scan, however few its bytes, goes over the blocks again.
        const qint64 scans = scanCount(picture, at);
        out->scans = int(std::min<qint64>(scans, INT_MAX));
        if (bytes / 128 * scans <= jpegScanBlocksBudget()) return {};
        out->passed = picture_headers::budget::jpeg_scan_blocks;
        out->announced = bytes / 128 * scans;
        out->limit = jpegScanBlocksBudget();
        return QStringLiteral("is a progressive JPEG of %1 x %2 pixels in %3 scans: decoding them goes over %4 "
                              "blocks, more than %5")
            .arg(QString::number(width), QString::number(height), QString::number(scans),
                 QString::number(bytes / 128 * scans), QString::number(jpegScanBlocksBudget()));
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
        const gif_blocks gif = scanGif(picture);
        out.extent = gif.extent;
        out.frames = gif.frames;
        out.data = gif.data;
        out.fault = gifFault(gif, &out);
    } else if (head == kPngSignature) {
        // The header chunk comes first: its width and height.
        if (picture.seek(16)) {
            const QByteArray size = picture.read(8);
            if (size.size() == 8)
                out.extent = QSize(int(std::min<quint32>(qFromBigEndian<quint32>(size.constData()), INT_MAX)),
                                   int(std::min<quint32>(qFromBigEndian<quint32>(size.constData() + 4), INT_MAX)));
        }
        out.fault = pngChunkFault(picture, 0, picture.size());
    } else if (head.startsWith("BM")) {
        out.fault = bitmapFault(picture, &out.extent);
    } else if (head.startsWith("\xFF\xD8\xFF")) {
        out.fault = jpegFault(picture, &out);
    } else if (head.size() >= 6 && qFromLittleEndian<quint16>(p) == 0 &&
               (qFromLittleEndian<quint16>(p + 2) == 1 || qFromLittleEndian<quint16>(p + 2) == 2)) {
        out.fault = iconFault(picture, qFromLittleEndian<quint16>(p + 4));
    }
    return out;
}

bool pictureReaderUsed(const QByteArray& format) {
    static const QList<QByteArray> kit = {"bmp", "gif", "ico",  "cur", "jpeg", "jpg",
                                          "png", "tif", "tiff", "pbm", "pgm",  "ppm"};
    return kit.contains(format.toLower());
}

bool pictureSizeWithin(const QSize& size, int maxSide, qint64 maxPixels) {
    return size.width() <= maxSide && size.height() <= maxSide && qint64(size.width()) * size.height() <= maxPixels;
}

}  // namespace plat
