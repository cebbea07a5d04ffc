#include "render/generation_progress.h"

namespace {
GenerationProgress silent;
GenerationProgress* current = &silent;
}  // namespace

GenerationProgress& generation_progress() { return *current; }

void set_generation_progress(GenerationProgress* progress) { current = progress ? progress : &silent; }
