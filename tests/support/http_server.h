// A small HTTP server on 127.0.0.1 for tests of the program's web requests: it answers every
// request with one reply (a status, a body, after a delay, or not at all until released) and
// records the request lines it received. It runs on a thread of its own; destroying it ends
// every connection at once.
#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TestHttpServer {
  public:
    struct Reply {
        int status = 200;
        std::string body;
        std::chrono::milliseconds delay{0}; // before the answer is sent
        bool hold = false;                  // no answer at all until release() or the end
    };

    explicit TestHttpServer(Reply reply);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer &) = delete;
    TestHttpServer &operator=(const TestHttpServer &) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>", a base address without a trailing slash.
    QString baseUrl() const;
    // The request lines received so far ("GET /path HTTP/1.1").
    std::vector<std::string> requests() const;
    // Lets held connections go (they are closed without an answer).
    void release();

  private:
    void serve();
    void answer(int connection);
    // Waits up to `delay`; false when the server is stopping or the hold was released.
    bool wait(std::chrono::milliseconds delay, bool untilReleased);

    const Reply reply_;
    int listener_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    bool released_ = false;
    std::vector<std::string> requests_;
    std::thread thread_;
};
