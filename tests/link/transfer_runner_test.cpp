// The worker that carries every transfer: its sleeps keep the steady clock
// and end at once on a stop, what it posts arrives on the window's thread in
// order with its end last, a stop-and-wait needs no event loop, and a runner
// destroyed mid-run joins its worker and drops what it had not delivered.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

#include "link/transfer_runner.h"

namespace {

using clock_type = std::chrono::steady_clock;

bool wait_for(const std::function<bool()>& done) { return QTest::qWaitFor(done, 30000); }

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

// A box's loop on the window's thread (here a nested loop that stays open
// until the work has ended) neither holds up the work nor shortens its
// sleeps; what it posts meanwhile is delivered inside that loop, in order.
// Work held up by the box would wait for it to close: far beyond the bound
// on lateness, which only a thread woken late on a loaded machine meets.
TEST(TransferRunner, ANestedLoopOnTheWindowsThreadNeitherStallsNorShortensTheWork) {
    constexpr auto nap = std::chrono::milliseconds(20);
    constexpr auto late_bound = std::chrono::seconds(2);
    constexpr int naps = 5;
    transfer_runner runner;
    QEventLoop box;
    auto late = std::make_shared<QList<clock_type::duration>>();  // the worker's, read after its end
    QList<clock_type::time_point> delivered;
    bool ended = false;
    const auto started = clock_type::now();
    ASSERT_TRUE(runner.start(
        [&delivered, late, nap](transfer_channel& c) {
            for (int i = 0; i < naps; ++i) {
                const auto deadline = clock_type::now() + nap;
                c.sleep_until(deadline);
                *late << clock_type::now() - deadline;
                c.post([&delivered] { delivered << clock_type::now(); });
            }
        },
        [&] {
            ended = true;
            box.quit();
        }));
    QTimer::singleShot(60000, &box, &QEventLoop::quit);  // held up for good
    box.exec();
    ASSERT_TRUE(ended);
    ASSERT_EQ(late->size(), naps);
    for (const clock_type::duration& l : *late) {
        EXPECT_GE(l.count(), 0) << "a sleep ended early";
        EXPECT_LT(l, late_bound) << std::chrono::duration_cast<std::chrono::milliseconds>(l).count() << " ms late";
    }
    ASSERT_EQ(delivered.size(), naps);
    auto before = started;
    for (const clock_type::time_point& at : delivered) {
        EXPECT_LT(at - before, nap + late_bound)
            << std::chrono::duration_cast<std::chrono::milliseconds>(at - before).count() << " ms between deliveries";
        before = at;
    }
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
