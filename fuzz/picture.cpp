// Picture files: the first byte picks the extension (and so the decoder
// tried first); the rest is the file. Our own Sun raster and JPEG-2000
// readers also get the bytes directly. Each file is decoded as the picture
// reader child decodes it, in this process: as one frame, frame by frame,
// and as a document's picture.
#include "fuzz_support.h"

#include <QBuffer>

#include "model/picture/jpeg2000.h"
#include "model/picture/picture.h"
#include "model/picture/sun_raster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    if (size == 0) return 0;
    static const char* const extensions[] = {".gif", ".ico", ".tif", ".jpg", ".png", ".bmp", ".ras", ".jp2"};
    const int pick = data[0] % 8;
    const QByteArray bytes = fuzz::bytesOf(data + 1, size - 1);
    QImage out;
    QString error;
    if (pick == 6) decode_sun_raster(bytes, &out, &error, 4096, 4096 * 4096);
    if (pick == 7) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        decode_jpeg2000(&buffer, &out, &error, 4096, 4096 * 4096);
    }
    const QString path = fuzz::writeScratch(QStringLiteral("input") + QLatin1String(extensions[pick]), bytes);
    int count = 0;
    decode_shown_frame(path, data[0] / 8, QSize(32, 16), &out, &count, &error);
    decode_shown_frames(path, QSize(32, 16), [](int, int, const QImage&) { return true; }, &error);
    decode_document_picture(bytes, &out, &error);
    return 0;
}
