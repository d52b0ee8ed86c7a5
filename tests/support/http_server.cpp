/*
 * Serves one fixed HTTP reply on a loopback port that the kernel picks, handling one connection at
 * a time on a background thread. The constructor binds the socket and starts serve(), which polls
 * the listener every 50 ms so that it notices stopping_. Each accepted connection goes through
 * answer(), which reads up to the end of the headers, records the request line, and then replies
 * after the delay or holds the connection. mutex_ guards stopping_, released_ and requests_, and
 * changed_ wakes a waiting answer when the destructor or release() sets a flag.
 */
#include "support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

TestHttpServer::TestHttpServer(Reply reply) : reply_(std::move(reply)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The zeroed address asks for port 0, so the kernel picks a free port, which getsockname reads
    // back; on any failure port_ stays 0 and the thread still starts.
    if (listener_ >= 0 && bind(listener_, reinterpret_cast<sockaddr *>(&address), size) == 0 &&
        listen(listener_, 8) == 0 &&
        getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

TestHttpServer::~TestHttpServer() {
    {
        std::lock_guard lock(mutex_);
        // Setting the flag under the lock means a waiter cannot miss it between checking its
        // predicate and going to sleep.
        stopping_ = true;
    }
    changed_.notify_all();
    // Because connections are answered one after another, a held or delayed answer ends here when
    // the stopping_ wake-up reaches it; the join comes before the listener is closed, so serve
    // never polls a closed descriptor.
    thread_.join();
    if (listener_ >= 0) close(listener_);
}

QString TestHttpServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

std::vector<std::string> TestHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void TestHttpServer::release() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

bool TestHttpServer::wait(std::chrono::milliseconds delay, bool untilReleased) {
    std::unique_lock lock(mutex_);
    if (untilReleased) {
        // released_ is never reset, so after release() every later held connection also returns at
        // once, and is closed unanswered.
        changed_.wait(lock, [this] { return stopping_ || released_; });
        return false;
    }
    // wait_for yields true only when stopping_ became true, so this returns false exactly when
    // stopping; with a zero delay it returns at once.
    return !changed_.wait_for(lock, delay, [this] { return stopping_; });
}

void TestHttpServer::serve() {
    while (true) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, 50) <= 0) continue; // looks at stopping_ again every 50 ms
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        answer(connection);
        close(connection);
    }
}

void TestHttpServer::answer(int connection) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd readable{connection, POLLIN, 0};
        // Two seconds without data drops the connection unrecorded.
        if (poll(&readable, 1, 2000) <= 0) return;
        const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        request.append(buffer, std::size_t(n));
    }
    {
        std::lock_guard lock(mutex_);
        // Only the request line is kept; anything after the headers is never read.
        requests_.push_back(request.substr(0, request.find("\r\n")));
    }
    if (reply_.hold) {
        wait({}, true);
        return;
    }
    if (!wait(reply_.delay, false)) return;
    // The reason phrase depends only on the status: 200 gives "HTTP/1.1 200 OK", and 404 gives
    // "HTTP/1.1 404 Error".
    std::string head =
        "HTTP/1.1 " + std::to_string(reply_.status) + (reply_.status < 400 ? " OK" : " Error") +
        "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(reply_.body.size()) +
        "\r\nConnection: close\r\n\r\n";
    const std::string whole = head + reply_.body;
    std::size_t sent = 0;
    while (sent < whole.size()) {
        // The client may hang up early (a body it does not want): no SIGPIPE then.
        const ssize_t n = send(connection, whole.data() + sent, whole.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += std::size_t(n);
    }
}
