#pragma once
// Busy loops, four for each core, for as long as it lives: genuine work
// must still be read on a machine that loaded.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

class machine_load {
public:
    machine_load() {
        const unsigned n = 4 * cores();
        for (unsigned i = 0; i < n; ++i)
            loops_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~machine_load() {
        stop_ = true;
        for (std::thread& t : loops_) t.join();
    }
    machine_load(const machine_load&) = delete;
    machine_load& operator=(const machine_load&) = delete;

private:
    // The cores this process may run on (a CPU set or a container's share may
    // be fewer than the machine has).
    static unsigned cores() {
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return unsigned(CPU_COUNT(&set));
        return std::max(1u, std::thread::hardware_concurrency());
    }

    std::atomic<bool> stop_{false};
    std::vector<std::thread> loops_;
};
