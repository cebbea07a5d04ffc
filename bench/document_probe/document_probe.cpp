// One document read as a run writing play files reads it, in a process of
// its own so that its peak memory is its own: bench_richtext starts it.
// Loads the document (RTF or the editor's own), reads its pictures, lays it out in 256 x 128 pages and draws
// every page. Prints "<seconds> <VmHWM at start, kB> <VmHWM at end, kB>
// <pages> <the picture reader children's peak, kB> <their CPU seconds>".
#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <sys/resource.h>

#include "../process_peak.h"

#include "platform/gfx/canvas.h"
#include "platform/richtext/paginator.h"
#include "platform/richtext/picture_reading.h"
#include "platform/richtext/files.h"
#include "platform/richtext/text_document.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    QGuiApplication app(argc, argv);
    const long start = peak_kb();
    const auto t0 = std::chrono::steady_clock::now();
    richtext::TextDocument doc;
    richtext::setupDocument(&doc);
    if (!richtext::loadDocumentFile(&doc, QString::fromLocal8Bit(argv[1]))) return 3;
    if (!richtext::readPictures(&doc)) return 4;
    richtext::Paginator pages(&doc, 256);
    const int count = pages.paginate(128);
    gfx::Bitmap page(256, 128);
    for (int i = 0; i < count; ++i) {
        page.fill(0);
        pages.drawPage(i, page);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    plat::end_idle_picture_readers();  // reaped, so that they count below
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const double child_cpu = double(children.ru_utime.tv_sec + children.ru_stime.tv_sec) +
                             double(children.ru_utime.tv_usec + children.ru_stime.tv_usec) / 1e6;
    std::printf("%.6f %ld %ld %d %ld %.3f\n", seconds, start, peak_kb(), count, children.ru_maxrss, child_cpu);
    return 0;
}
