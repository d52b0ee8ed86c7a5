// Network waits that another thread can end at once.
//
// A thread that waits on the network (a server's reply, a connect, a host look-up) runs under
// a CancelToken; cancelling the token from any thread ends the waits of the thread it is
// installed on, the current one and every later one, so a worker blocked on a server that
// stopped answering can be ended when the program closes.
#pragma once

#include <atomic>
#include <chrono>

class CancelToken {
  public:
    CancelToken();
    ~CancelToken();
    CancelToken(const CancelToken &) = delete;
    CancelToken &operator=(const CancelToken &) = delete;

    // Thread-safe; a cancelled token stays cancelled.
    void cancel();
    bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }
    // Readable while cancelled: the descriptor waits poll alongside their own.
    int descriptor() const { return fd_; }

  private:
    int fd_ = -1;
    std::atomic<bool> cancelled_{false};
};

// Installs `token` as the calling thread's for the lifetime of this object.
class ScopedCancelToken {
  public:
    explicit ScopedCancelToken(CancelToken &token);
    ~ScopedCancelToken();
    ScopedCancelToken(const ScopedCancelToken &) = delete;
    ScopedCancelToken &operator=(const ScopedCancelToken &) = delete;

  private:
    CancelToken *previous_;
};

// The calling thread's token, or null.
CancelToken *currentCancelToken();

// True when the calling thread's token has been cancelled.
bool waitsCancelled();

using WaitClock = std::chrono::steady_clock;

// Milliseconds from now until `deadline`, never negative.
int millisecondsUntil(WaitClock::time_point deadline);

// Waits until `fd` is ready for `events` (poll(2) events) or `timeoutMs` milliseconds have
// passed (-1: no limit). Returns poll's count (> 0: ready), 0 when the time ran out (errno
// ETIMEDOUT), -1 with errno ECANCELED when the calling thread's token was cancelled, or -1
// with poll's errno.
int waitForDescriptor(int fd, short events, int timeoutMs);
