// deps: model_picture
// Picture loading as the region preview and the page writer use it: a photo
// decoded, scaled to a region and evened out, and the two pixel steps alone;
// and each hostile picture (a few hundred bytes announcing gigabytes, GIFs
// of many large frames, honest streams of 14000 x 14000 pixels, decodes that
// run away) as a region shows it, in a program of its own, with the peak
// memory of that program and of the picture reader child that decodes it;
// and a genuine GIF of 800 frames walked whole, with the reader's CPU time.
#include "genuine_pictures.h"
#include "hostile_pictures.h"
#include "model/picture/picture.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <QProcess>
#include <string>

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

// What the picture reader child costs an ordinary picture: the page writer's
// read of a picture (every frame) through the child, and the same decoding
// in the program itself as it was done before the child.
void BM_PageFramesThroughTheChild(benchmark::State& state, const char* which) {
    const QString file = QLatin1String(which) == QLatin1String("gif")
                             ? QStringLiteral(LED_SOURCE_DIR "/tests/fixtures/picture/three_frames.gif")
                             : photoFile("photo.png", "png", 1920, 1080);
    int frames = 0;
    for (auto _ : state)
        frames = for_each_picture_frame(file, 256, 128, [](int, int, const QImage& ready) {
            benchmark::DoNotOptimize(ready.constBits());
            return true;
        });
    state.counters["frames"] = frames;
}
void BM_PageFramesInTheProgram(benchmark::State& state, const char* which) {
    const QString file = QLatin1String(which) == QLatin1String("gif")
                             ? QStringLiteral(LED_SOURCE_DIR "/tests/fixtures/picture/three_frames.gif")
                             : photoFile("photo.png", "png", 1920, 1080);
    for (auto _ : state) {
        for (int f = 0, count = 1; f < count; ++f) {
            DecodedPicture d;
            if (!decode_picture_file(file, picture_kind_for_path(file), f, &d, nullptr, QSize(256, 128))) break;
            count = d.frameCount;
            QImage img = resample_nearest(d.image, 256, 128);
            picture_light(&img, picture_brightness_for_mean(picture_mean_grey(img)), picture_contrast());
            benchmark::DoNotOptimize(img.constBits());
        }
    }
}
BENCHMARK_CAPTURE(BM_PageFramesThroughTheChild, png_1920x1080, "png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageFramesInTheProgram, png_1920x1080, "png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageFramesThroughTheChild, gif_3_frames, "gif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageFramesInTheProgram, gif_3_frames, "gif")->Unit(benchmark::kMillisecond);

// ---- hostile pictures -------------------------------------------------------

struct probe_run {
    double seconds = -1;
    long start_kb = -1, peak_kb = -1;  // VmHWM when it started and when it had loaded
    int result = -2;
    long child_kb = -1;     // the reader child's ru_maxrss
    double child_user = -1, child_kernel = -1;  // and its CPU seconds, in user mode and in the kernel
};

// Loads the picture as a region of 256 x 128 shows it (frame "all": every
// frame walked), in a process of its own (picture_probe), so that no other
// run's memory counts.
probe_run load_in_probe(const QString& file, const QString& frame) {
    probe_run run;
    QProcess probe;
    probe.start(QStringLiteral(LED_PICTURE_PROBE), {file, frame});
    if (!probe.waitForFinished(120000) || probe.exitCode() != 0) return run;
    const QStringList fields = QString::fromLatin1(probe.readAllStandardOutput()).split(' ');
    if (fields.size() != 7) return run;
    run.seconds = fields[0].toDouble();
    run.start_kb = fields[1].toLong();
    run.peak_kb = fields[2].toLong();
    run.result = fields[3].toInt();
    run.child_kb = fields[4].toLong();
    run.child_user = fields[5].toDouble();
    run.child_kernel = fields[6].trimmed().toDouble();
    return run;
}

// Time (manual, the probe's own) and memory of one hostile file; result is
// what load_image_file gave (0 for a refused or a still picture). A file
// that is not among the fixtures is made by `make` first.
void BM_HostilePicture(benchmark::State& state, const char* name, int frame, QByteArray (*make)()) {
    QString file = QStringLiteral(LED_SOURCE_DIR "/tests/fixtures/bad-inputs/") + QString::fromLatin1(name);
    if (make) {
        file = folder().filePath(QString::fromLatin1(name));
        QFile out(file);
        if (!out.exists() && (!out.open(QIODevice::WriteOnly) || out.write(make()) < 0)) {
            state.SkipWithError("cannot write the picture");
            return;
        }
    }
    long peak = 0, growth = 0, child = 0;
    double child_cpu = 0;
    int result = -2;
    for (auto _ : state) {
        const probe_run run = load_in_probe(file, QString::number(frame));
        if (run.seconds < 0) {
            state.SkipWithError("the probe did not report");
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peak_kb);
        growth = std::max(growth, run.peak_kb - run.start_kb);
        result = run.result;
        child = std::max(child, run.child_kb);
        child_cpu = std::max(child_cpu, run.child_user + run.child_kernel);
    }
    state.counters["peak_MB"] = double(peak) / 1024;
    state.counters["growth_MB"] = double(growth) / 1024;
    state.counters["result"] = result;
    state.counters["child_peak_MB"] = double(child) / 1024;
    state.counters["child_cpu_s"] = child_cpu;
}

QByteArray iconOfPngBomb() {
    QFile f(QStringLiteral(LED_SOURCE_DIR "/tests/fixtures/bad-inputs/png-zlib-14000-square-in-24kb.png"));
    return f.open(QIODevice::ReadOnly) ? hostile::iconAround(f.readAll()) : QByteArray();
}
QByteArray gifFramesRunaway() { return hostile::gifLzwBomb(4000, 31); }
QByteArray gifBomb() { return hostile::gifLzwBomb(); }

// The hostile inputs, a GIF at its last frame.
const struct {
    const char* label;
    const char* file;
    int frame;
    QByteArray (*make)();  // null: a fixture
} kHostile[] = {
    {"jpeg_291_bytes", "jpeg-announces-14142-square-in-291-bytes.jpg", 0, nullptr},
    {"jpeg_progressive", "jpeg-progressive-announces-14142-square.jpg", 0, nullptr},
    {"jpeg_progressive_3000_scans", "jpeg-progressive-3000-scans-in-42kb.jpg", 0, nullptr},
    {"bmp_822_bytes", "bmp-announces-14142-square-in-822-bytes.bmp", 0, nullptr},
    {"gif_comment_padding", "gif-comment-padding-announces-14142-square.gif", 0, nullptr},
    {"gif_3000_frames_last", "gif-3000-frames-of-4000-square-in-69kb.gif", 2999, nullptr},
    {"gif_no_size", "gif-announces-no-size.gif", 0, nullptr},
    {"png_text_2gb", "png-text-chunk-claims-2gb.png", 0, nullptr},
    {"bmp_rle8_14000", "bmp-rle8-announces-14000-square-in-1080-bytes.bmp", 0, nullptr},
    {"jpeg_multiscan_cmyk_14142", "jpeg-sequential-multiscan-14142-square-in-137-bytes.jpg", 0, nullptr},
    {"jpeg2000_named_png_14000", "jpeg2000-named-png-14000-square-in-104-bytes.png", 0, nullptr},
    {"png_zlib_14000", "png-zlib-14000-square-in-24kb.png", 0, nullptr},
    {"tiff_deflate_14000", "tiff-deflate-14000-square-in-260-bytes.tif", 0, nullptr},
    {"jpeg_multiscan_ycbcr_14142", "jpeg-ycbcr-multiscan.jpg", 0, hostile::jpegYcbcrMultiscan},
    {"jpeg_95_refinement_scans", "jpeg-refinement-runaway.jpg", 0, hostile::jpegRefinementRunaway},
    {"tiff_lzw_rgb_14000", "tiff-lzw-14000.tif", 0, hostile::tiffLzwBomb},
    {"tiff_packbits_14000", "tiff-packbits-14000.tif", 0, hostile::tiffPackBitsBomb},
    {"tiff_strip_claims_196mb", "tiff-strip-claims.tif", 0, hostile::tiffStripClaimsHugeSize},
    {"gif_lzw_14000", "gif-lzw-14000.gif", 0, gifBomb},
    {"gif_31_frames_4000_last", "gif-31-frames-4000.gif", 30, gifFramesRunaway},
    {"ico_png_bomb", "png-bomb-inside.ico", 0, iconOfPngBomb},
    {"jpeg2000_65535_tiles", "jpeg2000-tiles.png", 0, hostile::jpeg2000Tiles},
    {"sun_raster_rle_14000", "sun-raster-rle-14000.bmp", 0, hostile::sunRasterRle},
    {"pbm_10000x20000", "genuine-pbm-10000x20000.png", 0, hostile::hugePbm},
};

[[maybe_unused]] const bool kHostileRegistered = [] {
    for (const auto& h : kHostile)
        benchmark::RegisterBenchmark((std::string("BM_HostilePicture/") + h.label).c_str(), BM_HostilePicture, h.file,
                                     h.frame, h.make)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

// A genuine animation walked whole as the page writer walks it: the reader's
// CPU time in user mode and in the kernel (its frame buffers reused, the
// kernel's share stays small).
void BM_GifFramesWalkedThroughTheChild(benchmark::State& state) {
    const int frames = int(state.range(0));
    const QString file = folder().filePath(QStringLiteral("animation-%1.gif").arg(frames));
    QFile out(file);
    if (!out.exists() && (!out.open(QIODevice::WriteOnly) || out.write(genuine::gif(256, 128, frames)) < 0)) {
        state.SkipWithError("cannot write the picture");
        return;
    }
    probe_run worst;
    for (auto _ : state) {
        const probe_run run = load_in_probe(file, QStringLiteral("all"));
        if (run.seconds < 0 || run.result != frames) {
            state.SkipWithError("the frames were not walked");
            return;
        }
        state.SetIterationTime(run.seconds);
        if (run.child_user + run.child_kernel > worst.child_user + worst.child_kernel) worst = run;
    }
    state.counters["child_user_s"] = worst.child_user;
    state.counters["child_kernel_s"] = worst.child_kernel;
    state.counters["child_peak_MB"] = double(worst.child_kb) / 1024;
}
BENCHMARK(BM_GifFramesWalkedThroughTheChild)->Arg(800)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
