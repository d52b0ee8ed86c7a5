/*
 * Fetches one URL with libcurl on a thread of its own. The constructor starts run(), which drives
 * the transfer through a multi handle, collects the body up to a size limit and finally stores a
 * Result under mutex_; result() copies it and gives nothing until then. The destructor sets
 * cancelled_ and wakes the multi handle's poll so run() ends early, then joins before freeing the
 * handle run() used.
 */
#include "platform/httpget.h"

#include <curl/curl.h>

namespace {

struct Body {
    std::string data;
    std::size_t limit;
};

std::size_t collect(char *bytes, std::size_t size, std::size_t count, void *userdata) {
    auto *body = static_cast<Body *>(userdata);
    const std::size_t n = size * count;
    // Returning less than was handed in makes curl abort with a write error: with a limit of 1000
    // and 900 bytes held, a 200-byte chunk ends the transfer.
    if (body->data.size() + n > body->limit) return 0; // too long: ends the transfer
    body->data.append(bytes, n);
    return n;
}

} // namespace

HttpGet::HttpGet(std::string url, std::chrono::milliseconds timeout, std::size_t maxBody) {
    // Once per process, before any thread uses the library.
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // Created here rather than in run() so the destructor can wake it; if it fails, run() reports
    // that the library could not start.
    multi_ = curl_multi_init();
    thread_ =
        std::thread([this, url = std::move(url), timeout, maxBody] { run(url, timeout, maxBody); });
}

HttpGet::~HttpGet() {
    cancelled_.store(true, std::memory_order_release);
    if (multi_) curl_multi_wakeup(static_cast<CURLM *>(multi_));
    thread_.join();
    if (multi_) curl_multi_cleanup(static_cast<CURLM *>(multi_));
}

std::optional<HttpGet::Result> HttpGet::result() const {
    std::lock_guard lock(mutex_);
    return result_;
}

void HttpGet::run(std::string url, std::chrono::milliseconds timeout, std::size_t maxBody) {
    Result result;
    Body body{{}, maxBody};
    auto *multi = static_cast<CURLM *>(multi_);
    CURL *easy = curl_easy_init();
    if (!multi || !easy) {
        result.error = "the HTTP library could not be started";
    } else {
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        // This limit covers the whole transfer, redirects included.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(timeout.count()));
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L); // no signals on a thread
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        curl_multi_add_handle(multi, easy);
        CURLcode code = CURLE_OK;
        // Starts at 1 so a cancel before the first perform is reported as cancelled.
        int running = 1;
        // The wait ends at curl's own time-outs, on network activity, or when the destructor
        // wakes it to cancel.
        while (!cancelled_.load(std::memory_order_acquire)) {
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                code = CURLE_FAILED_INIT;
                break;
            }
            if (!running) {
                int left = 0;
                // Drains every message; the DONE of the only handle carries the transfer's result.
                while (CURLMsg *message = curl_multi_info_read(multi, &left))
                    if (message->msg == CURLMSG_DONE) code = message->data.result;
                break;
            }
            // Waits at most a second; curl_multi_wakeup from the destructor ends it at once.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // Status stays 0 when no response arrived.
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
        if (cancelled_.load(std::memory_order_acquire) && running) {
            result.error = "cancelled";
        } else if (code != CURLE_OK) {
            result.error = curl_easy_strerror(code);
        } else if (result.status < 200 || result.status > 299) {
            result.error = "HTTP status " + std::to_string(result.status);
        } else {
            result.ok = true;
            result.body = std::move(body.data);
        }
        curl_multi_remove_handle(multi, easy);
    }
    if (easy) curl_easy_cleanup(easy);
    // Published only when complete, so result() never sees a partial body.
    std::lock_guard lock(mutex_);
    result_ = std::move(result);
}
