// deps: render model platform
// Redrawing every region preview of a 512 x 256 screen: 32 regions of 64 x
// 64 in one program, each kind in turn (documents and pictures, subtitles,
// clock-like templates, dials, festival, dynamic regions), every third with
// a 2-pixel border; each region drawn into a panel as the canvas shows it.
// One iteration redraws all 32: once as a screen is redrawn again (the files
// drawn before are kept), once from nothing (every file loaded and laid out).
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <memory>

#include "screen_bundles.h"

#include "model/Struct.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "platform/richtext/document.h"
#include "platform/richtext/rvt.h"
#include "render/program_file.h"
#include "render/region_preview.h"

namespace {

class BenchPanel : public RegionPanel {
public:
    void setDesignMode(bool) override {}
    void hide() override {}
    QImage* picture() override { return &shown; }
    QImage shown;
};

bool write_content(const QString& dir) {
    QTextDocument doc;
    richtext::setupDocument(&doc);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("欢迎光临\n本店今日\n特价商品\n八折优惠"), richtext::normalTextFormat());
    if (!richtext::saveRvtFile(&doc, dir + "/text.rvt")) return false;
    QImage img(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) img.setPixel(x, y, qRgb(x * 4, y * 4, 128));
    if (!img.save(dir + "/picture.png")) return false;
    QFile sub(dir + "/subtitle.txt");
    return sub.open(QIODevice::WriteOnly) && sub.write("Welcome to our shop\r\nOpen every day") > 0;
}

void redraw_previews(benchmark::State& state, bool cold) {
    QTemporaryDir dir;
    plat::setProgramFolder(dir.path() + "/");
    reset_services();
    if (!write_content(dir.path())) {
        state.SkipWithError("content files");
        return;
    }
    screen_struct* screen = bench::fresh_screen(512, 256, 2, 0, 32);
    add_program(screen);
    program_struct* p = screen->play_list->current_program;
    std::vector<BenchPanel> panels(32);
    for (int i = 0; i < 32; ++i) {
        const int type = i % 11;
        if (!add_window(screen, type)) {
            state.SkipWithError("region refused");
            return;
        }
        window_struct* r = p->current_region;
        r->Panel_Left = (i % 8) * 64;
        r->Panel_Top = (i / 8) * 64;
        r->Panel_Width = r->Panel_Height = 64;
        if (i % 3 == 0) {
            r->Panel_Frame = 2;
            for (auto& row : r->frame_pattern)
                for (int x = 0; x < 64; ++x) row[x] = (x / 4) % 2 ? 0x0000FF : 0;
        }
        if (type == REGION_IMAGE_TEXT) add_file(screen, dir.path() + (i % 2 ? "/picture.png" : "/text.rvt"));
        if (type == REGION_SUBTITLE) add_file(screen, dir.path() + "/subtitle.txt");
        if (type == REGION_DYNAMIC_FONT) r->Win_NO() = QStringLiteral("1");
        r->region_panel = &panels[size_t(i)];
    }
    render::preview_panel_standin attributes;
    auto preview = std::make_unique<render::region_preview>(attributes);
    const auto regions = render::regions_of(*p);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            preview = std::make_unique<render::region_preview>(attributes);
            state.ResumeTiming();
        }
        for (window_struct* r : regions) preview->draw_window_preview(*r);
    }
    state.counters["regions"] = double(regions.size());
    for (window_struct* r : regions) r->region_panel = nullptr;
    destroy_media_edt();
    plat::setProgramFolder(QString());
}

void BM_RedrawAllPreviews(benchmark::State& state) { redraw_previews(state, false); }
void BM_FirstDrawOfAllPreviews(benchmark::State& state) { redraw_previews(state, true); }
BENCHMARK(BM_RedrawAllPreviews)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstDrawOfAllPreviews)->Unit(benchmark::kMillisecond);

}  // namespace
