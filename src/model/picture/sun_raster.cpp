/*
 * Decodes a Sun raster file into an ARGB picture. The 32-byte header is eight big-endian words,
 * read through word(), and it is checked before anything is built. The colour map is kept as a
 * list of colours. Run-encoded pixel data is first expanded by unpackRuns into a buffer, and plain
 * data is read where it lies. Each row is then converted pixel by pixel according to the depth.
 */
#include "sun_raster.h"

#include "decoded_picture.h"

#include <QtEndian>

namespace {

constexpr quint32 kMagic = 0x59a66a95u;

enum : quint32 { TypeOld = 0, TypeStandard = 1, TypeByteEncoded = 2, TypeRgb = 3 };

// Word i is bytes 4i to 4i+3, so the caller must hold that many bytes; decode_sun_raster checks
// for 32 bytes, which is eight words.
quint32 word(const QByteArray& d, int i) {
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(d.constData()) + 4 * i);
}

// Expands the byte-run encoding: 0x80 0x00 is one 0x80, 0x80 n v is n + 1
// copies of v, any other byte stands for itself. Stops once `want` bytes are out.
bool unpackRuns(const uchar* p, qsizetype n, qsizetype want, QByteArray* out) {
    out->clear();
    out->reserve(want);
    qsizetype i = 0;
    while (i < n && out->size() < want) {
        uchar b = p[i++];
        if (b != 0x80) {
            out->append(char(b));
            continue;
        }
        // A 0x80 as the last byte, with no count after it, fails the expansion.
        if (i >= n) return false;
        uchar count = p[i++];
        if (count == 0) {
            out->append(char(0x80));
            continue;
        }
        if (i >= n) return false;
        uchar v = p[i++];
        // The run is cut at `want`: a count of 5 gives 6 copies, but only 2 when 2 bytes remain
        // wanted.
        qsizetype run = qMin<qsizetype>(qsizetype(count) + 1, want - out->size());
        out->append(run, char(v));
    }
    // Succeeds only when all `want` bytes came out; input that runs out first gives false.
    return out->size() >= want;
}

using picture_decoding::fail;

}  // namespace

bool is_sun_raster(const QByteArray& head) { return head.size() >= 4 && word(head, 0) == kMagic; }

bool decode_sun_raster(const QByteArray& data, QImage* out, QString* error, int maxSide, qint64 maxPixels) {
    if (data.size() < 32 || !is_sun_raster(data)) {
        fail(error, QStringLiteral("not a Sun raster picture"));
        return false;
    }
    // Word 4 is never read: the pixel data is taken as everything after the map.
    const quint32 width = word(data, 1), height = word(data, 2), depth = word(data, 3);
    const quint32 type = word(data, 5), mapType = word(data, 6), mapLength = word(data, 7);
    // The area is multiplied in 64 bits, so that two large sides cannot wrap past maxPixels.
    if (width == 0 || height == 0 || width > quint32(maxSide) || height > quint32(maxSide) ||
        qint64(width) * qint64(height) > maxPixels) {
        fail(error, QStringLiteral("Sun raster picture of %1 x %2 pixels is too large or empty")
                        .arg(QString::number(width), QString::number(height)));
        return false;
    }
    if (depth != 1 && depth != 8 && depth != 24 && depth != 32) {
        fail(error, QStringLiteral("Sun raster depth %1 is not supported").arg(depth));
        return false;
    }
    if (type > TypeRgb) {
        fail(error, QStringLiteral("Sun raster type %1 is not supported").arg(type));
        return false;
    }
    // A type-1 map is three equal planes of at most 256 entries each.
    if (mapType > 1 || (mapType == 1 && (mapLength % 3 != 0 || mapLength > 3 * 256)) ||
        (mapType == 0 && mapLength != 0 && mapLength > quint32(data.size()))) {
        fail(error, QStringLiteral("Sun raster colour map is damaged"));
        return false;
    }
    qsizetype pos = 32;
    if (qsizetype(mapLength) > data.size() - pos) {
        fail(error, QStringLiteral("Sun raster picture ends early"));
        return false;
    }
    QList<QRgb> map;
    if (mapType == 1 && mapLength > 0) {
        // The map holds a red plane, then green, then blue: a mapLength of 768 gives 256 colours.
        const int n = int(mapLength / 3);
        const uchar* m = reinterpret_cast<const uchar*>(data.constData()) + pos;
        for (int i = 0; i < n; ++i) map.append(qRgb(m[i], m[n + i], m[2 * n + i]));
    }
    pos += mapLength;

    // Rows are padded to a multiple of 16 bits.
    const qint64 rowBits = qint64(width) * depth;
    // Width 3 at depth 24 is 72 bits, which rounds up to 80 bits, so 10 bytes; width 5 at depth 1
    // is 2 bytes.
    const qint64 rowBytes = ((rowBits + 15) / 16) * 2;
    const qint64 want = rowBytes * height;
    const uchar* pixels = reinterpret_cast<const uchar*>(data.constData()) + pos;
    const qsizetype available = data.size() - pos;
    QByteArray unpacked;
    if (type == TypeByteEncoded) {
        // Three bytes expand to 256 at most, under 86 a byte: a header that asks
        // for more than the data can give is refused before any buffer is made.
        if (want / 86 > available || !unpackRuns(pixels, available, want, &unpacked)) {
            fail(error, QStringLiteral("Sun raster picture ends early"));
            return false;
        }
        pixels = reinterpret_cast<const uchar*>(unpacked.constData());
    } else if (available < want) {
        fail(error, QStringLiteral("Sun raster picture ends early"));
        return false;
    }

    QImage img = picture_decoding::new_argb_picture(width, height, error);
    if (img.isNull()) return false;
    // Type 3 stores red first; every other type stores blue first.
    const bool rgbOrder = type == TypeRgb;
    for (quint32 y = 0; y < height; ++y) {
        const uchar* row = pixels + y * rowBytes;
        QRgb* dst = reinterpret_cast<QRgb*>(img.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x) {
            QRgb c;
            switch (depth) {
            case 1: {
                // The most significant bit is the leftmost pixel.
                const int bit = (row[x / 8] >> (7 - x % 8)) & 1;
                // A map with fewer than two entries is ignored.
                if (map.size() >= 2)
                    c = map[bit];
                else
                    c = bit ? qRgb(0, 0, 0) : qRgb(255, 255, 255);  // set bits are black
                break;
            }
            case 8: {
                const uchar v = row[x];
                if (!map.isEmpty())
                    c = v < map.size() ? map[v] : qRgb(0, 0, 0);
                else
                    c = qRgb(v, v, v);
                break;
            }
            case 24: {
                const uchar* p = row + 3 * x;
                c = rgbOrder ? qRgb(p[0], p[1], p[2]) : qRgb(p[2], p[1], p[0]);
                break;
            }
            default: {  // 32: a pad byte, then the colour
                const uchar* p = row + 4 * x;
                c = rgbOrder ? qRgb(p[1], p[2], p[3]) : qRgb(p[3], p[2], p[1]);
                break;
            }
            }
            dst[x] = c;
        }
    }
    *out = img;
    return true;
}
