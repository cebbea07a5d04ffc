// deps: link fake_controller_core render model platform
// The link's own overhead: a 128 KiB bundle sent over TCP loopback or a
// pseudo-terminal to the fake controller with every wait scaled (the
// argument is the scale in thousandths; 1000 is the controller's timing),
// against the sum of the waits the transfer prescribes at that scale. A
// ratio near 1 means the protocol costs nothing beyond its pauses; a ratio
// below 1 would mean a wait ended early (runs_under_prescribed counts them
// and must stay 0). Each transfer is timed from its start to its end as the
// window hears of it; the transfer itself runs on the link's own thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <vector>

#include <QEventLoop>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "fake_controller.h"
#include "link/frames.h"
#include "link/link_context.h"
#include "link/program_transfer.h"
#include "model/Struct.h"

namespace {

class NullView : public send_view {
public:
    void set_send_enabled(bool) override {}
    void set_progress_maximum(int) override {}
    void set_progress(int) override {}
    void set_percent(int) override {}
    void add_send_log(const QString&, plat::WinColor) override {}
    void close_dialog() override {}
};

constexpr int kBundleSize = 131072;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Sends one 128 KiB bundle per iteration over the link as set up and reports
// each transfer's time as a ratio to the waits the transfer prescribes: the
// median, the largest, and how many transfers took more than 1.05 of them.
void runTransfers(benchmark::State& state, fake::FakeControllerHost& host, link_context& link, double sleeps_ms) {
    QTemporaryDir work;
    QDir().mkpath(work.path() + "/prg1");
    QFile f(work.path() + "/prg1/prg1.prz");
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(kBundleSize, '\x5A'));
    f.close();
    transfer_options options;
    options.work_folder = work.path() + "/";
    NullView view;
    const QList<send_row> rows = {{QStringLiteral("bench"), true}};

    std::vector<double> ratios, times;
    for (auto _ : state) {
        host.fake().reset();
        std::optional<transfer_result> r;
        QEventLoop until_done;  // the benchmark's own loop, idle between deliveries
        QElapsedTimer t;
        t.start();
        run_program_transfer(link, rows, options, view, [&](transfer_result got) {
            r = got;
            until_done.quit();
        });
        if (!r) until_done.exec();
        const double ms = t.nsecsElapsed() / 1e6;
        times.push_back(ms);
        ratios.push_back(ms / sleeps_ms);
        if (*r != transfer_result::done) state.SkipWithError("transfer failed");
    }
    fake::FakeControllerHost::wait_until([&] { return host.fake().bundles().contains(0); }, 5000);
    if (host.fake().bundles().value(0).size() != kBundleSize) state.SkipWithError("bundle did not arrive whole");
    state.counters["sleeps_ms"] = sleeps_ms;
    state.counters["ms_min"] = times.empty() ? 0 : *std::min_element(times.begin(), times.end());
    state.counters["ms_median"] = median(times);
    state.counters["ms_max"] = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
    state.counters["runs_under_prescribed"] =
        double(std::count_if(times.begin(), times.end(), [&](double ms) { return ms < sleeps_ms; }));
    state.counters["overhead_ratio"] = median(ratios);
    state.counters["overhead_ratio_max"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
    state.counters["runs_over_1_05"] =
        double(std::count_if(ratios.begin(), ratios.end(), [](double r) { return r > 1.05; }));
    state.SetBytesProcessed(int64_t(state.iterations()) * kBundleSize);
}

void BM_TcpTransfer128KiB(benchmark::State& state) {
    fake::FakeControllerHost host;
    const quint16 port = host.start_tcp(0);
    control_card_struct card;
    card.Screen_Mode = 1;
    card.Screen_Net_Mode = 1;
    card.Screen_IP = QStringLiteral("127.0.0.1");
    link_context link;
    link.card = [&] { return &card; };
    link.tcp_port = port;
    link.timing = link_timing().scaled(double(state.range(0)) / 1000.0);
    link.timing.connect_timeout_ms = 3000;
    // Frames: delete, 257 blocks (256 full and the empty one), end; each TCP
    // write waits for an answer that the fake does not give.
    const int frames = 1 + kBundleSize / ledlink::program_block_size + 1 + 1;
    runTransfers(state, host, link,
                 frames * link.timing.tcp_reply_wait_ms + link.timing.before_blocks_ms + link.timing.after_blocks_ms +
                     link.timing.after_close_ms);
}
// CPU time counts every thread: the transfer's own one waits without spinning.
BENCHMARK(BM_TcpTransfer128KiB)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);
// At the real waits (27,450 ms prescribed), fifteen transfers in a row: none
// may end before its waits.
BENCHMARK(BM_TcpTransfer128KiB)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

// The same bundle over a pseudo-terminal: every frame waits for the fake's
// acknowledgement, which comes at once, so the prescribed waits are the
// dialog's pauses before and after the blocks and after closing.
void BM_SerialTransfer128KiB(benchmark::State& state) {
    fake::FakeControllerHost host;
    const QString pty = host.start_pty();
    control_card_struct card;
    card.Screen_Mode = 0;
    card.Screen_Com = QStringLiteral("COM7");
    link_context link;
    link.card = [&] { return &card; };
    link.serial_ports = [&] { return QList<serial_port_entry>{{QStringLiteral("COM7"), pty}}; };
    link.timing = link_timing().scaled(double(state.range(0)) / 1000.0);
    runTransfers(state, host, link,
                 link.timing.before_blocks_ms + link.timing.after_blocks_ms + link.timing.after_close_ms);
}
BENCHMARK(BM_SerialTransfer128KiB)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// At the real waits, twenty transfers in a row.
BENCHMARK(BM_SerialTransfer128KiB)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_BuildBlockFrame(benchmark::State& state) {
    const QByteArray data(512, '\x33');
    for (auto _ : state) benchmark::DoNotOptimize(ledlink::make_frame(ledlink::cmd_program_block(0, 7), data));
    state.SetBytesProcessed(int64_t(state.iterations()) * 512);
}
BENCHMARK(BM_BuildBlockFrame);

}  // namespace
