// deps: model_picture
// Picture loading as the region preview and the page writer use it: a photo
// decoded, scaled to a region and evened out, and the two pixel steps alone.
#include "model/picture/picture.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QImage photo(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        QRgb* p = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) p[x] = qRgb((x * 7) & 255, (y * 3) & 255, (x + y) & 255);
    }
    return img;
}

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString photoFile(const char* name, const char* format, int w, int h) {
    const QString path = folder().filePath(QString::fromLatin1(name));
    if (!QFile::exists(path)) QImageWriter(path, format).write(photo(w, h));
    return path;
}

void BM_LoadJpegIntoRegion(benchmark::State& state) {
    const QString file = photoFile("photo.jpg", "jpeg", 1920, 1080);
    QImage target(256, 128, QImage::Format_RGB888);
    for (auto _ : state) benchmark::DoNotOptimize(load_image_file(file, 0, &target, 256, 128));
}
BENCHMARK(BM_LoadJpegIntoRegion)->Unit(benchmark::kMillisecond);

void BM_LoadPngIntoRegion(benchmark::State& state) {
    const QString file = photoFile("photo.png", "png", 1920, 1080);
    QImage target(256, 128, QImage::Format_RGB888);
    for (auto _ : state) benchmark::DoNotOptimize(load_image_file(file, 0, &target, 256, 128));
}
BENCHMARK(BM_LoadPngIntoRegion)->Unit(benchmark::kMillisecond);

void BM_ResampleAndLight(benchmark::State& state) {
    const QImage src = photo(1920, 1080).convertToFormat(QImage::Format_ARGB32);
    const int w = int(state.range(0)), h = int(state.range(1));
    for (auto _ : state) {
        QImage img = resample_nearest(src, w, h);
        picture_light(&img, picture_brightness_for_mean(picture_mean_grey(img)), picture_contrast());
        benchmark::DoNotOptimize(img.constBits());
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_ResampleAndLight)->Args({256, 128})->Args({1024, 512})->Unit(benchmark::kMicrosecond);

}  // namespace
