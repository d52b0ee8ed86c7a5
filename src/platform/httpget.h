// One HTTP GET on a thread of its own, for requests the window must not wait for.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class HttpGet {
  public:
    struct Result {
        bool ok = false;  // an answer with a status from 200 to 299, read whole
        long status = 0;  // the HTTP status, 0 when there was no answer
        std::string body; // the body as received (empty unless ok)
        std::string error;
    };

    // Starts the request. It fails when it has not ended after `timeout` (connection included),
    // on any connection error, on a status outside 200 to 299, and when the body grows beyond
    // `maxBody` bytes. Redirects are followed.
    HttpGet(std::string url, std::chrono::milliseconds timeout, std::size_t maxBody);
    // Cancels a request still running: the thread ends at once, whatever the network does.
    ~HttpGet();
    HttpGet(const HttpGet &) = delete;
    HttpGet &operator=(const HttpGet &) = delete;

    // The result once the request has ended; nothing before. Any thread may ask.
    std::optional<Result> result() const;

  private:
    void run(std::string url, std::chrono::milliseconds timeout, std::size_t maxBody);

    void *multi_ = nullptr; // CURLM*, made before the thread starts and freed after it ended
    std::atomic<bool> cancelled_{false};
    mutable std::mutex mutex_;
    std::optional<Result> result_;
    std::thread thread_;
};
