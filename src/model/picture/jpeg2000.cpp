/*
 * Decodes a JPEG-2000 picture, either a JP2 file or a bare codestream, from a seekable QIODevice
 * into an ARGB QImage. decode_jpeg2000 picks the codec from the opening bytes and hands OpenJPEG
 * the device through readBytes, skipBytes and seekTo. It reads the header and refuses a picture
 * over the caller's limits before decoding anything, then frees codec and stream and checks every
 * component. Pixels are built with sample: one component gives grey, two grey and alpha, three
 * colour, four or more colour and alpha, with sYCC turned into RGB. On failure *out is left as it
 * was and the reason goes to `error`.
 */
#include "jpeg2000.h"

#include "decoded_picture.h"

#include <openjpeg.h>

#include <QIODevice>

#include <algorithm>
#include <memory>

namespace {

// The signature holds zero bytes, so it is always used with an explicit length (12 and 4): built
// as a C string it would stop at its first zero byte.
const char kJp2Signature[] = "\x00\x00\x00\x0cjP  \r\n\x87\n";
const char kCodestreamStart[] = "\xff\x4f\xff\x51";

// OpenJPEG reads the file itself, a part at a time: it keeps its own copy
// of the coded data, and a second whole copy here would pass the reader's
// memory for a lossless picture at the limits.
OPJ_SIZE_T readBytes(void* buffer, OPJ_SIZE_T n, void* user) {
    // OpenJPEG reads (OPJ_SIZE_T)-1 as end of data or failure, so a read of 0 bytes at the end is
    // answered the same way.
    const qint64 k = static_cast<QIODevice*>(user)->read(static_cast<char*>(buffer), qint64(n));
    return k > 0 ? OPJ_SIZE_T(k) : OPJ_SIZE_T(-1);
}

// Skips forward or back, never past the end: 100 from position 950 of a 1000-byte device moves to
// 1000 and answers 50; a skip before 0 answers -1.
OPJ_OFF_T skipBytes(OPJ_OFF_T n, void* user) {
    auto* d = static_cast<QIODevice*>(user);
    const qint64 from = d->pos();
    if (from + n < 0) return -1;
    const qint64 to = std::min<qint64>(from + n, d->size());
    return d->seek(to) ? OPJ_OFF_T(to - from) : -1;
}

// Only positions from 0 to the device's size are accepted.
OPJ_BOOL seekTo(OPJ_OFF_T n, void* user) {
    auto* d = static_cast<QIODevice*>(user);
    return n >= 0 && n <= d->size() && d->seek(n) ? OPJ_TRUE : OPJ_FALSE;
}

// OpenJPEG's own messages are dropped; failures are told by decode_jpeg2000's texts.
void quiet(const char*, void*) {}

// The deleters let unique_ptr free each OpenJPEG object on every early return.
struct CodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

using picture_decoding::fail;

// A component sample at picture position (x, y), scaled to 0..255.
int sample(const opj_image_comp_t& c, quint32 x, quint32 y, quint32 x0, quint32 y0) {
    // A step of 0 is taken as 1. With dx 2 and picture x0 0, pixel x 5 is sample 2 of the
    // component, less its own x0; positions past the grid repeat its last row or column.
    const quint32 dx = c.dx ? c.dx : 1, dy = c.dy ? c.dy : 1;
    quint32 cx = (x + x0) / dx, cy = (y + y0) / dy;
    const quint32 cx0 = c.x0, cy0 = c.y0;
    cx = cx > cx0 ? cx - cx0 : 0;
    cy = cy > cy0 ? cy - cy0 : 0;
    if (cx >= c.w) cx = c.w - 1;
    if (cy >= c.h) cy = c.h - 1;
    qint64 v = c.data[qint64(cy) * c.w + cx];
    // Signed samples move up by half their range to start at 0. Above 8 bits the top 8 stay
    // (12-bit 4095 >> 4 is 255); below 8 the range is stretched (1-bit 1 becomes 255).
    if (c.sgnd) v += qint64(1) << (c.prec - 1);
    const int prec = int(c.prec);
    if (prec > 8)
        v >>= (prec - 8);
    else if (prec < 8 && prec > 0)
        v = v * 255 / ((qint64(1) << prec) - 1);
    return int(int(v < 0 ? 0 : v > 255 ? 255 : v));
}

// Rounds to the nearest whole value within 0..255.
int clampByte(double v) { return int(qBound(0.0, v + 0.5, 255.0)); }

}  // namespace

bool is_jpeg2000(const QByteArray& head) {
    return head.startsWith(QByteArray(kJp2Signature, 12)) || head.startsWith(QByteArray(kCodestreamStart, 4));
}

bool decode_jpeg2000(QIODevice* data, QImage* out, QString* error, int maxSide, qint64 maxPixels) {
    OPJ_CODEC_FORMAT format;
    // OpenJPEG seeks, so a sequential device cannot be read; the rewind also makes peek see the
    // first bytes.
    if (!data->isOpen() || data->isSequential() || !data->seek(0)) {
        fail(error, QStringLiteral("JPEG-2000 picture cannot be read"));
        return false;
    }
    const QByteArray head = data->peek(12);
    if (head.startsWith(QByteArray(kJp2Signature, 12)))
        format = OPJ_CODEC_JP2;
    else if (head.startsWith(QByteArray(kCodestreamStart, 4)))
        format = OPJ_CODEC_J2K;
    else {
        fail(error, QStringLiteral("not a JPEG-2000 picture"));
        return false;
    }
    // An input stream (OPJ_TRUE) read in chunks of 64 KiB.
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(64 * 1024, OPJ_TRUE));
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(format));
    if (!stream || !codec) {
        fail(error, QStringLiteral("JPEG-2000 decoder could not start"));
        return false;
    }
    opj_stream_set_user_data(stream.get(), data, nullptr);
    opj_stream_set_user_data_length(stream.get(), OPJ_UINT64(data->size()));
    opj_stream_set_read_function(stream.get(), readBytes);
    opj_stream_set_skip_function(stream.get(), skipBytes);
    opj_stream_set_seek_function(stream.get(), seekTo);
    opj_set_info_handler(codec.get(), quiet, nullptr);
    opj_set_warning_handler(codec.get(), quiet, nullptr);
    opj_set_error_handler(codec.get(), quiet, nullptr);

    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    if (!opj_setup_decoder(codec.get(), &params)) {
        fail(error, QStringLiteral("JPEG-2000 decoder could not start"));
        return false;
    }
    opj_image_t* raw = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &raw)) {
        // A failed header read may still have allocated the image.
        if (raw) opj_image_destroy(raw);
        fail(error, QStringLiteral("JPEG-2000 header is damaged"));
        return false;
    }
    std::unique_ptr<opj_image_t, ImageDeleter> image(raw);
    if (image->x1 <= image->x0 || image->y1 <= image->y0) {
        fail(error, QStringLiteral("JPEG-2000 picture is empty"));
        return false;
    }
    const quint32 width = image->x1 - image->x0, height = image->y1 - image->y0;
    // The limits are checked before decoding, so an oversized picture is never decoded; the area
    // is multiplied in 64 bits.
    if (width > quint32(maxSide) || height > quint32(maxSide) || qint64(width) * height > maxPixels) {
        fail(error, QStringLiteral("JPEG-2000 picture of %1 x %2 pixels is too large")
                        .arg(QString::number(width), QString::number(height)));
        return false;
    }
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get())) {
        fail(error, QStringLiteral("JPEG-2000 data is damaged"));
        return false;
    }
    // Its copy of the coded data goes before the picture is made.
    codec.reset();
    stream.reset();
    const quint32 n = image->numcomps;
    if (n == 0) {
        fail(error, QStringLiteral("JPEG-2000 picture has no components"));
        return false;
    }
    for (quint32 i = 0; i < n; ++i) {
        const opj_image_comp_t& c = image->comps[i];
        // Precision from 1 to 31 keeps the shifts in sample within range.
        if (!c.data || c.w == 0 || c.h == 0 || c.prec == 0 || c.prec > 31) {
            fail(error, QStringLiteral("JPEG-2000 data is damaged"));
            return false;
        }
    }
    QImage img = picture_decoding::new_argb_picture(width, height, error);
    if (img.isNull()) return false;
    // Components past the fourth are not used; alpha is component 1 with two components and
    // component 3 with four or more.
    const bool colour = n >= 3;
    const bool ycc = colour && image->color_space == OPJ_CLRSPC_SYCC;
    const bool alpha = n == 2 || n >= 4;
    const quint32 alphaIndex = n == 2 ? 1 : 3;
    for (quint32 y = 0; y < height; ++y) {
        QRgb* dst = reinterpret_cast<QRgb*>(img.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x) {
            int r, g, b;
            if (colour) {
                r = sample(image->comps[0], x, y, image->x0, image->y0);
                g = sample(image->comps[1], x, y, image->x0, image->y0);
                b = sample(image->comps[2], x, y, image->x0, image->y0);
                if (ycc) {
                    // The chroma values are centred on 128 before they are mixed into red, green
                    // and blue.
                    const double Y = r, cb = g - 128.0, cr = b - 128.0;
                    r = clampByte(Y + 1.402 * cr);
                    g = clampByte(Y - 0.344136 * cb - 0.714136 * cr);
                    b = clampByte(Y + 1.772 * cb);
                }
            } else {
                r = g = b = sample(image->comps[0], x, y, image->x0, image->y0);
            }
            const int a = alpha ? sample(image->comps[alphaIndex], x, y, image->x0, image->y0) : 255;
            dst[x] = qRgba(r, g, b, a);
        }
    }
    *out = img;
    return true;
}
