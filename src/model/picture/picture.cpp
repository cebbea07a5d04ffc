#include "picture.h"

#include <optional>

#include "gif_frames.h"
#include "jpeg2000.h"
#include "jpeg_scaled.h"
#include "picture_work.h"
#include "sun_raster.h"

#include "platform/file_names.h"
#include "platform/image_size.h"
#include "platform/picture/picture_reader.h"

#include <QBuffer>

#include <QFile>
#include <QImageReader>
#include <QPainter>

namespace {

QString g_lastError;
plat::picture_result g_lastResult;

void fail(QString* error, const QString& text) {
    if (error) *error = text;
}

bool sizeAllowed(const QSize& s) { return plat::pictureSizeWithin(s, max_picture_side(), max_picture_pixels()); }

QString tooLarge(const QString& path, const QSize& s) {
    return QStringLiteral("the picture file %1 holds %2 x %3 pixels, more than the limit of %4 pixels a side and %5 "
                          "pixels in all")
        .arg(path, QString::number(s.width()), QString::number(s.height()), QString::number(max_picture_side()),
             QString::number(max_picture_pixels()));
}

enum class QtResult { Decoded, NotReadable, Refused };

bool hasGifSignature(const QString& path) {
    QFile f(path);
    const QByteArray head = f.open(QIODevice::ReadOnly) ? f.read(6) : QByteArray();
    return head == "GIF87a" || head == "GIF89a";
}

void configure(QImageReader* reader, const QString& path, const QByteArray& format) {
    if (format.isEmpty()) {
        reader->setDecideFormatFromContent(true);
    } else {
        reader->setAutoDetectImageFormat(false);
        reader->setFormat(format);
    }
    reader->setFileName(path);
}

// The file's own headers, before any decoder is given it: what they claim
// against the bytes present, and a GIF's extent, which Qt's reader may not
// tell, against the size limits.
bool headersAllowed(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return true;  // the decoders say why
    const plat::picture_headers headers = plat::checkPictureHeaders(f);
    if (headers.extent.isValid() && !sizeAllowed(headers.extent)) {
        fail(error, tooLarge(path, headers.extent));
        return false;
    }
    if (!headers.fault.isEmpty()) {
        fail(error, QStringLiteral("the picture file %1 %2").arg(path, headers.fault));
        return false;
    }
    return true;
}

// Checks the size a picture announces before it is decoded, as the reader
// tells it (a bitmap's or a GIF's the headers check has seen).
bool announcedSizeAllowed(QImageReader& reader, QString* error) {
    // A GIF's size was checked from its own blocks (headersAllowed): Qt's
    // reader would read the file to its end to tell it.
    if (reader.format() == "gif") return true;
    const QSize announced = reader.size();
    if (announced.isValid() && !sizeAllowed(announced)) {
        fail(error, tooLarge(reader.fileName(), announced));
        return false;
    }
    return true;
}

qint64 pixelsOf(const QSize& s) { return qint64(qMax(0, s.width())) * qMax(0, s.height()); }

// Reads frame `frame` with a Qt reader. With a format the reader tries only
// that decoder; without one it decides by content among the readers used
// here (plat::pictureReaderUsed).
// Qt's TIFF and icon readers lose their place when asked several things in
// some orders, so the frames are counted by a reader of their own and the
// reading one jumps to its frame before anything else.
QtResult readWithQt(const QString& path, const QByteArray& format, int frame, const QSize& shown, DecodedPicture* out,
                    QString* error, bool keepFormat) {
    int count;
    {
        QImageReader counter;
        configure(&counter, path, format);
        if (!plat::pictureReaderUsed(counter.format())) return QtResult::NotReadable;
        count = qMax(1, counter.format() == "gif" ? gif_frame_count(path) : counter.imageCount());
    }
    QImageReader reader;
    configure(&reader, path, format);
    const int wanted = qBound(0, frame, count - 1);
    const bool sequential = reader.format() == "gif";  // GIF frames build on each other
    const bool jumped = wanted > 0 && !sequential && reader.jumpToImage(wanted);
    if (!announcedSizeAllowed(reader, error)) return QtResult::Refused;
    QImage img;
    if (reader.format() == "jpeg" && pixelsOf(reader.size()) > full_decode_pixels()) {
        QString why;
        if (!decode_jpeg_scaled(path, shown, &img, &why)) return QtResult::NotReadable;
    } else if (sequential) {
        int frames = 0;
        img = shared_gif_frame(path, wanted, &frames);
    } else if (jumped || wanted == 0) {
        img = reader.read();
    } else {
        for (int i = 0; i <= wanted; ++i) {
            QImage next = reader.read();
            if (next.isNull()) break;
            img = std::move(next);
        }
    }
    if (img.isNull()) return QtResult::NotReadable;
    if (!sizeAllowed(img.size())) {
        fail(error, tooLarge(path, img.size()));
        return QtResult::Refused;
    }
    // In place where the picture is not shared: a large picture is not held
    // twice. Kept as decoded, a 1-bit picture costs 1 bit a pixel until it
    // is resampled.
    out->image = keepFormat ? std::move(img) : std::move(img).convertToFormat(QImage::Format_ARGB32);
    out->frameCount = count;
    return out->image.isNull() ? QtResult::NotReadable : QtResult::Decoded;
}

}  // namespace

QByteArray qt_format_of(PictureKind kind) {
    static const char* const kFormats[] = {"", "gif", "ico", "tiff", "jpeg", "png", "bmp"};
    return QByteArray(kFormats[int(kind)]);
}

PictureKind picture_kind_for_path(const QString& path) {
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return PictureKind::None;
    const QString ext = path.mid(dot);
    // Only ASCII letters are folded, as the extension table is plain ASCII.
    auto is = [&](const char* e) { return ext.compare(QLatin1String(e), Qt::CaseInsensitive) == 0; };
    if (ext.contains(QLatin1Char('/')) || ext.contains(QLatin1Char('\\'))) return PictureKind::None;
    if (is(".GIF")) return PictureKind::Gif;
    if (is(".ICO")) return PictureKind::Icon;
    if (is(".TIF")) return PictureKind::Tiff;
    if (is(".JPG")) return PictureKind::Jpeg;
    if (is(".PNG")) return PictureKind::Png;
    if (is(".BMP")) return PictureKind::Bitmap;
    return PictureKind::None;
}

namespace {

bool decodeFile(const QString& path, PictureKind kind, int frame, DecodedPicture* out, QString* error,
                const QSize& shown, bool keepFormat) {
    *out = DecodedPicture{};
    // Before any decoder sees the file.
    if (!headersAllowed(path, error)) return false;
    QString refusal;
    // Qt's reader of a format (empty: by content): whether it decoded the
    // picture, or nothing when the file is not of that format.
    auto try_qt = [&](const QByteArray& format) -> std::optional<bool> {
        switch (readWithQt(path, format, frame, shown, out, &refusal, keepFormat)) {
        case QtResult::Decoded:
            return true;
        case QtResult::Refused:
            fail(error, refusal);
            return false;
        case QtResult::NotReadable:
            break;
        }
        return std::nullopt;
    };
    // The decoder of the extension first.
    const QByteArray format = qt_format_of(kind);
    // Qt's GIF reader decodes whatever it is given, signature or not; a file
    // without one is left to the decoders that recognise its content.
    const bool skip = kind == PictureKind::Gif && !hasGifSignature(path);
    if (!format.isEmpty() && !skip)
        if (const std::optional<bool> decided = try_qt(format)) return *decided;
    // The content does not match: try every other decoder.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    const QByteArray head = file.peek(16);
    if (is_jpeg2000(head) || is_sun_raster(head)) {
        if (file.size() > qint64(1) << 31) {
            fail(error, QStringLiteral("picture file %1 is too large").arg(path));
            return false;
        }
        QImage img;
        const bool ok =
            is_jpeg2000(head)
                ? decode_jpeg2000(&file, &img, &refusal, max_picture_side(), max_picture_pixels())
                : decode_sun_raster(file.readAll(), &img, &refusal, max_picture_side(), max_picture_pixels());
        if (ok) {
            out->image = img;
            out->frameCount = 1;
            return true;
        }
        fail(error, refusal);
        return false;
    }
    file.close();
    if (const std::optional<bool> decided = try_qt(QByteArray())) return *decided;
    fail(error, refusal.isEmpty() ? QStringLiteral("%1 is not a picture that can be read").arg(path) : refusal);
    return false;
}

}  // namespace

bool decode_picture_file(const QString& path, PictureKind kind, int frame, DecodedPicture* out, QString* error,
                         const QSize& shown) {
    return decodeFile(path, kind, frame, out, error, shown, false);
}

QString picture_last_error() { return g_lastError; }

const plat::picture_result& picture_last_result() { return g_lastResult; }

namespace {

bool targetAllowed(int width, int height) {
    return width <= max_picture_side() && height <= max_picture_side() &&
           qint64(width) * height <= max_picture_pixels();
}

QString targetTooLarge(int width, int height) {
    return QStringLiteral("target size %1 x %2 is too large").arg(QString::number(width), QString::number(height));
}

// The picture as the child hands it over: resampled to the size shown, into
// the picture of the frame before when nothing else holds it.
bool shownFrom(const QImage& decoded, const QSize& shown, QImage* ready, QString* error) {
    if (resample_nearest_into(decoded, shown.width(), shown.height(), ready)) return true;
    fail(error, QStringLiteral("not enough memory for a picture of %1 x %2 pixels")
                    .arg(QString::number(shown.width()), QString::number(shown.height())));
    return false;
}

// A GIF read once from its first frame to its last; false when the content
// is no GIF (nothing was handed over then).
bool gifFramesInOrder(const QString& path, const QSize& shown, const picture_frame_sink& each, int* handed,
                      QString* error) {
    if (!hasGifSignature(path)) return false;
    // Checked first: Qt's GIF reader fills the whole screen when it reads the
    // first frame, and every frame costs the whole screen again.
    if (!headersAllowed(path, error)) {
        *handed = 0;
        return true;
    }
    gif_frames frames;
    if (!frames.open(path)) return false;
    const int count = frames.count();
    QImage ready;
    for (int f = 0; f < count; ++f) {
        const QImage img = frames.next();
        if (img.isNull() && f == 0) return false;
        if (img.isNull() || !sizeAllowed(img.size())) {
            fail(error, img.isNull() ? QStringLiteral("frame %1 of %2 does not decode").arg(QString::number(f), path)
                                     : tooLarge(path, img.size()));
            *handed = 0;
            return true;
        }
        if (!shownFrom(img, shown, &ready, error)) {
            *handed = 0;
            return true;
        }
        *handed = f + 1;
        if (!each(f, count, ready)) return true;
    }
    return true;
}

// The file's kind, or -1 / 0 (with g_lastError) as load_image_file returns
// them for a missing file or an extension without a decoder.
int checkFile(const QString& path, PictureKind* kind) {
    g_lastError.clear();
    g_lastResult = plat::picture_result();
    g_lastResult.status = plat::picture_status::ok;
    if (!plat::is_file(path)) {
        g_lastError = QStringLiteral("%1 does not exist").arg(path);
        return -1;
    }
    *kind = picture_kind_for_path(path);
    if (*kind == PictureKind::None) {
        g_lastError = QStringLiteral("the extension of %1 names no picture decoder").arg(path);
        return 0;
    }
    return 1;
}

// Why a read through the child gave nothing: the reason in the windows'
// language, and what the child or its end told (for the log and the tests).
QString readFailure(const QString& path, const plat::picture_result& r) {
    g_lastResult = r;
    const QString text = plat::picture_failure_text(path, r);
    return r.detail.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, r.detail);
}

void evenOut(QImage* img) {
    picture_light(img, picture_brightness_for_mean(picture_mean_grey(*img)), picture_contrast());
}

// The steps shared by both targets; returns the result and the picture to draw.
int loadAndPrepare(const QString& path, int frame, int width, int height, QImage* ready) {
    PictureKind kind;
    if (const int checked = checkFile(path, &kind); checked <= 0) return checked;
    const bool draw = width > 0 && height > 0;
    const bool allowed = !draw || targetAllowed(width, height);
    // A size that draws nothing still asks for a pixel: the count comes with it.
    plat::picture_request request;
    request.path = path;
    request.frame = frame;
    request.shown = draw && allowed ? QSize(width, height) : QSize(1, 1);
    QImage img;
    const plat::picture_result r = plat::read_picture(request, &img);
    g_lastResult = r;
    if (!r.ok()) {
        g_lastError = readFailure(path, r);
        return 0;
    }
    const int result = kind == PictureKind::Gif ? r.count : 0;
    if (!draw) return result;
    if (!allowed) {
        g_lastError = targetTooLarge(width, height);
        return result;
    }
    evenOut(&img);
    *ready = std::move(img);
    return result;
}

}  // namespace

bool decode_shown_frame(const QString& path, int frame, const QSize& shown, QImage* out, int* count,
                        QString* error) {
    return decode_shown_frame(path, picture_kind_for_path(path), frame, shown, out, count, error);
}

bool decode_shown_frame(const QString& path, PictureKind kind, int frame, const QSize& shown, QImage* out,
                        int* count, QString* error) {
    *out = QImage();
    *count = 0;
    if (shown.isEmpty() || !targetAllowed(shown.width(), shown.height()))
        return fail(error, targetTooLarge(shown.width(), shown.height())), false;
    DecodedPicture decoded;
    if (!decodeFile(path, kind, frame, &decoded, error, shown, true)) return false;
    *count = decoded.frameCount;
    return shownFrom(decoded.image, shown, out, error);
}

int decode_shown_frames(const QString& path, const QSize& shown, const picture_frame_sink& each, QString* error) {
    return decode_shown_frames(path, picture_kind_for_path(path), shown, each, error);
}

int decode_shown_frames(const QString& path, PictureKind kind, const QSize& shown, const picture_frame_sink& each,
                        QString* error) {
    if (shown.isEmpty() || !targetAllowed(shown.width(), shown.height()))
        return fail(error, targetTooLarge(shown.width(), shown.height())), 0;
    int handed = 0;
    if (kind == PictureKind::Gif && gifFramesInOrder(path, shown, each, &handed, error)) return handed;
    // Other kinds, and a ".GIF" name over other content: frame by frame.
    int count = 1;
    QImage ready;
    for (int f = 0; f < count; ++f) {
        DecodedPicture decoded;
        if (!decodeFile(path, kind, f, &decoded, error, shown, true)) return 0;
        if (f == 0 && kind == PictureKind::Gif) count = qMax(1, decoded.frameCount);
        if (!shownFrom(decoded.image, shown, &ready, error)) return 0;
        if (!each(f, count, ready)) return f + 1;
    }
    return count;
}

bool decode_document_picture(const QByteArray& bytes, QImage* out, QString* error) {
    *out = QImage();
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    const plat::picture_headers headers = plat::checkPictureHeaders(buf);
    const auto within = [](const QSize& s) {
        return plat::pictureSizeWithin(s, max_document_picture_side(), max_document_picture_pixels());
    };
    if (!headers.fault.isEmpty()) return fail(error, QStringLiteral("the picture %1").arg(headers.fault)), false;
    if (!within(headers.extent)) return fail(error, QStringLiteral("the picture is too large")), false;
    buf.seek(0);
    QImageReader reader(&buf);
    reader.setAutoTransform(false);
    if (!plat::pictureReaderUsed(reader.format()))
        return fail(error, QStringLiteral("not a picture that can be read")), false;
    if (!within(reader.size())) return fail(error, QStringLiteral("the picture is too large")), false;
    QImage img = reader.read();
    if (img.isNull()) return fail(error, QStringLiteral("the picture does not decode")), false;
    if (!within(img.size())) return fail(error, QStringLiteral("the picture is too large")), false;
    *out = std::move(img).convertToFormat(QImage::Format_ARGB32);
    return !out->isNull();
}

int load_image_file(const QString& path, int frame, QPainter* target, int width, int height) {
    QImage ready;
    const int result = loadAndPrepare(path, frame, width, height, &ready);
    if (target && !ready.isNull()) target->drawImage(QPoint(0, 0), ready);
    return result;
}

int for_each_picture_frame(const QString& path, int width, int height, const picture_frame_sink& each,
                           const std::function<bool()>& goes_on) {
    PictureKind kind;
    if (const int checked = checkFile(path, &kind); checked <= 0) return checked;
    if (width < 1 || height < 1) {
        g_lastError =
            QStringLiteral("target size %1 x %2 is too small").arg(QString::number(width), QString::number(height));
        return 0;
    }
    if (!targetAllowed(width, height)) {
        g_lastError = targetTooLarge(width, height);
        return 0;
    }
    plat::picture_request request;
    request.path = path;
    request.all_frames = true;
    request.shown = QSize(width, height);
    plat::picture_read read(request);
    QImage img;
    int index = -1, handed = 0;
    while (read.next(&img, &index, goes_on)) {
        evenOut(&img);
        handed = index + 1;
        if (!each(index, read.count(), img)) {
            read.stop();
            return handed;
        }
    }
    g_lastResult = read.result();
    if (!read.result().ok()) {
        g_lastError = readFailure(path, read.result());
        return 0;
    }
    return handed;
}

int load_image_file(const QString& path, int frame, QImage* target, int width, int height) {
    QImage ready;
    const int result = loadAndPrepare(path, frame, width, height, &ready);
    if (target && !target->isNull() && !ready.isNull()) {
        QPainter p(target);
        p.drawImage(QPoint(0, 0), ready);
    }
    return result;
}
