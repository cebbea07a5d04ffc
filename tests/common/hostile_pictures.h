#pragma once
// Hostile pictures made on the spot, for the tests and for bench_picture's
// table: each is what its name says, byte for byte, so that no decoder can
// refuse it for being malformed. The compressed ones are honest: their
// streams decode to every pixel announced.
#include <QByteArray>
#include <QtEndian>
#include <algorithm>

namespace hostile {

template <typename T>
void put(QByteArray& b, T v, bool bigEndian) {
    char c[sizeof(T)];
    if (bigEndian)
        qToBigEndian(v, c);
    else
        qToLittleEndian(v, c);
    b.append(c, sizeof(T));
}
inline void be32(QByteArray& b, quint32 v) { put(b, v, true); }
inline void be16(QByteArray& b, quint16 v) { put(b, v, true); }
inline void le32(QByteArray& b, quint32 v) { put(b, v, false); }
inline void le16(QByteArray& b, quint16 v) { put(b, v, false); }

// A genuine 1-bit picture of 10000 x 20000 (25 MB): 800 MB at 4 bytes a pixel.
inline QByteArray hugePbm() {
    QByteArray b("P4\n10000 20000\n");
    QByteArray row(1250, '\0');
    for (int x = 0; x < row.size(); x += 2) row[x] = char(0xF0);
    b.reserve(b.size() + row.size() * 20000);
    for (int y = 0; y < 20000; ++y) b += row;
    return b;
}

// A Sun raster of 14000 x 14000 in 8 bits, every pixel there as runs of 256.
inline QByteArray sunRasterRle() {
    const qint64 pixels = qint64(14000) * 14000;
    const qint64 runs = pixels / 256;
    QByteArray b;
    for (quint32 v : {0x59A66A95u, 14000u, 14000u, 8u, quint32(runs * 3), 2u, 0u, 0u}) be32(b, v);
    b.reserve(b.size() + runs * 3);
    for (qint64 i = 0; i < runs; ++i) b.append("\x80\xFF\x07", 3);
    return b;
}

// A JPEG-2000 code stream of 255 x 257 pixels in tiles of one pixel (65,535
// of them), each of 64 components, with no tile data.
inline QByteArray jpeg2000Tiles() {
    QByteArray b("\xFF\x4F\xFF\x51", 4);
    be16(b, 38 + 3 * 64);
    be16(b, 0);
    for (quint32 v : {255u, 257u, 0u, 0u, 1u, 1u, 0u, 0u}) be32(b, v);
    be16(b, 64);
    for (int c = 0; c < 64; ++c) b.append("\x07\x01\x01", 3);
    b.append("\xFF\x52", 2);  // COD: no decomposition
    be16(b, 12);
    b.append("\x00\x00\x00\x01\x00\x00\x04\x04\x00\x01", 10);
    b.append("\xFF\x5C", 2);  // QCD: no quantisation
    be16(b, 4);
    b.append("\x40\x40", 2);
    b.append("\xFF\xD9", 2);
    return b;
}

// An icon whose one picture is `png`.
inline QByteArray iconAround(const QByteArray& png) {
    QByteArray b("\x00\x00\x01\x00\x01\x00", 6);
    b.append("\x00\x00\x00\x00\x01\x00\x20\x00", 8);
    le32(b, quint32(png.size()));
    le32(b, 22);
    return b + png;
}

inline QByteArray jpegSegment(quint8 marker, const QByteArray& body) {
    QByteArray b;
    b.append(char(0xFF));
    b.append(char(marker));
    be16(b, quint16(body.size() + 2));
    return b + body;
}

// A sequential JPEG of 14142 x 14142 in YCbCr whose first scan holds one
// component only (118 bytes): libjpeg keeps every coefficient of a frame
// whose scans are not interleaved, 1.2 GB here.
inline QByteArray jpegYcbcrMultiscan() {
    QByteArray b("\xFF\xD8", 2);
    b += jpegSegment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray sof("\x08", 1);
    be16(sof, 14142);
    be16(sof, 14142);
    sof.append("\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00", 10);
    b += jpegSegment(0xC0, sof);
    b += jpegSegment(0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6));
    return b + QByteArray(16, '\0') + QByteArray("\xFF\xD9", 2);
}

// Bits of codes, first bit first (JPEG, TIFF) or last bit first (GIF).
struct bit_writer {
    explicit bit_writer(bool msbFirst, bool jpegStuffing = false) : msb(msbFirst), stuff(jpegStuffing) {}
    void put(quint32 code, int bits) {
        if (msb) {
            acc = (acc << bits) | code;
            n += bits;
            while (n >= 8) byte(quint8(acc >> (n -= 8)));
        } else {
            acc |= quint64(code) << n;
            n += bits;
            for (; n >= 8; n -= 8, acc >>= 8) byte(quint8(acc));
        }
    }
    // The last byte filled with ones (JPEG) or zeros.
    QByteArray done() {
        if (n > 0) {
            if (msb) byte(quint8((acc << (8 - n)) | (stuff ? (1u << (8 - n)) - 1 : 0)));
            else byte(quint8(acc));
        }
        n = 0;
        return out;
    }
    void byte(quint8 v) {
        out.append(char(v));
        if (stuff && v == 0xFF) out.append('\0');
    }
    bool msb, stuff;
    quint64 acc = 0;
    int n = 0;
    QByteArray out;
};

// A progressive grey JPEG of 8192 x 8192 that runs away: 95 refinement
// scans over its 1 Mi blocks, just within what the header checks let pass
// (128 MiB of coefficients, 99.6 million blocks scanned), each block's 63
// coefficients gone over in every scan. Some seconds of CPU; 13 KB.
inline QByteArray jpegRefinementRunaway() {
    constexpr int side = 8192, scans = 95;
    constexpr qint64 blocks = qint64(side / 8) * (side / 8);
    QByteArray b("\xFF\xD8", 2);
    b += jpegSegment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray sof("\x08", 1);
    be16(sof, side);
    be16(sof, side);
    sof.append("\x01\x01\x11\x00", 4);
    b += jpegSegment(0xC2, sof);
    // One AC code: '0' for EOB14 (a run of 16384 + 14 bits of blocks).
    static_assert(blocks % 16384 == 0);
    QByteArray dht("\x10\x01", 2);
    dht += QByteArray(15, '\0');
    dht.append(char(0xE0));
    b += jpegSegment(0xC4, dht);
    for (int s = 0; s < scans; ++s) {
        b += jpegSegment(0xDA, QByteArray("\x01\x01\x00\x01\x3F\x10", 6));  // Ss 1, Se 63, Ah 1, Al 0
        bit_writer bits(true, true);
        for (qint64 run = 0; run < blocks / 16384; ++run) {
            bits.put(0, 1);   // EOB14
            bits.put(0, 14);  // 16384 blocks
        }
        b += bits.done();
    }
    return b + QByteArray("\xFF\xD9", 2);
}

// An LZW stream of `count` equal bytes (`value`), as an encoder that clears
// its table when full writes it: GIF (codes from `minBits` + 1 bits, last
// bit first) or TIFF (from 9 bits, first bit first, a code earlier). Each
// code stands for one byte more than the one before, so the stream is some
// thousand times shorter than what it decodes to.
inline QByteArray lzwOfEqualBytes(qint64 count, quint8 value, bool tiff, int minBits = 8) {
    const quint32 clear = 1u << minBits, end = clear + 1, first = clear + 2;
    const int startBits = minBits + 1;
    bit_writer out(tiff);
    int bits = startBits;
    quint32 next = first;   // the next free code
    qint64 longest = 1;     // the table holds runs of 1..longest
    out.put(clear, bits);
    for (qint64 left = count; left > 0;) {
        const qint64 length = std::min(longest, left);
        out.put(length == 1 ? value : first + quint32(length - 2), bits);
        left -= length;
        if (tiff) {
            // libtiff: the entry is made, then the table is cleared when full
            // or the codes grow as the next one would not fit.
            ++next;
            if (next == 4094) {
                out.put(clear, bits);
                next = first;
                bits = startBits;
                longest = 1;
                continue;
            }
            if (next > (1u << bits) - 1) ++bits;
        } else {
            // giflib: the codes grow once the next free one needs a bit more,
            // then the table is cleared when full or the entry is made.
            if (next >= (1u << bits) && bits < 12) ++bits;
            if (left == 0) break;
            if (next >= 4095) {
                out.put(clear, bits);
                next = first;
                bits = startBits;
                longest = 1;
                continue;
            }
            ++next;
        }
        ++longest;
    }
    out.put(end, bits);
    return out.done();
}

// A GIF of `frames` frames of side x side, each an LZW stream that
// honestly decodes to every pixel: 14000 x 14000 in some 140 KB; 31 frames
// of 4000 x 4000 (just within the frames the header checks let pass) cost
// some seconds of CPU each time the picture is read.
inline QByteArray gifLzwBomb(int side = 14000, int frames = 1) {
    QByteArray b("GIF89a");
    le16(b, quint16(side));
    le16(b, quint16(side));
    b.append("\x80\x00\x00", 3);             // two colours
    b.append("\x00\x00\x00\xFF\xFF\xFF", 6);  // black, white
    QByteArray frame(",");
    le16(frame, 0);
    le16(frame, 0);
    le16(frame, quint16(side));
    le16(frame, quint16(side));
    frame.append('\0');
    frame.append('\2');  // the smallest code size a GIF allows
    const QByteArray data = lzwOfEqualBytes(qint64(side) * side, 1, false, 2);
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        frame.append(char(block.size()));
        frame += block;
    }
    frame.append('\0');
    b += frame.repeated(frames);
    b.append(';');
    return b;
}

// A little-endian TIFF of one strip: 8-bit grey or RGB of side x side,
// the strip's bytes as given, its byte count as claimed (0: its size).
inline QByteArray tiffOfOneStrip(int side, bool rgb, quint16 compression, const QByteArray& strip,
                                 quint32 claimedBytes = 0) {
    QByteArray b("II*\0", 4);
    le32(b, 8);
    const int entries = 10;
    const quint32 afterIfd = 8 + 2 + entries * 12 + 4;
    const quint32 bitsAt = afterIfd, stripAt = afterIfd + (rgb ? 8 : 0);
    le16(b, entries);
    auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
        le16(b, tag);
        le16(b, type);
        le32(b, count);
        if (type == 3 && count == 1) {
            le16(b, quint16(value));
            le16(b, 0);
        } else {
            le32(b, value);
        }
    };
    entry(256, 4, 1, quint32(side));
    entry(257, 4, 1, quint32(side));
    entry(258, 3, rgb ? 3 : 1, rgb ? bitsAt : 8);
    entry(259, 3, 1, compression);
    entry(262, 3, 1, rgb ? 2 : 1);
    entry(273, 4, 1, stripAt);
    entry(277, 3, 1, rgb ? 3 : 1);
    entry(278, 4, 1, quint32(side));
    entry(279, 4, 1, claimedBytes ? claimedBytes : quint32(strip.size()));
    entry(284, 3, 1, 1);
    le32(b, 0);
    if (rgb) {
        for (int i = 0; i < 3; ++i) le16(b, 8);
        le16(b, 0);
    }
    return b + strip;
}

// 14000 x 14000 in RGB, LZW: 588 MB from some 420 KB.
inline QByteArray tiffLzwBomb() {
    return tiffOfOneStrip(14000, true, 5, lzwOfEqualBytes(qint64(14000) * 14000 * 3, 0x80, true));
}

// 14000 x 14000 in grey, PackBits (each row runs of 128): 196 MB from 3 MB.
inline QByteArray tiffPackBitsBomb() {
    QByteArray row;
    for (int left = 14000; left > 0;) {
        const int run = std::min(left, 128);
        row.append(char(1 - run));
        row.append(char(0x80));
        left -= run;
    }
    return tiffOfOneStrip(14000, false, 32773, row.repeated(14000));
}

// 14000 x 14000 in grey, uncompressed, one strip that claims its 196 MB
// while the file ends after 16 of them.
inline QByteArray tiffStripClaimsHugeSize() {
    return tiffOfOneStrip(14000, false, 1, QByteArray(16, '\x80'), 14000u * 14000u);
}

}  // namespace hostile
