// A TCP proxy on 127.0.0.1 for tests of slow networks: it forwards each connection to a
// target port and holds what the target sends back for a delay before passing it on. It runs
// on a thread of its own, so it goes on forwarding while the test's thread is blocked.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

class TcpProxy {
  public:
    using Delay = std::chrono::milliseconds;

    // Forwards to 127.0.0.1:`targetPort`; replies are held for `delay`.
    explicit TcpProxy(int targetPort, Delay delay = Delay(0));
    ~TcpProxy();
    TcpProxy(const TcpProxy &) = delete;
    TcpProxy &operator=(const TcpProxy &) = delete;

    int port() const; // where clients connect

    // Each chunk of a reply is held for a delay drawn evenly from [shortest, longest]
    // (from a generator seeded with `seed`), never overtaking an earlier chunk.
    void setDelay(Delay shortest, Delay longest, std::uint32_t seed = 1);
    void setDelay(Delay delay) { setDelay(delay, delay); }

    // Connections accepted so far, and how many of them the client has closed.
    int accepted() const;
    int closedByClient() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};
