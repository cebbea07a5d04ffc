#pragma once
// Genuine pictures whose data is deflated, as cameras, scanners, raw
// developers and icon editors write them: a PNG of any size, 8 or 16 bits
// a sample, written a row at a time with the Paeth filter (nothing holds
// the picture whole); a TIFF of several pages, each its own size, samples
// and depth, in deflated strips; an icon holding PNG pictures.
#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QSize>
#include <QtEndian>

#include <zlib.h>

#include "genuine_pictures.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace genuine {

// Fills row y of a picture, its samples as the file stores them (16-bit
// ones big endian for a PNG, this machine's order for a TIFF).
using row_maker = std::function<void(int y, uchar* row)>;

namespace detail {

inline void put32be(QByteArray& out, quint32 v) {
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

inline bool chunk(QIODevice& out, const char* type, const QByteArray& data) {
    QByteArray c;
    put32be(c, quint32(data.size()));
    c.append(type, 4);
    c.append(data);
    put32be(c, quint32(crc32(0, reinterpret_cast<const Bytef*>(c.constData() + 4), uInt(c.size() - 4))));
    return out.write(c) == c.size();
}

inline int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace detail

// A PNG of w x h, `bits` (8 or 16) a sample, grey (colour 0), RGB (2) or
// RGBA (6), deflated at `level`; false when a write fails.
inline bool png(QIODevice& out, int w, int h, int bits, int colour, const row_maker& rows, int level = 6) {
    const int channels = colour == 2 ? 3 : colour == 6 ? 4 : 1, bpp = channels * bits / 8;
    const qsizetype stride = qsizetype(w) * bpp;
    if (out.write("\x89PNG\r\n\x1A\n", 8) != 8) return false;
    QByteArray ihdr;
    detail::put32be(ihdr, quint32(w));
    detail::put32be(ihdr, quint32(h));
    ihdr.append(char(bits));
    ihdr.append(char(colour));
    ihdr.append(QByteArray(3, '\0'));
    if (!detail::chunk(out, "IHDR", ihdr)) return false;
    z_stream z{};
    if (deflateInit(&z, level) != Z_OK) return false;
    std::vector<uchar> previous(size_t(stride), 0), row(static_cast<size_t>(stride)), filtered(size_t(stride) + 1);
    QByteArray pending(1 << 20, '\0');
    bool ok = true;
    const auto drain = [&](int flush) {
        do {
            z.next_out = reinterpret_cast<Bytef*>(pending.data());
            z.avail_out = uInt(pending.size());
            deflate(&z, flush);
            const qsizetype made = pending.size() - qsizetype(z.avail_out);
            if (made > 0) ok = ok && detail::chunk(out, "IDAT", pending.left(made));
        } while (z.avail_out == 0);
    };
    for (int y = 0; y < h && ok; ++y) {
        rows(y, row.data());
        filtered[0] = 4;
        for (qsizetype i = 0; i < stride; ++i) {
            const int a = i >= bpp ? row[size_t(i - bpp)] : 0, c = i >= bpp ? previous[size_t(i - bpp)] : 0;
            filtered[size_t(i) + 1] = uchar(row[size_t(i)] - detail::paeth(a, previous[size_t(i)], c));
        }
        z.next_in = filtered.data();
        z.avail_in = uInt(filtered.size());
        drain(Z_NO_FLUSH);
        std::swap(previous, row);
    }
    drain(Z_FINISH);
    deflateEnd(&z);
    return ok && detail::chunk(out, "IEND", {});
}

inline QByteArray png(int w, int h, int bits, int colour, const row_maker& rows, int level = 6) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return png(buffer, w, h, bits, colour, rows, level) ? bytes : QByteArray();
}

// A page of a TIFF: its size, samples (1 grey, 3 RGB), bits a sample (1, 8
// or 16) and rows.
struct tiff_page {
    int w = 0, h = 0, samples = 3, bits = 8;
    row_maker rows;
};

// A little-endian TIFF of the pages in order, each in deflated strips of
// 16 rows.
inline QByteArray tiff(const std::vector<tiff_page>& pages) {
    QByteArray out("II*\0\0\0\0\0", 8);
    const auto at = [&out] { return quint32(out.size()); };
    const auto put16 = [&out](quint16 v) { out.append(char(v & 255)).append(char(v >> 8)); };
    const auto put32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    qsizetype link = 4;  // where the place of the next directory goes
    for (const tiff_page& p : pages) {
        const qsizetype stride = (qsizetype(p.w) * p.samples * p.bits + 7) / 8;
        std::vector<uchar> row(static_cast<size_t>(stride));
        std::vector<quint32> offsets, counts;
        for (int y0 = 0; y0 < p.h; y0 += 16) {
            QByteArray raw;
            for (int y = y0; y < std::min(p.h, y0 + 16); ++y) {
                p.rows(y, row.data());
                raw.append(reinterpret_cast<const char*>(row.data()), stride);
            }
            uLongf n = compressBound(uLong(raw.size()));
            QByteArray z(qsizetype(n), '\0');
            compress2(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(raw.constData()),
                      uLong(raw.size()), 6);
            offsets.push_back(at());
            counts.push_back(quint32(n));
            out.append(z.constData(), qsizetype(n));
            if (out.size() & 1) out.append('\0');
        }
        const auto array = [&](const std::vector<quint32>& v) {
            const quint32 where = at();
            for (quint32 x : v) put32(x);
            return where;
        };
        const quint32 offsetsAt = array(offsets), countsAt = array(counts);
        const quint32 bitsAt = at();
        for (int s = 0; s < p.samples; ++s) put16(quint16(p.bits));
        if (out.size() & 2) put16(0);
        qToLittleEndian(at(), out.data() + link);
        struct entry {
            quint16 tag, type;
            quint32 count, value;
        };
        const quint32 strips = quint32(offsets.size());
        const std::vector<entry> entries = {
            {256, 4, 1, quint32(p.w)},
            {257, 4, 1, quint32(p.h)},
            {258, 3, quint32(p.samples), p.samples == 1 ? quint32(p.bits) : bitsAt},
            {259, 3, 1, 8},                         // deflate
            {262, 3, 1, p.samples == 1 ? 1u : 2u},  // black is zero; RGB
            {273, 4, strips, strips == 1 ? offsets[0] : offsetsAt},
            {277, 3, 1, quint32(p.samples)},
            {278, 4, 1, 16},
            {279, 4, strips, strips == 1 ? counts[0] : countsAt},
            {284, 3, 1, 1},
        };
        put16(quint16(entries.size()));
        for (const entry& e : entries) {
            put16(e.tag);
            put16(e.type);
            put32(e.count);
            if (e.type == 3 && e.count == 1) {
                put16(quint16(e.value));
                put16(0);
            } else {
                put32(e.value);
            }
        }
        link = out.size();
        put32(0);
    }
    return out;
}

// An icon of these pictures (PNG or a bitmap's header and rows), each entry
// naming its size as icons do (0 for 256 and more).
inline QByteArray icon(const std::vector<std::pair<QSize, QByteArray>>& pictures) {
    QByteArray out;
    const auto put16 = [&out](quint16 v) { out.append(char(v & 255)).append(char(v >> 8)); };
    const auto put32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    put16(0);
    put16(1);
    put16(quint16(pictures.size()));
    quint32 at = quint32(6 + 16 * pictures.size());
    for (const auto& [size, bytes] : pictures) {
        out.append(char(size.width() >= 256 ? 0 : size.width()));
        out.append(char(size.height() >= 256 ? 0 : size.height()));
        out.append('\0').append('\0');
        put16(1);
        put16(32);
        put32(quint32(bytes.size()));
        put32(at);
        at += quint32(bytes.size());
    }
    for (const auto& p : pictures) out.append(p.second);
    return out;
}

}  // namespace genuine
