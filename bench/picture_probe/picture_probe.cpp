// One picture loaded as a region of 256 x 128 shows it (its frame N, or
// with "all" every frame walked as the page writer walks them), in a process
// of its own so that its peak memory is its own: bench_picture starts it for
// each hostile file. Prints "<seconds> <VmHWM at start, kB> <VmHWM at end,
// kB> <load_image_file's result, or the frames walked> <the picture reader
// child's peak, kB> <the child's CPU seconds in user mode> <and in the
// kernel>", and on standard error why a picture was not read.
#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

#include "../process_peak.h"

#include "model/picture/picture.h"
#include "platform/picture/picture_reader.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    QGuiApplication app(argc, argv);
    const long start = peak_kb();
    QImage target(256, 128, QImage::Format_RGB888);
    const auto t0 = std::chrono::steady_clock::now();
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int result = std::strcmp(argv[2], "all") == 0
                           ? for_each_picture_frame(file, 256, 128, [](int, int, const QImage&) { return true; })
                           : load_image_file(file, std::atoi(argv[2]), &target, 256, 128);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    plat::end_idle_picture_readers();  // reaped, so that they count below
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const auto seconds_of = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    if (result <= 0) std::fprintf(stderr, "%s\n", picture_last_error().toLocal8Bit().constData());
    std::printf("%.6f %ld %ld %d %ld %.3f %.3f\n", seconds, start, peak_kb(), result, children.ru_maxrss,
                seconds_of(children.ru_utime), seconds_of(children.ru_stime));
    return 0;
}
