// deps: render model model_borders platform
// Writes every program file, item and bundle of a 12-program screen: each
// program with a program border, spoken text and three regions (dynamic text
// with its own border, dynamic drawing, festival).
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "screen_bundles.h"

#include "model/Struct.h"
#include "model/borders/borders.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "render/generation.h"

namespace {

void build_screen() {
    screen_struct* screen = bench::fresh_screen(256, 64, 2, 12, 3);
    for (int k = 0; k < 12; ++k) {
        add_program(screen);
        program_struct* p = screen->play_list->current_program;
        p->Frame = 1;
        p->Frame_Mode = 2;
        p->Frame_Style = u8(k);
        p->Frame_Width = u8(borders::build_frame_pattern(2, k, 3, p->frame_pattern).width);
        p->tts.TTS_Enable = 1;
        p->tts.TTS_Text = QStringLiteral("欢迎光临,本店今日全场八折优惠。").repeated(4);

        const int types[3] = {REGION_DYNAMIC_FONT, REGION_DYNAMIC_DRAWING, REGION_FESTIVAL};
        for (int i = 0; i < 3; ++i) {
            add_window(screen, types[i]);
            window_struct* r = p->current_region;
            r->Panel_Left = i * 80;
            r->Panel_Top = 0;
            r->Panel_Width = 80;
            r->Panel_Height = 48;
            if (i == 0) {
                r->Panel_Frame = u8(borders::build_frame_pattern(1, k, 1, r->frame_pattern).width);
                r->Def_Txt() = QStringLiteral("动态文字 %1").arg(k).repeated(10);
                r->Win_NO() = QString::number(k);
            }
        }
    }
}

void BM_WriteScreenBundles(benchmark::State& state) { bench::run_screen_bundles(state, build_screen, 12); }
BENCHMARK(BM_WriteScreenBundles)->Unit(benchmark::kMillisecond);

}  // namespace
