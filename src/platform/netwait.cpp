#include "platform/netwait.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
thread_local CancelToken *tlToken = nullptr;
} // namespace

CancelToken::CancelToken() {
    fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

CancelToken::~CancelToken() {
    if (fd_ >= 0) close(fd_);
}

void CancelToken::cancel() {
    cancelled_.store(true, std::memory_order_release);
    const std::uint64_t one = 1;
    // An eventfd counter does not fill up with the few cancels a token sees.
    if (fd_ >= 0 && write(fd_, &one, sizeof one) < 0) return;
}

ScopedCancelToken::ScopedCancelToken(CancelToken &token) : previous_(tlToken) {
    tlToken = &token;
}

ScopedCancelToken::~ScopedCancelToken() {
    tlToken = previous_;
}

CancelToken *currentCancelToken() {
    return tlToken;
}

bool waitsCancelled() {
    return tlToken && tlToken->cancelled();
}

int millisecondsUntil(WaitClock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - WaitClock::now()).count();
    return left <= 0 ? 0 : left > INT32_MAX ? INT32_MAX : int(left);
}

int waitForDescriptor(int fd, short events, int timeoutMs) {
    const CancelToken *token = tlToken;
    const auto deadline =
        WaitClock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (token && token->cancelled()) {
            errno = ECANCELED;
            return -1;
        }
        pollfd fds[2] = {{fd, events, 0}, {token ? token->descriptor() : -1, POLLIN, 0}};
        const int limit = timeoutMs < 0 ? -1 : millisecondsUntil(deadline);
        const int ready = poll(fds, token ? 2 : 1, limit);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (token && fds[1].revents) {
            errno = ECANCELED;
            return -1;
        }
        if (ready == 0) {
            errno = ETIMEDOUT;
            return 0;
        }
        return ready;
    }
}
