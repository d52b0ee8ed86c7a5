#include "platform/waker.h"
#include "support/eventloop.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

// Wake-ups from another thread run on the waker's own thread, once each, and not before its
// event loop runs.
TEST(WakerTest, WakeUpsFromAWorkerRunOnTheWakersThreadOnceEach) {
    int runs = 0;
    bool onWakersThread = true;
    Waker waker([&] {
        ++runs;
        onWakersThread = onWakersThread && QThread::currentThread() == qApp->thread();
    });
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            waker.wake();
    });
    worker.join();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(runEventsUntil([&] { return runs == 3; }, 5s));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(onWakersThread);
}

// A waker that goes before its wake-ups are delivered takes them with it.
TEST(WakerTest, WakeUpsPendingWhenTheWakerGoesAreDropped) {
    int runs = 0;
    {
        Waker waker([&] { ++runs; });
        std::thread([&] { waker.wake(); }).join();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}

} // namespace
