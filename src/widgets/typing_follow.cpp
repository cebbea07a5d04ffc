#include "widgets/typing_follow.h"

typing_follow::typing_follow(QObject* owner, std::function<void()> work) : QObject(owner), work_(std::move(work)) {
    timer_.setSingleShot(true);
    timer_.setInterval(kPauseMs);
    connect(&timer_, &QTimer::timeout, this, &typing_follow::flush);
}

void typing_follow::changed() {
    pending_ = true;
    timer_.stop();
    if (restart_posted_) return;
    // The event loop is reached once the change's own work (the layout, the
    // key's other handlers) is over: the pause starts there.
    restart_posted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            restart_posted_ = false;
            if (pending_) timer_.start();
        },
        Qt::QueuedConnection);
}

bool typing_follow::flush() {
    if (!pending_) return false;
    // Settled first: a change the work itself makes is due anew.
    pending_ = false;
    timer_.stop();
    work_();
    return true;
}
