// Ports on 127.0.0.1 for tests of servers that cannot be reached.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A socket bound to a free port on 127.0.0.1 for as long as this object lives, listening or
// not; port() is 0 if no port could be had.
class LoopbackSocket {
  public:
    LoopbackSocket(const LoopbackSocket &) = delete;
    LoopbackSocket &operator=(const LoopbackSocket &) = delete;
    ~LoopbackSocket() {
        if (fd_ >= 0) close(fd_);
    }
    int port() const { return port_; }

  protected:
    explicit LoopbackSocket(bool listens) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr *>(&address), size) == 0 &&
            (!listens || listen(fd_, 16) == 0) &&
            getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
    }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// A port that refuses connections: the socket is bound but never listens, so no other process
// (a parallel test's server, say) can take the port meanwhile.
class ClosedPort : public LoopbackSocket {
  public:
    ClosedPort() : LoopbackSocket(false) {}
};

// A peer that takes connections and never says a word: the socket listens, the system
// completes every handshake, and nothing is ever accepted, read or written.
class SilentPeer : public LoopbackSocket {
  public:
    SilentPeer() : LoopbackSocket(true) {}
};
