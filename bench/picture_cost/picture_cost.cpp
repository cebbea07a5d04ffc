// The CPU time the picture reader spends on genuine pictures of each format,
// by megapixel (a GIF's by frame and megapixel, a progressive JPEG's by scan
// too), measured as the reader reads them (its steps, one thread in Qt's
// pool) while busy loops load every core four times over: the figures
// plat::picture_cpu_ms_per_megapixel holds. Prints for each picture the
// CPU milliseconds of the slowest of three reads, that by megapixel, and the
// CPU time the reader gives such a picture.
//   picture_cost [megapixels=24] [load factor=4]
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cmath>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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
    QByteArray bytes;
    const char* extension;
    QSize shown = QSize(256, 128);
    bool all_frames = false;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    const double mp = argc > 1 ? std::atof(argv[1]) : 24;
    const int per_core = argc > 2 ? std::atoi(argv[2]) : 4;
    const int side = int(std::sqrt(mp * 1e6));
    const QImage photo = genuine::photo(side * 3 / 2, side * 2 / 3);
    const QImage grey = photo.convertToFormat(QImage::Format_Grayscale8);
    std::vector<sample> samples = {
        {"png", genuine::written(photo, "png"), ".png"},
        {"png-grey", genuine::written(grey, "png"), ".png"},
        {"jpeg", genuine::written(photo.scaled(photo.size() * 0.9), "jpeg"), ".jpg"},  // below the scaled decode
        {"jpeg-progressive", genuine::written(photo.scaled(photo.size() * 0.9), "jpeg-progressive"), ".jpg"},
        {"bmp", genuine::written(photo, "bmp"), ".bmp"},
        {"tiff", genuine::written(photo, "tiff"), ".tif"},
        {"ppm", genuine::written(photo, "ppm"), ".png"},
        {"pbm", genuine::written(photo.convertToFormat(QImage::Format_Mono), "pbm"), ".png"},
        {"sun-raster", genuine::sunRaster(photo), ".bmp"},
        {"ico", genuine::written(photo.scaled(256, 256), "ico"), ".ico"},
        {"gif", genuine::gif(photo.width(), photo.height()), ".gif"},
        {"gif-900-frames", genuine::gif(256, 128, 900), ".gif", QSize(256, 128), true},
    };
    QFile jp2(QStringLiteral(LED_SOURCE_DIR "/tests/fixtures/picture/picture.jp2"));
    if (jp2.open(QIODevice::ReadOnly)) samples.push_back({"jpeg2000 (fixture)", jp2.readAll(), ".png"});
    QTemporaryDir dir;
    const std::vector<pid_t> busy = load(per_core);
    std::printf("%d busy processes; %-20s %8s %6s %9s %9s %9s\n", int(busy.size()), "picture", "Mpx", "frames",
                "CPU ms", "ms/Mpx", "budget ms");
    for (const sample& s : samples) {
        const QString path = dir.filePath(QString::fromLatin1(s.name) + QLatin1String(s.extension));
        QFile f(path);
        if (s.bytes.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(s.bytes) != s.bytes.size()) continue;
        f.close();
        double worst = 0;
        announced_picture a;
        for (int run = 0; run < 3; ++run) {
            const double t0 = cpu_ms();
            a = announce_picture_file(path, picture_kind_for_path(path), s.shown, path);
            QString error;
            if (s.all_frames) {
                decode_shown_frames(path, s.shown, [](int, int, const QImage&) { return true; }, &error);
            } else {
                QImage out;
                int count = 0;
                if (!decode_shown_frame(path, 0, s.shown, &out, &count, &error))
                    std::fprintf(stderr, "%s: %s\n", s.name, qPrintable(error));
            }
            worst = std::max(worst, cpu_ms() - t0);
        }
        const double pixels = double(a.work.natural.width()) * a.work.natural.height() / 1e6;
        const int frames = s.all_frames ? a.work.frames : 1;
        std::printf("%-20s %8.2f %6d %9.0f %9.2f %9d\n", s.name, pixels, frames, worst, worst / (pixels * frames),
                    plat::picture_frame_cpu_ms(a.work, s.shown) * frames);
    }
    for (const pid_t pid : busy) kill(pid, SIGKILL);
    for (const pid_t pid : busy) waitpid(pid, nullptr, 0);
    return 0;
}
