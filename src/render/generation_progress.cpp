/*
 * Holds the one process-wide progress sink, a silent default until a window installs its own, and
 * the two checks that writers call between steps.
 */
#include "render/generation_progress.h"

namespace {
GenerationProgress silent;
GenerationProgress* current = &silent;
}  // namespace

GenerationProgress& generation_progress() { return *current; }

void set_generation_progress(GenerationProgress* progress) { current = progress ? progress : &silent; }

bool generation_goes_on() {
    GenerationProgress& progress = generation_progress();
    progress.pump();
    return !progress.stop_requested();
}

bool generation_waits_on() {
    GenerationProgress& progress = generation_progress();
    progress.keep_live();
    return !progress.stop_requested();
}
