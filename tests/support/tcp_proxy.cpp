/*
 * One thread runs State::run, a poll loop over the listening socket, an eventfd and both sockets
 * of every forwarded connection. Bytes from a client go straight to its target. Bytes from a
 * target become Chunks with due times from nextDelay and reach the client only when due, in order.
 * The test's thread shares only the mutex-guarded delay settings and the two atomic counters. The
 * destructor sets stopping and writes to the eventfd so a blocked poll returns, then joins the
 * thread before closing the descriptors.
 */
#include "support/tcp_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <list>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int listenOnLoopback(int &port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address has port 0, so the kernel picks a free port; getsockname then reads which
    // one it chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
        listen(fd, 16) != 0 || getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        throw std::runtime_error("TcpProxy: cannot listen on 127.0.0.1");
    port = ntohs(address.sin_port);
    return fd;
}

int connectToLoopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0) close(fd);
    return -1;
}

bool sendAll(int fd, const char *data, size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL makes a send to a peer that has closed return an error instead of raising
        // SIGPIPE. A partial send advances the pointer and loops.
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

struct Chunk {
    std::string bytes; // empty: the target has closed
    Clock::time_point due;
};

// Both sockets of one connection. Erasing a Pair from the list closes them through its destructor.
struct Pair {
    int client = -1;
    int target = -1;
    std::deque<Chunk> toClient;
    Clock::time_point lastDue{};
    bool targetClosed = false;
    ~Pair() {
        if (client >= 0) close(client);
        if (target >= 0) close(target);
    }
};

} // namespace

struct TcpProxy::State {
    int targetPort = 0;
    int port = 0;
    int listener = -1;
    int wake = -1;
    std::atomic<bool> stopping{false};
    std::atomic<int> accepted{0};
    std::atomic<int> closedByClient{0};

    std::mutex lock;
    Delay shortest{0}, longest{0};
    std::mt19937 random{1};

    std::thread thread;

    Delay nextDelay() {
        std::lock_guard guard(lock);
        // An empty or reversed range gives shortest. Otherwise the pick is inclusive, so 10 to 30
        // ms gives any whole count from 10 to 30.
        if (longest <= shortest) return shortest;
        std::uniform_int_distribution<long> pick(shortest.count(), longest.count());
        return Delay(pick(random));
    }

    void run() {
        std::list<Pair> pairs;
        std::vector<char> buffer(64 * 1024);
        while (!stopping.load()) {
            // Hand on what is due; find how long until the next chunk is.
            int timeout = -1;
            const auto now = Clock::now();
            for (auto it = pairs.begin(); it != pairs.end();) {
                bool drop = false;
                while (!it->toClient.empty() && it->toClient.front().due <= now) {
                    Chunk &chunk = it->toClient.front();
                    // An empty chunk marks the target's end. It is reached only after every
                    // earlier chunk has been sent, so the client gets the whole reply before the
                    // pair is dropped.
                    if (chunk.bytes.empty() ||
                        !sendAll(it->client, chunk.bytes.data(), chunk.bytes.size())) {
                        drop = true; // the target closed, or the client is gone
                        break;
                    }
                    it->toClient.pop_front();
                }
                if (drop) {
                    it = pairs.erase(it);
                    continue;
                }
                if (!it->toClient.empty()) {
                    // The wait is rounded up: a chunk 2.3 ms away gives a 3 ms timeout, so poll
                    // does not return just before the chunk is due and loop again. With no chunk
                    // pending, timeout stays -1 and poll waits for a socket or the eventfd.
                    const auto wait =
                        std::chrono::ceil<std::chrono::milliseconds>(it->toClient.front().due - now)
                            .count();
                    timeout = timeout < 0 ? int(wait) : std::min(timeout, int(wait));
                }
                ++it;
            }

            // Slots 0 and 1 hold the listener and the eventfd; pair k then takes slot 2 + 2k for
            // its client and 3 + 2k for its target. A closed target gets fd -1, which poll skips;
            // a socket at end of file would otherwise report readable on every pass.
            std::vector<pollfd> fds{{listener, POLLIN, 0}, {wake, POLLIN, 0}};
            for (const Pair &p : pairs) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.targetClosed ? -1 : p.target, POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;

            size_t i = 2;
            // Walks the pairs in the order fds was built. The order still matches because new
            // pairs are added only by the accept below, after this walk.
            for (auto it = pairs.begin(); it != pairs.end(); i += 2) {
                bool drop = false;
                if (fds[i].revents) {
                    const ssize_t n = recv(it->client, buffer.data(), buffer.size(), 0);
                    if (n > 0) {
                        drop = !sendAll(it->target, buffer.data(), size_t(n));
                    } else if (n == 0 || errno != EINTR) { // the client hung up
                        ++closedByClient;
                        drop = true;
                    }
                }
                if (!drop && fds[i + 1].revents) {
                    const ssize_t n = recv(it->target, buffer.data(), buffer.size(), 0);
                    if (n >= 0 || errno != EINTR) {
                        // A reply, or the target's end (passed on as an empty chunk).
                        const auto due = std::max(Clock::now() + nextDelay(), it->lastDue);
                        it->lastDue = due;
                        it->toClient.push_back(
                            {std::string(buffer.data(), n > 0 ? size_t(n) : 0), due});
                        if (n <= 0) it->targetClosed = true;
                    }
                }
                it = drop ? pairs.erase(it) : std::next(it);
            }
            if (fds[0].revents) {
                const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    ++accepted;
                    Pair &p = pairs.emplace_back();
                    p.client = client;
                    p.target = connectToLoopback(targetPort);
                    // The Pair's destructor closes the client socket, which accepted has already
                    // counted.
                    if (p.target < 0) pairs.pop_back(); // nothing to forward to: hang up
                }
            }
        }
    }
};

TcpProxy::TcpProxy(int targetPort, Delay delay) : state_(std::make_unique<State>()) {
    state_->targetPort = targetPort;
    // The descriptors and delays are set before the thread starts, since run() reads the
    // descriptors without the lock.
    state_->listener = listenOnLoopback(state_->port);
    state_->wake = eventfd(0, EFD_CLOEXEC);
    setDelay(delay);
    // The thread holds a raw State pointer; the destructor joins it before state_ frees the State.
    state_->thread = std::thread([s = state_.get()] { s->run(); });
}

TcpProxy::~TcpProxy() {
    state_->stopping = true;
    const std::uint64_t one = 1;
    // Without the wake, a poll with no pending chunks could wait forever and join would never
    // return, so a failed write ends the program.
    if (write(state_->wake, &one, sizeof one) < 0) std::terminate();
    state_->thread.join();
    close(state_->listener);
    close(state_->wake);
}

int TcpProxy::port() const {
    return state_->port;
}

void TcpProxy::setDelay(Delay shortest, Delay longest, std::uint32_t seed) {
    std::lock_guard guard(state_->lock);
    state_->shortest = shortest;
    state_->longest = longest;
    state_->random.seed(seed);
}

int TcpProxy::accepted() const {
    return state_->accepted.load();
}

int TcpProxy::closedByClient() const {
    return state_->closedByClient.load();
}
