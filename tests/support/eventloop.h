// Running the event loop in tests and benchmarks, and watching that it keeps running.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>

// Runs the event loop until `done` holds or `limit` has passed; returns done().
inline bool runEventsUntil(const std::function<bool()> &done, std::chrono::milliseconds limit) {
    if (done()) return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(2);
    deadline.start(limit);
    loop.exec();
    return done();
}

// A timer that fires every `interval` while the event loop runs: how often it fired, and the
// longest time between two of its ticks (or since it started), which is the longest time the
// window could not answer the user.
class LoopWatch {
  public:
    explicit LoopWatch(std::chrono::milliseconds interval = std::chrono::milliseconds(5)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        clock_.start();
        timer_.start(interval);
    }
    int ticks() const { return ticks_; }
    std::chrono::milliseconds longestGap() const { return std::chrono::milliseconds(longest_); }
    // Counts the time since the last tick as well: a stall still going on when asked.
    void finish() { tick(); }

  private:
    void tick() {
        const qint64 now = clock_.elapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
        ++ticks_;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    int ticks_ = 0;
};
