// Documents read as a run writing play files reads them, in a process of
// its own so that its peak memory is its own: bench_richtext starts it.
// Loads each document named (RTF or the editor's own), all kept open at once (as the editor, a region
// preview and a run may hold theirs), reads its pictures, lays it out in
// 256 x 128 pages and draws every page. Prints "<seconds> <VmHWM at start,
// kB> <VmHWM at end, kB> <pages> <the picture reader children's peak, kB>
// <their CPU seconds> <what the pictures' budget holds at the end, kB>".
#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

#include "../process_peak.h"

#include "platform/gfx/canvas.h"
#include "platform/richtext/paginator.h"
#include "platform/richtext/files.h"
#include "platform/richtext/picture_budget.h"
#include "platform/richtext/picture_reading.h"
#include "platform/richtext/text_document.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    QGuiApplication app(argc, argv);
    const long start = peak_kb();
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<richtext::TextDocument>> open;
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        richtext::TextDocument* doc = open.emplace_back(std::make_unique<richtext::TextDocument>()).get();
        richtext::setupDocument(doc);
        QString why;
        if (!richtext::loadDocumentFile(doc, QString::fromLocal8Bit(argv[i]), &why)) {
            std::fprintf(stderr, "%s: %s\n", argv[i], qPrintable(why));
            return 3;
        }
        if (!richtext::readPictures(doc)) return 4;
        richtext::Paginator pages(doc, 256);
        const int n = pages.paginate(128);
        gfx::Bitmap page(256, 128);
        for (int p = 0; p < n; ++p) {
            page.fill(0);
            pages.drawPage(p, page);
        }
        count += n;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    plat::end_idle_picture_readers();  // reaped, so that they count below
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const double child_cpu = double(children.ru_utime.tv_sec + children.ru_stime.tv_sec) +
                             double(children.ru_utime.tv_usec + children.ru_stime.tv_usec) / 1e6;
    std::printf("%.6f %ld %ld %d %ld %.3f %lld\n", seconds, start, peak_kb(), count, children.ru_maxrss, child_cpu,
                static_cast<long long>(richtext::HeldPictures::bytes() >> 10));
    return 0;
}
