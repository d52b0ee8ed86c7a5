#include "platform/hostip.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

QStringList systemAddresses(const QString &name) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *result = nullptr;
    QStringList addresses;
    if (getaddrinfo(name.toUtf8().constData(), nullptr, &hints, &result) != 0) return addresses;
    for (const addrinfo *a = result; a; a = a->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void *raw = nullptr;
        if (a->ai_family == AF_INET)
            raw = &reinterpret_cast<const sockaddr_in *>(a->ai_addr)->sin_addr;
        else if (a->ai_family == AF_INET6)
            raw = &reinterpret_cast<const sockaddr_in6 *>(a->ai_addr)->sin6_addr;
        if (raw && inet_ntop(a->ai_family, raw, text, sizeof text)) {
            const QString address = QString::fromLatin1(text);
            if (!addresses.contains(address)) addresses << address;
        }
    }
    freeaddrinfo(result);
    return addresses;
}

std::mutex resolverLock;
std::shared_ptr<const HostResolver> installedResolver;

std::shared_ptr<const HostResolver> currentResolver() {
    std::lock_guard lock(resolverLock);
    if (!installedResolver)
        installedResolver = std::make_shared<const HostResolver>(systemAddresses);
    return installedResolver;
}

bool isAddress(int family, const QString &text) {
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(family, text.toLatin1().constData(), buffer) == 1;
}

// IPv4 first: the server listens there for certain; an IPv6-only name still has its address.
std::optional<QString> pickAddress(const QStringList &addresses) {
    for (const QString &a : addresses)
        if (isAddress(AF_INET, a)) return a;
    for (const QString &a : addresses)
        if (isAddress(AF_INET6, a)) return a;
    return std::nullopt;
}

// What a look-up thread hands the thread that waits for it. The waiter may give up first;
// whichever of the two ends last frees it.
struct Lookup {
    std::mutex lock;
    QStringList addresses;
    int done = -1; // an eventfd, readable once the look-up has ended
    Lookup() : done(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Lookup() {
        if (done >= 0) close(done);
    }
};

} // namespace

HostResolver setHostResolver(HostResolver resolver) {
    auto replacement = std::make_shared<const HostResolver>(
        resolver ? std::move(resolver) : HostResolver(systemAddresses));
    std::lock_guard lock(resolverLock);
    const std::shared_ptr<const HostResolver> previous = std::move(installedResolver);
    installedResolver = std::move(replacement);
    return previous ? *previous : HostResolver(systemAddresses);
}

std::optional<QString> resolveHost(const QString &name, WaitClock::time_point deadline) {
    if (isAddress(AF_INET, name) || isAddress(AF_INET6, name)) return name;
    if (name.isEmpty() || waitsCancelled()) return std::nullopt;
    auto lookup = std::make_shared<Lookup>();
    if (lookup->done < 0) return std::nullopt;
    try {
        std::thread([lookup, resolver = currentResolver(), name] {
            QStringList found = (*resolver)(name);
            std::lock_guard lock(lookup->lock);
            lookup->addresses = std::move(found);
            const std::uint64_t one = 1;
            if (write(lookup->done, &one, sizeof one) < 0) return; // a fresh eventfd takes it
        }).detach();
    } catch (const std::system_error &) {
        return std::nullopt; // no thread to look it up with
    }
    if (waitForDescriptor(lookup->done, POLLIN, millisecondsUntil(deadline)) <= 0)
        return std::nullopt; // out of time or cancelled: the thread ends on its own
    std::lock_guard lock(lookup->lock);
    return pickAddress(lookup->addresses);
}
