// deps: render model platform_richtext
// Writes every play file of a 12-program full-colour screen of 512 x 256:
// each program holds an image/text region of 512 x 224 showing a document of
// N text pages (N = the argument; 10 is the case to watch) and a subtitle
// region of 512 x 32 below it with 60 characters on two lines.
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include "screen_bundles.h"

#include "platform/richtext/document.h"
#include "platform/richtext/rvt.h"
#include "render/page_item.h"
#include "render/program_file.h"

namespace {

constexpr int kLinesPerPage = 224 / 16;  // 12-point text is 16 pixels a line

// `pages` pages of 30 Chinese characters a line.
bool write_document(const QString& path, int pages) {
    QTextDocument doc;
    richtext::setupDocument(&doc);
    QTextCursor c(&doc);
    const QString line = QStringLiteral("欢迎光临本店今日全场八折优惠欢迎光临本店今日全场八折优惠");
    for (int i = 0; i < pages * kLinesPerPage; ++i) {
        if (i) c.insertBlock();
        c.insertText(line, richtext::normalTextFormat());
    }
    return richtext::saveRvtFile(&doc, path);
}

// The screen, with its document and subtitle file in the program folder.
void build_screen(int pages) {
    const QString document = plat::programFolder() + "pages.rvt", subtitle = plat::programFolder() + "line.txt";
    QFile sub(subtitle);
    if (!write_document(document, pages) || !sub.open(QIODevice::WriteOnly) ||
        sub.write(QStringLiteral("欢迎光临本店今日全场八折优惠欢迎光临本店今日全场八折优惠\r\n"
                                 "Welcome! Everything 20% off today, all day.")
                      .toLocal8Bit()) < 0)
        return;  // generation then fails and says so
    sub.close();
    screen_struct* screen = bench::fresh_screen(512, 256, 2, 12, 0);
    for (int k = 0; k < 12; ++k) {
        add_program(screen);
        program_struct* p = screen->play_list->current_program;
        const struct {
            int type, top, height;
            QString file;
        } regions[] = {{REGION_IMAGE_TEXT, 0, 224, document}, {REGION_SUBTITLE, 224, 32, subtitle}};
        for (const auto& r : regions) {
            add_window(screen, r.type);
            window_struct* w = p->current_region;
            w->Panel_Left = 0;
            w->Panel_Top = r.top;
            w->Panel_Width = 512;
            w->Panel_Height = r.height;
            add_file(screen, r.file);
        }
    }
}

void BM_WriteScreenWithContent(benchmark::State& state) {
    bench::run_screen_bundles(
        state, [&] { build_screen(int(state.range(0))); }, 12,
        [&](const screen_struct& screen) {
            int pages = 0;
            for (program_struct* p : render::programs_of(*screen.play_list)) pages += p->first_region->total_pages;
            state.counters["pages"] = pages;
            state.counters["per_page_ms"] =
                benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        });
}
BENCHMARK(BM_WriteScreenWithContent)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

// One page item of N pages in memory, without the files: its cost per page.
void BM_PageItem(benchmark::State& state) {
    QTemporaryDir dir;
    const QString document = dir.path() + "/pages.rvt";
    if (!write_document(document, int(state.range(0)))) {
        state.SkipWithError("set-up failed");
        return;
    }
    window_struct region;
    region.Panel_Name = QStringLiteral("pages");
    region.content_rect.width = 512;
    region.content_rect.height = 224;
    file_struct file;
    file.path.set(document);
    file.prev = file.next = &file;
    region.first_file = &file;
    for (auto _ : state) {
        render::work_pictures work;
        QByteArray out;
        if (!render::write_page_item(region, 2, work, out)) {
            state.SkipWithError("page item failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["per_page_ms"] = benchmark::Counter(
        double(region.total_pages), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PageItem)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
