#include "model/picture/picture_work.h"

#include "model/picture/jpeg2000.h"
#include "model/picture/sun_raster.h"
#include "platform/image_size.h"
#include "platform/picture/picture_pages.h"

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

// What Qt's reader of the device's format tells before decoding: size,
// frames and the form it decodes into (a TIFF's pages, an icon's pictures
// and a PBM's are read from their own headers, paged()).
void qtWork(QImageReader& reader, const plat::picture_headers& h, const QSize& shown, plat::picture_work* w) {
    w->codec = codecOf(reader.format());
    if (w->codec == picture_codec::gif) {
        // Qt's GIF reader tells its size, form and frames only after
        // reading the file to its very end, whatever follows the trailer: the
        // walk of its blocks, which stops there, tells them.
        w->natural = h.extent;
        w->frames = std::max(1, h.frames);
        w->depth = 64;  // its decoder draws each frame over a copy of the screen
        w->coded = h.data / w->frames;
    } else {
        w->natural = reader.size();
        w->depth = bitsOf(reader.imageFormat());
        w->frames = std::max(1, reader.imageCount());
    }
    if (w->codec == picture_codec::jpeg && h.scans > 0) {
        w->codec = picture_codec::jpeg_progressive;
        w->scans = h.scans;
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

// A page as the work of its frame.
void applyPage(const plat::picture_page& page, plat::picture_work* w) {
    w->natural = page.size;
    w->depth = page.depth;
    w->sample_bits = page.sample_bits;
    w->coded = page.coded;
    w->decoded = pixelsOf(page.size);
}

// The pages of a TIFF, an icon or a PBM family picture, and a PNG's samples
// and coded bytes, from their own headers. Each frame handed over (the one
// asked for, or all of them) is judged by its own page: the work is the
// first one's, or the first one past a limit; the costliest of the others
// sets the time of each later frame.
void paged(QIODevice& device, int asked, bool all, announced_picture* a, int maxSide, qint64 maxPixels) {
    const plat::picture_work base = a->work;
    if (base.codec != picture_codec::tiff && base.codec != picture_codec::ico && base.codec != picture_codec::pbm &&
        base.codec != picture_codec::png)
        return;
    const plat::picture_pages pages = plat::read_picture_pages(device, plat::kPictureMaxFrames + 1);
    if (pages.pages.empty()) return;
    if (base.codec == picture_codec::png) {
        a->work.sample_bits = pages.pages[0].sample_bits;
        a->work.coded = pages.pages[0].coded;
        return;
    }
    a->work.frames = std::max(1, pages.count);
    if (a->work.frames > plat::kPictureMaxFrames) return;
    const int from = all ? 0 : std::clamp(asked, 0, int(pages.pages.size()) - 1);
    const int to = all ? int(pages.pages.size()) : from + 1;
    plat::picture_work costliest;
    for (int i = from; i < to; ++i) {
        plat::picture_work page = a->work;
        applyPage(pages.pages[size_t(i)], &page);
        const bool passes = bool(plat::picture_limit_breach(page, maxSide, maxPixels));
        if (i == from || passes) a->next = page;
        if (passes) break;
        if (i > from && plat::picture_next_cpu_ms(page, QSize()) >= plat::picture_next_cpu_ms(costliest, QSize()))
            costliest = page;
    }
    a->work = a->next;
    a->next = to - from > 1 && !plat::picture_limit_breach(a->work, maxSide, maxPixels) ? costliest : a->work;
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
    double bits = 0, samples = 0;
    for (int i = 0; i < components; ++i) {
        const uchar* c = p + 34 + 3 * i;
        if (c + 3 > reinterpret_cast<const uchar*>(head.constData()) + head.size()) {
            bits += 38.0 * (components - i);
            samples += components - i;
            break;
        }
        bits += double((c[0] & 0x7F) + 1) / std::max(1, c[1] * c[2]);
        samples += 1.0 / std::max(1, c[1] * c[2]);
    }
    w->sample_bits = int(std::min(std::ceil(bits), double(INT_MAX)));
    w->samples = int(std::ceil(samples));
    w->coded = fileBytes;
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
    if (a.next.codec == picture_codec::unknown) a.next = a.work;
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

// Qt's reader of the PBM family takes no side of 32768 or more.
int sideLimit(picture_codec codec, int maxSide) {
    return codec == picture_codec::pbm ? std::min(maxSide, kNetpbmMaxSide) : maxSide;
}

}  // namespace

announced_picture announce_picture_file(const QString& path, PictureKind kind, const QSize& shown,
                                        const QString& name, int frame, bool all_frames) {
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
        const int side = sideLimit(a.work.codec, plat::kPictureMaxSide);
        // Frames are handed over one by one only under a ".GIF" name.
        paged(file, frame, all_frames && kind == PictureKind::Gif, &a, side, plat::kPictureMaxPixels);
        if (a.work.codec == picture_codec::gif)
            a.reached = all_frames ? 1 : std::clamp(frame, 0, a.work.frames - 1) + 1;
        return judged(a, name, side, plat::kPictureMaxPixels);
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
    maxSide = sideLimit(a.work.codec, maxSide);
    paged(buffer, 0, false, &a, maxSide, maxPixels);
    a.work.frames = 1;  // its first is shown
    return judged(a, name, maxSide, maxPixels);
}
