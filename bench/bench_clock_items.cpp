// deps: render model platform
// The glyph and dial items of a 12-program screen: every program holds one
// region of each kind (time, dial, timer, sensor, multi-function, weather)
// with its default template and glyph list, drawn with the machine's fonts.
// Once the items alone, once the whole run with program files and bundles.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "screen_bundles.h"

#include "model/Struct.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "render/dial_item.h"
#include "render/generation.h"
#include "render/glyph_item.h"
#include "render/program_file.h"

namespace {

const int kKinds[6] = {REGION_TIME, REGION_DIAL, REGION_TIMER, REGION_SENSOR, REGION_MULTIFUNCTION, REGION_WEATHER};

void build_screen() {
    screen_struct* screen = bench::fresh_screen(384, 64, 2, 12, 6);
    for (int k = 0; k < 12; ++k) {
        add_program(screen);
        program_struct* p = screen->play_list->current_program;
        for (int i = 0; i < 6; ++i) {
            add_window(screen, kKinds[i]);
            window_struct* r = p->current_region;
            r->Panel_Left = i * 64;
            r->Panel_Top = 0;
            r->Panel_Width = 64;
            r->Panel_Height = 64;
            render::store_content_rect(*r, 0);
        }
    }
}

void BM_GlyphAndDialItems(benchmark::State& state) {
    reset_services();
    build_screen();
    const play_list_struct* list = current_screen()->play_list;
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (program_struct* p : render::programs_of(*list))
            for (window_struct* r : render::regions_of(*p)) {
                const auto item = r->type == REGION_DIAL ? render::dial_item_bytes(*r, 2, nullptr, nullptr)
                                                         : render::glyph_item_bytes(*r, {}, nullptr);
                if (!item) {
                    state.SkipWithError("an item was refused");
                    return;
                }
                bytes += item->size();
            }
    }
    state.counters["item_bytes"] = double(bytes);
    destroy_media_edt();
}
BENCHMARK(BM_GlyphAndDialItems)->Unit(benchmark::kMillisecond);

void BM_ClockScreenBundles(benchmark::State& state) { bench::run_screen_bundles(state, build_screen, 12); }
BENCHMARK(BM_ClockScreenBundles)->Unit(benchmark::kMillisecond);

}  // namespace
