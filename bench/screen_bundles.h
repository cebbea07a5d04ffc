#pragma once
// One run of play-file generation over a screen built by the benchmark:
// every program's files and bundle in a temporary program folder, the
// bundles' total size as a counter. `build_screen` may put content files into
// the program folder; `after` sees the screen as the last run left it.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

#include "model/Struct.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "render/generation.h"

namespace bench {

// The project's one screen, new: w x h in the colour mode, room for the
// programs and regions asked (0: the default limit).
inline screen_struct* fresh_screen(int w, int h, u8 colour, int programs, int regions) {
    destroy_media_edt();
    ensure_media_edt();
    screen_struct* screen = current_screen();
    if (programs) screen->max_programs = programs;
    if (regions) screen->max_regions = regions;
    control_card_struct& card = screen->play_list->card;
    card.Screen_Width = w;
    card.Screen_Height = h;
    card.Screen_Color = colour;
    return screen;
}

inline void run_screen_bundles(benchmark::State& state, const std::function<void()>& build_screen, int programs,
                               const std::function<void(const screen_struct&)>& after = {}) {
    QTemporaryDir dir;
    plat::setProgramFolder(dir.path() + "/");
    reset_services();
    build_screen();
    const screen_struct& screen = *current_screen();
    qint64 bytes = 0;
    for (auto _ : state) {
        QList<render::bundle_row> rows;
        if (!render::write_screen_bundles(screen, &rows) || rows.size() != programs) {
            state.SkipWithError("generation failed");
            break;
        }
        bytes = 0;
        for (const auto& r : rows) bytes += r.size;
    }
    state.counters["bundle_bytes"] = double(bytes);
    if (after) after(screen);
    destroy_media_edt();
    plat::setProgramFolder(QString());
}

}  // namespace bench
