#include "link/transfer_runner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

bool direct_channel::sleep_until(clock::time_point deadline) {
    // sleep_for may come back early (a signal): only the clock says when.
    for (auto now = clock::now(); now < deadline; now = clock::now()) std::this_thread::sleep_for(deadline - now);
    return true;
}

struct transfer_runner::run_state : transfer_channel {
    explicit run_state(transfer_runner* runner) : owner(runner) {}

    void post(std::function<void()> call) override {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(std::move(call));
        if (delivery_queued) return;
        delivery_queued = true;
        // Dropped by Qt when the runner is gone.
        QMetaObject::invokeMethod(owner, [runner = owner] { runner->deliver(); }, Qt::QueuedConnection);
    }
    bool stop_requested() const override { return stop.load(); }
    bool sleep_until(clock::time_point deadline) override {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate form only reports a time-out once the steady clock
        // has reached the deadline, so a sleep never ends early.
        return !wake.wait_until(lock, deadline, [this] { return stop.load(); });
    }
    void request_stop() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        wake.notify_all();
    }

    transfer_runner* owner;
    QThread* thread = nullptr;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    bool delivery_queued = false;
    std::function<void()> ended;
};

transfer_runner::transfer_runner(QObject* parent) : QObject(parent) {
    // A quit asks the work to stop and waits for it as the main window's
    // close does, so that the program never ends in the middle of a frame.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { stop_and_wait(10000); });
}

transfer_runner::~transfer_runner() {
    if (!run_) return;
    run_->request_stop();
    run_->thread->wait();
    delete run_->thread;
    run_.reset();
}

bool transfer_runner::start(std::function<void(transfer_channel&)> work, std::function<void()> ended) {
    if (run_) return false;
    run_ = std::make_unique<run_state>(this);
    run_state* r = run_.get();
    r->ended = std::move(ended);
    r->thread = QThread::create([r, work = std::move(work)] {
        work(*r);
        // Last: the end follows everything the work posted.
        r->post([runner = r->owner] {
            std::unique_ptr<run_state> done = std::move(runner->run_);
            done->thread->wait();  // its function has returned already
            delete done->thread;
            std::function<void()> ended = std::move(done->ended);
            done.reset();
            if (ended) ended();
        });
    });
    r->thread->setObjectName(QStringLiteral("transfer"));
    r->thread->start();
    return true;
}

bool transfer_runner::stop_and_wait(int ms) {
    if (!run_) return true;
    run_->request_stop();
    if (!run_->thread->wait(QDeadlineTimer(ms, Qt::PreciseTimer))) return false;
    deliver();
    return true;
}

// One call at a time, each popped before it runs: a call that opens a box
// keeps the order all the same, and what is posted meanwhile asks for a
// delivery of its own, which the box's loop makes.
void transfer_runner::deliver() {
    for (;;) {
        run_state* r = run_.get();
        if (!r) return;
        std::function<void()> call;
        {
            std::lock_guard<std::mutex> lock(r->mutex);
            r->delivery_queued = false;
            if (r->queue.empty()) return;
            call = std::move(r->queue.front());
            r->queue.pop_front();
        }
        call();
    }
}
