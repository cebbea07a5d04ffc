#include "model/picture/jpeg_scaled.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "model/picture/decoded_picture.h"
#include "platform/file_names.h"

namespace {

// libjpeg ends a failed call through error_exit, which must not return: it
// jumps back to the setjmp of the step that made the call. The steps below
// hold nothing with a destructor, so nothing is skipped by the jump.
struct failure {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char text[JMSG_LENGTH_MAX] = {};
};

void on_error(j_common_ptr info) {
    auto* f = reinterpret_cast<failure*>(info->err);
    info->err->format_message(info, f->text);
    std::longjmp(f->back, 1);
}

// Warnings (data ending early, damaged segments) go unsaid: the picture
// decodes as far as it goes, as with Qt's reader.
void on_message(j_common_ptr, int) {}

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE kArgb32 = JCS_EXT_BGRA;
#else
constexpr J_COLOR_SPACE kArgb32 = JCS_EXT_ARGB;
#endif

struct decoder {
    jpeg_decompress_struct info;
    failure err;
    std::FILE* file = nullptr;
};

// Reads the headers and picks the scale; false on a fault (err.text).
bool start(decoder& d, const QSize& shown) {
    if (setjmp(d.err.back)) return false;
    jpeg_read_header(&d.info, TRUE);
    // Straight into ARGB32's layout (alpha 255) where the picture has three
    // channels or one; CMYK is converted below as Qt converts it.
    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    d.info.out_color_space = cmyk ? JCS_CMYK : kArgb32;
    d.info.scale_denom = 8;
    for (unsigned n = 1; n <= 8; ++n) {
        d.info.scale_num = n;
        jpeg_calc_output_dimensions(&d.info);
        if (shown.isEmpty() ||
            (int(d.info.output_width) >= shown.width() && int(d.info.output_height) >= shown.height()))
            break;
    }
    return true;
}

// Decodes every row into `image` (made for the output size); false on a fault.
bool rows(decoder& d, QImage& image) {
    if (setjmp(d.err.back)) return false;
    jpeg_start_decompress(&d.info);
    const bool cmyk = d.info.out_color_space == JCS_CMYK;
    const int w = int(d.info.output_width);
    uchar* cmykRow = cmyk ? static_cast<uchar*>(
                                (*d.info.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&d.info), JPOOL_IMAGE, w * 4))
                          : nullptr;
    while (d.info.output_scanline < d.info.output_height) {
        const int y = int(d.info.output_scanline);
        JSAMPROW row = cmyk ? cmykRow : image.scanLine(y);
        jpeg_read_scanlines(&d.info, &row, 1);
        if (!cmyk) continue;
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uchar* in = cmykRow + 4 * x;
            const int k = in[3];
            out[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
        }
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

}  // namespace

bool decode_jpeg_scaled(const QString& path, const QSize& shown, QImage* out, QString* error) {
    *out = QImage();
    decoder d;
    d.info.err = jpeg_std_error(&d.err.manager);
    d.err.manager.error_exit = on_error;
    d.err.manager.emit_message = on_message;
    jpeg_create_decompress(&d.info);
    d.file = std::fopen(plat::file_name_bytes(path).constData(), "rb");
    if (!d.file) {
        jpeg_destroy_decompress(&d.info);
        return picture_decoding::fail(error, QStringLiteral("cannot read %1").arg(path));
    }
    jpeg_stdio_src(&d.info, d.file);
    bool ok = start(d, shown);
    if (ok) {
        QImage image = picture_decoding::new_argb_picture(d.info.output_width, d.info.output_height, error);
        ok = !image.isNull() && rows(d, image);
        if (ok) *out = std::move(image);
    }
    if (!ok && d.err.text[0] && error) *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(d.err.text));
    jpeg_destroy_decompress(&d.info);
    std::fclose(d.file);
    return ok;
}
