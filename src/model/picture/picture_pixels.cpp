// The pixel steps of picture loading: the nearest-pixel resample and the
// brightness and contrast step.
#include <QList>
#include <cmath>

#include "model/picture/picture.h"

QImage resample_nearest(const QImage& src, int width, int height) {
    QImage dst;
    return resample_nearest_into(src, width, height, &dst) ? dst : QImage();
}

bool resample_nearest_into(const QImage& src, int width, int height, QImage* into) {
    if (src.isNull() || width <= 0 || height <= 0) return false;
    // The frame before, when nothing else holds it, takes the next.
    if (into->size() != QSize(width, height) || into->format() != QImage::Format_ARGB32 || !into->isDetached())
        *into = QImage(width, height, QImage::Format_ARGB32);
    QImage& dst = *into;
    if (dst.isNull()) return false;
    const qint64 sw = src.width(), sh = src.height();
    const bool argb = src.format() == QImage::Format_ARGB32;
    QList<int> columns(width);
    for (int x = 0; x < width; ++x) columns[x] = int(((2 * qint64(x) + 1) * sw) / (2 * qint64(width)));
    // Another format is converted a source row at a time, as converting the
    // whole picture would convert that row: pixel for pixel the same.
    QImage row;
    int rowAt = -1;
    for (int y = 0; y < height; ++y) {
        const int sy = int(((2 * qint64(y) + 1) * sh) / (2 * qint64(height)));
        if (!argb && sy != rowAt) {
            row = src.copy(0, sy, int(sw), 1).convertToFormat(QImage::Format_ARGB32);
            if (row.isNull()) return false;
            rowAt = sy;
        }
        const QRgb* in = reinterpret_cast<const QRgb*>(argb ? src.constScanLine(sy) : row.constScanLine(0));
        QRgb* o = reinterpret_cast<QRgb*>(dst.scanLine(y));
        for (int x = 0; x < width; ++x) o[x] = in[columns[x]];
    }
    return true;
}

double picture_mean_grey(const QImage& image) {
    if (image.isNull()) return 0;
    const QImage s = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    quint64 sum = 0;
    for (int y = 0; y < s.height(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(s.constScanLine(y));
        for (int x = 0; x < s.width(); ++x)
            sum += (quint32(qRed(p[x])) * 77 + quint32(qGreen(p[x])) * 150 + quint32(qBlue(p[x])) * 29 + 128) >> 8;
    }
    return double(sum) / (double(s.width()) * double(s.height()));
}

int picture_light_value(int v, int brightness, int contrast) {
    // (v - 128) * (100 + contrast) / 100 + 128 + brightness + 0.5 in whole
    // numbers over 200, so that the cut toward zero is exact.
    const qint64 num = qint64(v - 128) * (100 + contrast) * 2 + (qint64(128) + brightness) * 200 + 100;
    const qint64 r = num / 200;  // C++ division cuts toward zero
    return int(r < 0 ? 0 : r > 255 ? 255 : r);
}

void picture_light(QImage* image, int brightness, int contrast) {
    if (!image || image->isNull()) return;
    if (image->format() != QImage::Format_ARGB32) *image = image->convertToFormat(QImage::Format_ARGB32);
    uchar table[256];
    for (int v = 0; v < 256; ++v) table[v] = uchar(picture_light_value(v, brightness, contrast));
    for (int y = 0; y < image->height(); ++y) {
        QRgb* p = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (int x = 0; x < image->width(); ++x)
            p[x] = qRgba(table[qRed(p[x])], table[qGreen(p[x])], table[qBlue(p[x])], qAlpha(p[x]));
    }
}

int picture_brightness_for_mean(double mean) { return int(std::trunc((128.0 - mean) * 0.25)); }
