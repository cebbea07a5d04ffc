// The CPU time the picture reader spends on genuine pictures of each format,
// by megapixel (a GIF's by frame and megapixel, a progressive JPEG's by scan
// too, 16-bit samples, coded bytes), measured as the reader reads them (its
// steps, one thread in Qt's pool) while busy loops load every core four
// times over: the figures plat::picture_cpu_ms_per_megapixel holds. Prints
// for each picture the CPU milliseconds of the slowest of three reads, that
// by megapixel, the coded megabytes, and the CPU time the reader gives such
// a picture (all its frames handed over, or the frames composed to reach the
// one asked for).
//   picture_cost [megapixels=24] [load factor=4] [only the pictures whose name has this]
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThreadPool>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "genuine_deflated.h"
#include "genuine_jpeg2000.h"
#include "genuine_pictures.h"
#include "model/picture/picture.h"
#include "model/picture/picture_work.h"

namespace {

double cpu_ms() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return (double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

// Busy processes, `per_core` for each core, ended with the probe.
std::vector<pid_t> load(int per_core) {
    std::vector<pid_t> pids;
    const int n = int(std::thread::hardware_concurrency()) * per_core;
    for (int i = 0; i < n; ++i) {
        const pid_t pid = fork();
        if (pid == 0)
            for (;;) std::atomic_signal_fence(std::memory_order_seq_cst);
        pids.push_back(pid);
    }
    return pids;
}

struct sample {
    const char* name;
    std::function<QByteArray()> bytes;  // made when measured
    const char* extension;
    QSize shown = QSize(256, 128);
    bool all_frames = false;
    int frame = 0;
};

// A PBM family picture written as text (P1 black and white, P3 colour).
QByteArray netpbmText(const QImage& photo, bool colour) {
    QByteArray out = (colour ? "P3\n" : "P1\n") + QByteArray::number(photo.width()) + ' ' +
                     QByteArray::number(photo.height()) + (colour ? "\n255\n" : "\n");
    for (int y = 0; y < photo.height(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(photo.constScanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            if (!colour) {
                out += qGray(p[x]) < 128 ? "1 " : "0 ";
                continue;
            }
            for (int v : {qRed(p[x]), qGreen(p[x]), qBlue(p[x])}) out += QByteArray::number(v) + ' ';
        }
        out += '\n';
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QImageReader::setAllocationLimit(0);  // as in the reader, whose bounds are its own
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const double mp = argc > 1 ? std::atof(argv[1]) : 24;
    const int per_core = argc > 2 ? std::atoi(argv[2]) : 4;
    const int side = int(std::sqrt(mp * 1e6));
    const QImage photo = genuine::photo(side * 3 / 2, side * 2 / 3);
    const QImage grey = photo.convertToFormat(QImage::Format_Grayscale8);
    const char* only = argc > 3 ? argv[3] : "";
    const auto j2k = [&photo](genuine::jpeg2000_settings how, QImage::Format format = QImage::Format_RGB32) {
        return [&photo, how, format] {
            return genuine::jpeg2000(genuine::photo(photo.width(), photo.height(), format, 12), how);
        };
    };
    const auto w = [](const QImage& img, const char* format) {
        return [img, format] { return genuine::written(img, format); };
    };
    const QImage smaller = photo.scaled(photo.size() * 0.9);  // below the scaled decode
    const int pw = photo.width(), ph = photo.height();
    const auto rows = [pw, ph](int samples, bool deep, bool big_endian) -> genuine::row_maker {
        return [=](int y, uchar* row) { genuine::photo_row(y, pw, ph, samples, deep, big_endian, 12, row); };
    };
    const auto png = [&](int bits, int colour) {
        return [=] { return genuine::png(pw, ph, bits, colour, rows(colour == 2 ? 3 : 1, bits == 16, true), 3); };
    };
    const auto tiff = [&](int samples, int bits) {
        return [=] { return genuine::tiff({{pw, ph, samples, bits, rows(samples, bits == 16, false)}}); };
    };
    const std::vector<sample> samples = {
        {"png", w(photo, "png"), ".png"},
        {"png-grey", w(grey, "png"), ".png"},
        {"png-grain", png(8, 2), ".png"},
        {"png-16-bit", png(16, 2), ".png"},
        {"png-grey-16-bit", png(16, 0), ".png"},
        {"jpeg", w(smaller, "jpeg"), ".jpg"},
        {"jpeg-progressive", w(smaller, "jpeg-progressive"), ".jpg"},
        {"bmp", w(photo, "bmp"), ".bmp"},
        {"tiff", w(photo, "tiff"), ".tif"},
        {"tiff-deflate", tiff(3, 8), ".tif"},
        {"tiff-16-bit", tiff(3, 16), ".tif"},
        {"tiff-grey-16-bit", tiff(1, 16), ".tif"},
        {"ppm", w(photo, "ppm"), ".png"},
        {"ppm-text", [&photo] { return netpbmText(photo, true); }, ".png"},
        {"pbm", w(photo.convertToFormat(QImage::Format_Mono), "pbm"), ".png"},
        {"pbm-text", [&photo] { return netpbmText(photo, false); }, ".png"},
        {"sun-raster", [&photo] { return genuine::sunRaster(photo); }, ".bmp"},
        {"ico", w(photo.scaled(256, 256), "ico"), ".ico"},
        {"ico-png-512", [] { return genuine::icon({{QSize(512, 512), genuine::png(512, 512, 8, 6, [](int y, uchar* row) {
             genuine::photo_row(y, 512, 512, 4, false, true, 12, row);
         })}}); }, ".ico"},
        {"gif", [&photo] { return genuine::gif(photo.width(), photo.height()); }, ".gif"},
        {"gif-900-frames", [] { return genuine::gif(256, 128, 900); }, ".gif", QSize(256, 128), true},
        {"gif-10000-frames-of-1x1-last", [] { return genuine::gif(1, 1, 10000); }, ".gif", QSize(256, 128), false, 9999},
        // JPEG-2000 is read by its content whatever the name.
        {"jpeg2000", j2k({}), ".png"},
        {"jpeg2000-tiles", j2k({.tile = 1024}), ".png"},
        {"jpeg2000-lossless", j2k({.lossless = true}), ".png"},
        {"jpeg2000-lossless-tiles", j2k({.tile = 1024, .lossless = true}), ".png"},
        {"jpeg2000-grey", j2k({.codestream = true}, QImage::Format_Grayscale8), ".png"},
        {"jpeg2000-grey-lossless", j2k({.codestream = true, .lossless = true}, QImage::Format_Grayscale8), ".png"},
        {"jpeg2000-48-bit-lossless", j2k({.lossless = true}, QImage::Format_RGBX64), ".png"},
        {"jpeg2000-grey-16-bit-lossless", j2k({.lossless = true}, QImage::Format_Grayscale16), ".png"},
        // A multispectral scan of the most components there may be, as large
        // as the decoded-size limit lets it be.
        {"jpeg2000-16384-components-lossless",
         [] { return genuine::jpeg2000_components(64, 64, 16384, {.codestream = true, .lossless = true}); }, ".png"},
        {"jpeg2000-16384-components", [] { return genuine::jpeg2000_components(64, 64, 16384, {.codestream = true}); },
         ".png"},
    };
    // Written before the machine is loaded.
    QTemporaryDir dir;
    std::vector<std::pair<const sample*, QString>> files;
    for (const sample& s : samples) {
        if (!std::strstr(s.name, only)) continue;
        const QString path = dir.filePath(QString::fromLatin1(s.name) + QLatin1String(s.extension));
        const QByteArray bytes = s.bytes();
        QFile f(path);
        if (bytes.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::fprintf(stderr, "%s: not written\n", s.name);
        else
            files.emplace_back(&s, path);
    }
    const std::vector<pid_t> busy = load(per_core);
    std::printf("%d busy processes\n%-36s %8s %6s %8s %9s %9s %9s\n", int(busy.size()), "picture", "Mpx", "frames",
                "coded MB", "CPU ms", "ms/Mpx", "budget ms");
    for (const auto& [sp, path] : files) {
        const sample& s = *sp;
        double worst = 0;
        announced_picture a;
        for (int run = 0; run < 3; ++run) {
            const double t0 = cpu_ms();
            a = announce_picture_file(path, picture_kind_for_path(path), s.shown, path, s.frame, s.all_frames);
            QString error;
            if (s.all_frames) {
                decode_shown_frames(path, s.shown, [](int, int, const QImage&) { return true; }, &error);
            } else {
                QImage out;
                int count = 0;
                if (!decode_shown_frame(path, s.frame, s.shown, &out, &count, &error))
                    std::fprintf(stderr, "%s: %s\n", s.name, qPrintable(error));
            }
            worst = std::max(worst, cpu_ms() - t0);
        }
        if (a.is != announced_picture::verdict::readable) std::fprintf(stderr, "%s: %s\n", s.name, qPrintable(a.reason));
        const double pixels = double(a.work.natural.width()) * a.work.natural.height() / 1e6;
        const int frames = s.all_frames ? a.work.frames : a.reached;
        const qint64 budget = plat::picture_first_cpu_ms(a.work, s.shown, a.reached) +
                              qint64(s.all_frames ? frames - 1 : 0) * plat::picture_next_cpu_ms(a.next, s.shown);
        std::printf("%-36s %8.2f %6d %8.2f %9.0f %9.2f %9lld\n", s.name, pixels, frames,
                    double(a.work.coded > 0 ? a.work.coded * (s.all_frames ? frames : 1) : QFileInfo(path).size()) / 1e6,
                    worst, worst / (pixels * frames), budget);
    }
    for (const pid_t pid : busy) kill(pid, SIGKILL);
    for (const pid_t pid : busy) waitpid(pid, nullptr, 0);
    return 0;
}
