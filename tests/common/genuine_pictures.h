#pragma once
// Genuine pictures of every format the program reads, made on the spot at
// any size: what a camera, a scanner or a drawing program writes, for the
// tests at the stated limits and for bench/picture_cost. The GIF encoder
// writes one code a pixel (the most a genuine GIF costs its decoder); the
// others are Qt's writers, and the Sun raster is written by hand.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace genuine {

// A photo-like row of w samples a pixel of `channels` (3: RGB): gradients
// with a fine pattern over them, so that the compressed formats have real
// work, and, with `grain`, a sensor's noise of up to that much either way in
// each channel. With `deep` each sample has 16 bits (big or little endian),
// its low byte all noise.
inline void photo_row(int y, int w, int h, int channels, bool deep, bool big_endian, int grain, uchar* row) {
    for (int x = 0; x < w; ++x) {
        quint32 hash = quint32(x) * 0x9E3779B1u + quint32(y) * 0x85EBCA77u;
        hash = (hash ^ (hash >> 15)) * 0x2C1B3C6Du;
        hash ^= hash >> 12;
        const int base[3] = {(x * 255 / std::max(1, w - 1) + (x * y) % 7) & 255,
                             (y * 255 / std::max(1, h - 1) + x % 5) & 255, ((x + y) / 3 + (x ^ y) % 11) & 255};
        for (int c = 0; c < channels; ++c) {
            const int noise = grain > 0 ? int((hash >> (8 * (c % 3))) & 255) * (2 * grain + 1) / 256 - grain : 0;
            const uchar v = uchar(std::clamp(base[c % 3] + noise, 0, 255));
            if (!deep) {
                row[x * channels + c] = v;
                continue;
            }
            uchar* s = row + 2 * (x * channels + c);
            s[big_endian ? 0 : 1] = v;
            s[big_endian ? 1 : 0] = uchar((hash >> (5 * c + 3)) & 255);
        }
    }
}

// A photo-like picture (photo_row); in a format of 16 bits a channel, with
// `grain`, its low byte all noise.
inline QImage photo(int w, int h, QImage::Format format = QImage::Format_RGB32, int grain = 0) {
    QImage img(w, h, QImage::Format_RGB32);
    std::vector<uchar> line(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        photo_row(y, w, h, 3, false, false, grain, line.data());
        QRgb* p = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) p[x] = qRgb(line[3 * x], line[3 * x + 1], line[3 * x + 2]);
    }
    if (format == QImage::Format_RGB32) return img;
    img.convertTo(format);
    if (grain > 0 && (img.depth() == 64 || format == QImage::Format_Grayscale16))
        for (int y = 0; y < h; ++y) {
            auto* p = reinterpret_cast<quint16*>(img.scanLine(y));
            for (qsizetype i = 0; i < img.bytesPerLine() / 2; ++i)
                p[i] = quint16((p[i] & 0xFF00) | ((quint32(i) * 0x9E3779B1u + quint32(y) * 0x85EBCA77u) >> 24));
        }
    return img;
}

// Qt's writer of `format` ("png", "jpeg", "jpeg-progressive", "bmp",
// "tiff" (LZW), "ico", "pbm", "pgm", "ppm").
inline QByteArray written(const QImage& img, const QByteArray& format) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    const bool progressive = format == "jpeg-progressive";
    QImageWriter writer(&buffer, progressive ? QByteArray("jpeg") : format);
    if (format.startsWith("jpeg")) writer.setQuality(90);
    if (progressive) writer.setProgressiveScanWrite(true);
    if (format == "tiff") writer.setCompression(1);
    return writer.write(img) ? out : QByteArray();
}

// A Sun raster of 24 bits a pixel, uncompressed.
inline QByteArray sunRaster(const QImage& img) {
    const int w = img.width(), h = img.height(), row = (w * 3 + 1) / 2 * 2;
    QByteArray out(32 + qsizetype(row) * h, '\0');
    auto* p = reinterpret_cast<uchar*>(out.data());
    const quint32 head[8] = {0x59a66a95u, quint32(w), quint32(h), 24, quint32(row * h), 1, 0, 0};
    for (int i = 0; i < 8; ++i) qToBigEndian(head[i], p + 4 * i);
    for (int y = 0; y < h; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        uchar* o = p + 32 + qsizetype(row) * y;
        for (int x = 0; x < w; ++x) {
            o[3 * x] = uchar(qBlue(in[x]));
            o[3 * x + 1] = uchar(qGreen(in[x]));
            o[3 * x + 2] = uchar(qRed(in[x]));
        }
    }
    return out;
}

// LZW codes of 9 bits, last bit first, a clear code before the table grows
// past them: every pixel its own code.
class gif_codes {
public:
    void put(int code) {
        bits_ |= quint32(code) << count_;
        count_ += 9;
        while (count_ >= 8) {
            data_.append(char(bits_ & 255));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    QByteArray blocks() {
        if (count_ > 0) data_.append(char(bits_ & 255));
        QByteArray out;
        for (qsizetype at = 0; at < data_.size(); at += 255) {
            const qsizetype n = std::min<qsizetype>(255, data_.size() - at);
            out.append(char(n));
            out.append(data_.constData() + at, n);
        }
        out.append('\0');
        return out;
    }

private:
    QByteArray data_;
    quint32 bits_ = 0;
    int count_ = 0;
};

// A GIF of `frames` frames of w x h over a screen of that size, each a
// picture of 256 colours that moves on by one pixel a frame, shown for
// 40 ms and then left in place.
inline QByteArray gif(int w, int h, int frames = 1) {
    QByteArray out("GIF89a");
    auto le16 = [&out](int v) {
        out.append(char(v & 255));
        out.append(char((v >> 8) & 255));
    };
    le16(w);
    le16(h);
    out.append("\xF7\x00\x00", 3);  // a global table of 256 colours
    for (int i = 0; i < 256; ++i) {
        out.append(char(i));
        out.append(char((i * 3) & 255));
        out.append(char(255 - i));
    }
    if (frames > 1) out.append(QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19));
    for (int f = 0; f < frames; ++f) {
        out.append(QByteArray("\x21\xF9\x04\x04\x04\x00\x00\x00", 8));  // 40 ms, left in place
        out.append(',');
        le16(0);
        le16(0);
        le16(w);
        le16(h);
        out.append('\0');
        out.append('\x08');
        gif_codes codes;
        int since = 0;
        codes.put(256);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                codes.put((x + y + f) & 255);
                if (++since == 254) {  // before the codes need 10 bits
                    codes.put(256);
                    since = 0;
                }
            }
        codes.put(257);
        out += codes.blocks();
    }
    out.append(';');
    return out;
}

}  // namespace genuine
