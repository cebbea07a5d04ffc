#include "model/picture/picture_work.h"

#include "model/picture/jpeg2000.h"
#include "model/picture/sun_raster.h"
#include "platform/image_size.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

namespace {

using verdict = announced_picture::verdict;
using plat::picture_codec;

constexpr int kNetpbmMaxSide = 32767;

qint64 pixelsOf(const QSize& s) { return qint64(std::max(0, s.width())) * std::max(0, s.height()); }

picture_codec codecOf(const QByteArray& qtFormat) {
    const QByteArray f = qtFormat.toLower();
    if (f == "png") return picture_codec::png;
    if (f == "jpeg" || f == "jpg") return picture_codec::jpeg;
    if (f == "bmp") return picture_codec::bmp;
    if (f == "tif" || f == "tiff") return picture_codec::tiff;
    if (f == "gif") return picture_codec::gif;
    if (f == "ico" || f == "cur") return picture_codec::ico;
    if (f == "pbm" || f == "pgm" || f == "ppm") return picture_codec::pbm;
    return picture_codec::unknown;
}

int bitsOf(QImage::Format format) {
    const int bits = format == QImage::Format_Invalid ? 0 : QImage::toPixelFormat(format).bitsPerPixel();
    return bits > 0 ? bits : 32;
}

// The pixels libjpeg gives at the smallest of its scales n/8 that still
// covers `shown` (decode_jpeg_scaled), for a JPEG decoded that way.
qint64 jpegScaledPixels(const QSize& natural, const QSize& shown) {
    for (int n = 1; n <= 8; ++n) {
        const qint64 w = (qint64(natural.width()) * n + 7) / 8, h = (qint64(natural.height()) * n + 7) / 8;
        if (w >= shown.width() && h >= shown.height()) return w * h;
    }
    return pixelsOf(natural);
}

// The header checks' findings: a limit passed, or bytes that cannot hold
// what the headers claim.
bool headerFault(const plat::picture_headers& h, const QString& name, announced_picture* out) {
    if (h.fault.isEmpty()) return false;
    out->reason = QStringLiteral("the picture %1 %2").arg(name, h.fault);
    // What the headers told, for the refusal's words.
    out->work.natural = h.extent;
    out->work.frames = std::max(1, h.frames);
    using budget = plat::picture_headers::budget;
    switch (h.passed) {
    case budget::none:
        out->is = verdict::damaged;
        return true;
    case budget::gif_composed:
        out->breach = {plat::picture_limit::composed, h.announced, h.limit};
        break;
    case budget::jpeg_coefficients:
        out->breach = {plat::picture_limit::coefficients, h.announced, h.limit};
        break;
    case budget::jpeg_scan_blocks:
        out->breach = {plat::picture_limit::scan_blocks, h.announced, h.limit};
        break;
    }
    out->is = verdict::too_large;
    return true;
}

// A PBM, PGM or PPM picture's size and depth from its header (Qt's reader
// tells neither before it decodes): the magic, then width and height in
// text, with comments from '#' to the line's end.
void netpbmWork(const QByteArray& head, plat::picture_work* w) {
    if (head.size() < 2 || head[0] != 'P' || head[1] < '1' || head[1] > '6') return;
    qint64 numbers[2] = {-1, -1};
    qsizetype at = 2;
    for (qint64& n : numbers) {
        while (at < head.size() && (std::isspace(uchar(head[at])) || head[at] == '#')) {
            if (head[at] == '#')
                while (at < head.size() && head[at] != '\n') ++at;
            else
                ++at;
        }
        if (at >= head.size() || !std::isdigit(uchar(head[at]))) return;
        n = 0;
        while (at < head.size() && std::isdigit(uchar(head[at])) && n <= INT_MAX) n = n * 10 + (head[at++] - '0');
    }
    w->natural = QSize(int(std::min<qint64>(numbers[0], INT_MAX)), int(std::min<qint64>(numbers[1], INT_MAX)));
    const char kind = head[1];
    w->depth = kind == '1' || kind == '4' ? 1 : kind == '2' || kind == '5' ? 8 : 32;
}

// What Qt's reader of the device's format tells before decoding: size,
// frames (the largest of a TIFF's pages and an icon's pictures) and the
// form it decodes into.
void qtWork(QImageReader& reader, const plat::picture_headers& h, const QSize& shown, plat::picture_work* w) {
    w->codec = codecOf(reader.format());
    if (w->codec == picture_codec::gif) {
        // Qt's GIF reader tells its size, form and frames only after
        // reading the file to its very end, whatever follows the trailer: the
        // walk of its blocks, which stops there, tells them.
        w->natural = h.extent;
        w->frames = std::max(1, h.frames);
        w->depth = 64;  // its decoder draws each frame over a copy of the screen
    } else {
        w->natural = reader.size();
        w->depth = bitsOf(reader.imageFormat());
        w->frames = std::max(1, reader.imageCount());
    }
    if (w->codec == picture_codec::jpeg && h.scans > 0) {
        w->codec = picture_codec::jpeg_progressive;
        w->scans = h.scans;
    }
    if (w->codec == picture_codec::pbm) {
        reader.device()->seek(0);
        netpbmWork(reader.device()->peek(4096), w);
    }
    w->decoded = pixelsOf(w->natural);
    if (w->codec == picture_codec::jpeg || w->codec == picture_codec::jpeg_progressive) {
        if (w->decoded > full_decode_pixels() && !shown.isEmpty()) {
            w->decoded = jpegScaledPixels(w->natural, shown);
            w->depth = 32;
        }
    }
}

void setUp(QImageReader& reader, QIODevice* device, const QByteArray& format) {
    if (format.isEmpty()) {
        reader.setDecideFormatFromContent(true);
    } else {
        reader.setAutoDetectImageFormat(false);
        reader.setFormat(format);
    }
    reader.setDevice(device);
}

// A TIFF's pages and an icon's pictures each have their own size: the
// largest counts. Read by a reader of its own, which only jumps.
void largestFrame(const QString& path, const QByteArray& format, plat::picture_work* w) {
    if (w->frames <= 1 || w->frames > plat::kPictureMaxFrames) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    QImageReader pages;
    setUp(pages, &file, format);
    for (int i = 1; i < w->frames; ++i) {
        if (!pages.jumpToImage(i)) break;
        const QSize s = pages.size();
        if (pixelsOf(s) > pixelsOf(w->natural)) w->natural = s;
    }
    w->decoded = std::max(w->decoded, pixelsOf(w->natural));
}

// Our own decoders hold more than their picture: OpenJPEG 4 bytes a sample
// of each component and its copy of the coded data (the file, at most)
// while it decodes, then the components and the picture, the Sun raster
// decoder the file and its rows unpacked. Their bits a pixel count the most
// of it held at once.
//
// A JPEG-2000 picture's size, components and samples: its code stream's SIZ
// segment (the grid less its offset; a depth and a sampling a component),
// found in the first bytes.
void jpeg2000Work(const QByteArray& head, qint64 fileBytes, plat::picture_work* w) {
    const qsizetype siz = head.indexOf(QByteArray("\xFF\x4F\xFF\x51", 4));
    if (siz < 0 || siz + 42 > head.size()) return;
    const auto* p = reinterpret_cast<const uchar*>(head.constData()) + siz + 8;
    const quint32 x = qFromBigEndian<quint32>(p), y = qFromBigEndian<quint32>(p + 4);
    const quint32 x0 = qFromBigEndian<quint32>(p + 8), y0 = qFromBigEndian<quint32>(p + 12);
    if (x <= x0 || y <= y0) return;
    w->natural = QSize(int(std::min<quint32>(x - x0, INT_MAX)), int(std::min<quint32>(y - y0, INT_MAX)));
    const int components = qFromBigEndian<quint16>(p + 32);
    const qint64 pixels = std::max<qint64>(1, pixelsOf(w->natural));
    const qint64 coded = std::min<qint64>(fileBytes * 8 / pixels, 1 << 20);
    w->depth = int(32 * components + std::max<qint64>(32, coded));
    // A component sampled every XRsiz columns and YRsiz rows has that many
    // fewer samples; one not in the first bytes is taken at full size.
    double bits = 0;
    for (int i = 0; i < components; ++i) {
        const uchar* c = p + 34 + 3 * i;
        if (c + 3 > reinterpret_cast<const uchar*>(head.constData()) + head.size()) {
            bits += 38.0 * (components - i);
            break;
        }
        bits += double((c[0] & 0x7F) + 1) / std::max(1, c[1] * c[2]);
    }
    w->sample_bits = int(std::min(std::ceil(bits), double(INT_MAX)));
}

void sunRasterWork(const QByteArray& head, qint64 fileBytes, plat::picture_work* w) {
    if (head.size() < 16) return;
    const auto* p = reinterpret_cast<const uchar*>(head.constData());
    w->natural = QSize(int(std::min<quint32>(qFromBigEndian<quint32>(p + 4), INT_MAX)),
                       int(std::min<quint32>(qFromBigEndian<quint32>(p + 8), INT_MAX)));
    const qint64 pixels = std::max<qint64>(1, pixelsOf(w->natural));
    w->depth = int(std::min<qint64>(32 + qFromBigEndian<quint32>(p + 12) + fileBytes * 8 / pixels, 1 << 20));
}

// The verdict once the work is known: past a limit, or to be read.
announced_picture judged(announced_picture a, const QString& name, int maxSide, qint64 maxPixels) {
    // Qt's reader of the PBM family takes no side of 32768 or more.
    if (a.work.codec == picture_codec::pbm) maxSide = std::min(maxSide, kNetpbmMaxSide);
    a.breach = plat::picture_limit_breach(a.work, maxSide, maxPixels);
    if (!a.breach) {
        a.is = verdict::readable;
        return a;
    }
    a.is = verdict::too_large;
    a.reason = QStringLiteral("the picture %1 of %2 x %3 pixels in %4 frames passes a limit (%5 of %6)")
                   .arg(name, QString::number(a.work.natural.width()), QString::number(a.work.natural.height()),
                        QString::number(a.work.frames), QString::number(a.breach.announced),
                        QString::number(a.breach.limit));
    return a;
}

announced_picture notPicture(const QString& name) {
    announced_picture a;
    a.reason = QStringLiteral("%1 is not a picture that can be read").arg(name);
    return a;
}

}  // namespace

announced_picture announce_picture_file(const QString& path, PictureKind kind, const QSize& shown,
                                        const QString& name) {
    announced_picture a;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        a.reason = QStringLiteral("cannot read %1: %2").arg(name, file.errorString());
        return a;
    }
    const plat::picture_headers h = plat::checkPictureHeaders(file);
    if (headerFault(h, name, &a)) return a;
    file.seek(0);
    const QByteArray head = file.peek(64 << 10);
    const bool gif = head.startsWith("GIF87a") || head.startsWith("GIF89a");
    // The decoder of the extension first (a ".GIF" only over a GIF), then
    // our own by content, then Qt's by content.
    QByteArray format = qt_format_of(kind);
    if (kind == PictureKind::Gif && !gif) format.clear();
    for (const bool byContent : {false, true}) {
        if (!byContent && format.isEmpty()) continue;
        if (byContent && (is_jpeg2000(head) || is_sun_raster(head))) {
            a.work.codec = is_jpeg2000(head) ? picture_codec::jpeg2000 : picture_codec::sun_raster;
            if (is_jpeg2000(head))
                jpeg2000Work(head, file.size(), &a.work);
            else
                sunRasterWork(head, file.size(), &a.work);
            a.work.decoded = pixelsOf(a.work.natural);
            return judged(a, name, plat::kPictureMaxSide, plat::kPictureMaxPixels);
        }
        QImageReader reader;
        file.seek(0);
        setUp(reader, &file, byContent ? QByteArray() : format);
        if (!plat::pictureReaderUsed(reader.format()) || !reader.canRead()) continue;
        qtWork(reader, h, shown, &a.work);
        if (a.work.codec == picture_codec::tiff || a.work.codec == picture_codec::ico)
            largestFrame(path, byContent ? QByteArray() : format, &a.work);
        return judged(a, name, plat::kPictureMaxSide, plat::kPictureMaxPixels);
    }
    return notPicture(name);
}

announced_picture announce_document_picture(const QByteArray& bytes, int maxSide, qint64 maxPixels) {
    const QString name = QStringLiteral("in the document");
    announced_picture a;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const plat::picture_headers h = plat::checkPictureHeaders(buffer);
    if (headerFault(h, name, &a)) return a;
    buffer.seek(0);
    QImageReader reader;
    setUp(reader, &buffer, QByteArray());
    if (!plat::pictureReaderUsed(reader.format()) || !reader.canRead()) return notPicture(name);
    qtWork(reader, h, QSize(), &a.work);
    a.work.frames = 1;  // its first is shown
    return judged(a, name, maxSide, maxPixels);
}
