#pragma once
// Work that must keep its own timing (a controller transfer, a relay login)
// runs on a worker thread of its own, one piece at a time. Nothing of it runs
// in an event loop of the window: a box or any other window opened meanwhile
// neither stalls nor shortens it, and a quit does not rush it.
//
// The worker reaches the window only through its channel: what it posts runs
// on the thread that started it, in the order posted, through queued calls,
// and the end comes after everything posted before it. A stop is a request
// the work reads at its frame boundaries; its sleeps end at once on it, and
// nothing forces the work off its thread. stop_and_wait waits for the worker
// to end without an event loop (bounded) and delivers what it posted there
// and then. Destroying the runner stops and joins the worker and drops what
// was not delivered.
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

class transfer_channel {
public:
    using clock = std::chrono::steady_clock;
    virtual ~transfer_channel() = default;
    // Runs call on the window's thread, after everything posted before.
    virtual void post(std::function<void()> call) = 0;
    virtual bool stop_requested() const = 0;
    // Sleeps until the deadline; false, at once, when a stop is requested.
    virtual bool sleep_until(clock::time_point deadline) = 0;
};

// A channel for work run on the caller's own thread (tests, benchmarks):
// posts run at once, no stop ever comes.
class direct_channel : public transfer_channel {
public:
    void post(std::function<void()> call) override { call(); }
    bool stop_requested() const override { return false; }
    bool sleep_until(clock::time_point deadline) override;
};

class transfer_runner : public QObject {
    Q_OBJECT
public:
    explicit transfer_runner(QObject* parent = nullptr);
    ~transfer_runner() override;

    // From start() until its end has been delivered.
    bool running() const { return run_ != nullptr; }
    // Runs work on a new thread; ended runs here once the worker has
    // returned and everything it posted has run. Refused (false) while a
    // run is on.
    bool start(std::function<void(transfer_channel&)> work, std::function<void()> ended);
    // Requests a stop and waits at most ms for the worker to end, running no
    // event loop; then delivers what it posted and its end. False when it
    // did not end in time (its end comes later through the event loop).
    bool stop_and_wait(int ms);

private:
    struct run_state;
    void deliver();

    std::unique_ptr<run_state> run_;
};
