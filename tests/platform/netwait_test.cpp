/*
 * Checks waitForDescriptor on a local socket pair. It returns 1 when the descriptor is ready, and
 * 0 with errno ETIMEDOUT when time runs out. It returns -1 with errno ECANCELED when the current
 * thread's installed CancelToken is cancelled, even if data is already waiting. ScopedCancelToken
 * installs a token for its scope and restores the thread's previous state on exit. waitsCancelled
 * reports whether the installed token is cancelled.
 */
#include "platform/netwait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Owns two connected descriptors and closes both on destruction; a byte written to one makes the
// other readable.
class SocketPair {
  public:
    SocketPair() { socketpair(AF_UNIX, SOCK_STREAM, 0, fds_); }
    ~SocketPair() {
        close(fds_[0]);
        close(fds_[1]);
    }
    int reader() const { return fds_[0]; }
    // ASSERT in a void function ends only send itself when the write fails.
    void send() const { ASSERT_EQ(write(fds_[1], "x", 1), 1); }

  private:
    int fds_[2] = {-1, -1};
};

TEST(NetWaitTest, AWaitEndsReadyOutOfTimeOrCancelled) {
    struct Case {
        const char *name;
        bool data;
        bool cancelled;
        int result;
        int error;
    } cases[] = {
        {"data waiting", true, false, 1, 0},
        {"nothing within the time", false, false, 0, ETIMEDOUT},
        {"cancelled, nothing waiting", false, true, -1, ECANCELED},
        {"cancelled, data waiting", true, true, -1, ECANCELED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SocketPair pair;
        if (c.data) pair.send();
        CancelToken token;
        // Cancelled before the wait starts; the last case shows cancellation wins over data that
        // is ready.
        if (c.cancelled) token.cancel();
        const ScopedCancelToken installed(token);
        // Cleared so the errno check reads what this wait set.
        errno = 0;
        // Waits up to 20 ms for input.
        EXPECT_EQ(waitForDescriptor(pair.reader(), POLLIN, 20), c.result);
        if (c.error) {
            EXPECT_EQ(errno, c.error);
        }
        EXPECT_EQ(waitsCancelled(), c.cancelled);
    }
    // After the loop every scope has ended, so this thread has no token installed.
    EXPECT_EQ(currentCancelToken(), nullptr); // the scope put the thread back as it was
}

TEST(NetWaitTest, CancellingFromAnotherThreadEndsAWaitWithoutATimeLimit) {
    SocketPair pair; // nothing is ever sent
    CancelToken token;
    int result = 1;
    int error = 0;
    std::atomic<bool> waiting{false};
    std::thread waiter([&] {
        const ScopedCancelToken installed(token);
        waiting = true;
        // A time-out of -1 means no limit, so only the cancel from the main thread can end this
        // wait.
        result = waitForDescriptor(pair.reader(), POLLIN, -1);
        error = errno;
    });
    while (!waiting)
        std::this_thread::yield();
    token.cancel();
    waiter.join();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(error, ECANCELED);
}

} // namespace
