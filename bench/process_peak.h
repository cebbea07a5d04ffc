#pragma once
// The probes' own peak of resident memory (VmHWM, kB), so that a bench that
// starts them reports each one's alone; -1 when the kernel does not say.
#include <fstream>
#include <string>

inline long peak_kb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}
