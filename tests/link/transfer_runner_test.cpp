// The worker that carries every transfer: its sleeps keep the steady clock
// and end at once on a stop, what it posts arrives on the window's thread in
// order with its end last, a stop-and-wait needs no event loop, and a runner
// destroyed mid-run joins its worker and drops what it had not delivered.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

#include "fake_controller.h"
#include "link/transfer_runner.h"

namespace {

using clock_type = std::chrono::steady_clock;

bool wait_for(const std::function<bool()>& done) { return fake::FakeControllerHost::wait_until(done, 20000); }

TEST(TransferRunner, SleepsNeverEndBeforeTheirDeadline) {
    transfer_runner runner;
    struct slept {
        int asked_ms;
        bool result = false;
        clock_type::duration over{};
    };
    auto rows = std::make_shared<QList<slept>>(QList<slept>{{0}, {1}, {7}, {30}, {101}});
    bool ended = false;
    ASSERT_TRUE(runner.start(
        [rows](transfer_channel& c) {
            for (slept& r : *rows) {
                const auto deadline = clock_type::now() + std::chrono::milliseconds(r.asked_ms);
                r.result = c.sleep_until(deadline);
                r.over = clock_type::now() - deadline;
            }
        },
        [&] { ended = true; }));
    ASSERT_TRUE(wait_for([&] { return ended; }));
    for (const slept& r : *rows) {
        EXPECT_TRUE(r.result) << r.asked_ms;
        EXPECT_GE(r.over.count(), 0) << r.asked_ms << " ms ended early";
    }
}

TEST(TransferRunner, PostsArriveInOrderOnTheStartingThreadAndTheEndComesLast) {
    transfer_runner runner;
    QStringList seen;
    QThread* const here = QThread::currentThread();
    bool all_here = true;
    ASSERT_TRUE(runner.start(
        [&seen, &all_here, here](transfer_channel& c) {
            for (int i = 0; i < 200; ++i)
                c.post([&seen, &all_here, here, i] {
                    all_here = all_here && QThread::currentThread() == here;
                    seen << QString::number(i);
                });
        },
        [&] { seen << QStringLiteral("end"); }));
    EXPECT_TRUE(runner.running());
    ASSERT_TRUE(wait_for([&] { return !runner.running(); }));
    ASSERT_EQ(seen.size(), 201);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(seen[i], QString::number(i));
    EXPECT_EQ(seen.last(), QStringLiteral("end"));
    EXPECT_TRUE(all_here);
}

TEST(TransferRunner, OneRunAtATimeAndAnotherMayStartFromTheEnd) {
    transfer_runner runner;
    std::atomic<bool> release{false};
    int second = 0;
    ASSERT_TRUE(runner.start(
        [&](transfer_channel& c) {
            while (!release && c.sleep_until(clock_type::now() + std::chrono::milliseconds(2))) {
            }
        },
        [&] { EXPECT_TRUE(runner.start([](transfer_channel&) {}, [&] { ++second; })); }));
    EXPECT_FALSE(runner.start([](transfer_channel&) {}, [&] { second = 100; }));
    release = true;
    ASSERT_TRUE(wait_for([&] { return second == 1; }));
    EXPECT_FALSE(runner.running());
}

// The main window's close: a stop, a wait without an event loop, and what
// the work posted and its end delivered there and then.
TEST(TransferRunner, StopAndWaitEndsALongSleepAndDeliversWithoutTheEventLoop) {
    transfer_runner runner;
    std::atomic<bool> sleeping{false};
    bool slept_whole = true;
    QStringList seen;
    ASSERT_TRUE(runner.start(
        [&](transfer_channel& c) {
            c.post([&] { seen << QStringLiteral("before"); });
            sleeping = true;
            slept_whole = c.sleep_until(clock_type::now() + std::chrono::minutes(10));
            c.post([&seen, stopped = c.stop_requested()] { seen << (stopped ? "stopped" : "not stopped"); });
        },
        [&] { seen << QStringLiteral("end"); }));
    while (!sleeping) QThread::yieldCurrentThread();
    EXPECT_TRUE(runner.stop_and_wait(10000));
    // Nothing ran the event loop since the start.
    EXPECT_EQ(seen, QStringList({"before", "stopped", "end"}));
    EXPECT_FALSE(slept_whole);
    EXPECT_FALSE(runner.running());
}

// A box's loop on the window's thread (here a nested loop spinning for a
// while) neither holds up the work nor shortens its sleeps; what it posts
// meanwhile is delivered inside that loop, in order.
TEST(TransferRunner, ANestedLoopOnTheWindowsThreadNeitherStallsNorShortensTheWork) {
    transfer_runner runner;
    auto early = std::make_shared<std::atomic<bool>>(false);
    int posted = 0;
    bool ended = false;
    ASSERT_TRUE(runner.start(
        [&posted, early](transfer_channel& c) {
            for (int i = 0; i < 5; ++i) {
                const auto deadline = clock_type::now() + std::chrono::milliseconds(20);
                c.sleep_until(deadline);
                if (clock_type::now() < deadline) *early = true;
                c.post([&posted] { ++posted; });
            }
        },
        [&] { ended = true; }));
    QEventLoop box;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &box, [&] {
        if (ended) box.quit();
    });
    look.start(5);
    QTimer::singleShot(20000, &box, &QEventLoop::quit);
    box.exec();
    EXPECT_TRUE(ended);
    EXPECT_EQ(posted, 5);
    EXPECT_FALSE(*early);
}

TEST(TransferRunner, DestroyedMidRunItJoinsTheWorkerAndDropsTheRest) {
    std::atomic<bool> worker_done{false};
    bool ended = false, delivered = false;
    {
        transfer_runner runner;
        std::atomic<bool> sleeping{false};
        ASSERT_TRUE(runner.start(
            [&](transfer_channel& c) {
                sleeping = true;
                c.sleep_until(clock_type::now() + std::chrono::minutes(10));
                c.post([&] { delivered = true; });
                worker_done = true;
            },
            [&] { ended = true; }));
        while (!sleeping) QThread::yieldCurrentThread();
    }
    EXPECT_TRUE(worker_done);
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
    EXPECT_FALSE(ended);
}

TEST(TransferRunner, DirectChannelRunsPostsAtOnceAndSleepsWhole) {
    direct_channel c;
    int n = 0;
    c.post([&] { ++n; });
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(c.stop_requested());
    const auto deadline = clock_type::now() + std::chrono::milliseconds(15);
    EXPECT_TRUE(c.sleep_until(deadline));
    EXPECT_GE(clock_type::now(), deadline);
}

}  // namespace
