#pragma once
// Stopping a save where a test wants to kill it. The program that saves calls
// stop_at_save_step("written") (or another step's name) before it saves: the
// first save that reaches that step prints the name as a line and waits there,
// inside the save, until it is killed. stop_here(line) does the same from a
// progress report of the program's own. The test reads the line
// (killed_saves.h, first_line) and kills: the kill lands there for certain.
#include "platform/atomic_file.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace save_stops {

inline constexpr const char* kStepNames[] = {"opened", "written", "synced", "renamed"};

inline const char* step_name(plat::SaveStep step) { return kStepNames[int(step)]; }

[[noreturn]] inline void stop_here(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
    for (;;) ::pause();
}

inline plat::SaveStep& chosen_step() {
    static plat::SaveStep step = plat::SaveStep::Opened;
    return step;
}

// False when `name` is no step's name.
inline bool stop_at_save_step(const char* name) {
    for (int i = 0; i < int(std::size(kStepNames)); ++i) {
        if (std::strcmp(name, kStepNames[i]) != 0) continue;
        chosen_step() = plat::SaveStep(i);
        plat::set_save_step_watcher([](plat::SaveStep step) {
            if (step == chosen_step()) stop_here(step_name(step));
        });
        return true;
    }
    return false;
}

}  // namespace save_stops
