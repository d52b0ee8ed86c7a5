/*
 * Checks resolveHost. Literal IPv4 or IPv6 addresses come back without a look-up. A name gets its
 * first IPv4 answer, or its only IPv6 answer. An unusable answer, an unknown name or an empty name
 * gives nullopt. TestResolver stands in for the system's resolver and counts look-ups per name,
 * which lets each case prove whether a query was made. The last test shows that a look-up which
 * never answers ends at the deadline, or when the waiting thread's installed CancelToken is
 * cancelled.
 */
#include "platform/hostip.h"
#include "support/resolver.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(ResolveHostTest, LiteralsNeedNoLookUpNamesGiveTheirIpv4AddressFirst) {
    TestResolver resolver;
    resolver.add("both.kelvaro.test", {"2001:db8::1", "10.0.0.7", "10.0.0.8"});
    resolver.add("six.kelvaro.test", {"2001:db8::2"});
    resolver.add("junk.kelvaro.test", {"not an address"});
    struct Case {
        QString name;
        std::optional<QString> address;
        int lookUps;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1", 0},
        {"10.1.2.3", "10.1.2.3", 0},
        {"::1", "::1", 0},
        {"both.kelvaro.test", "10.0.0.7", 1},
        {"six.kelvaro.test", "2001:db8::2", 1},
        {"junk.kelvaro.test", std::nullopt, 1},
        {"nowhere.kelvaro.test", std::nullopt, 1},
        {"", std::nullopt, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(resolveHost(c.name, WaitClock::now() + 60s), c.address);
        EXPECT_EQ(resolver.calls(c.name), c.lookUps);
    }
}

TEST(ResolveHostTest, TheSystemsResolverFindsLocalhostInTheHostsFile) {
    EXPECT_EQ(resolveHost("localhost", WaitClock::now() + 60s), QStringLiteral("127.0.0.1"));
}

TEST(ResolveHostTest, ALookUpThatIsNeverAnsweredEndsAtTheDeadlineOrWhenCancelled) {
    TestResolver resolver;
    resolver.add("slow.kelvaro.test", {"10.0.0.9"});
    resolver.hang("slow.kelvaro.test");
    // The hung look-up is abandoned once 50 ms pass, and the result is nullopt.
    EXPECT_EQ(resolveHost("slow.kelvaro.test", WaitClock::now() + 50ms), std::nullopt);

    // No deadline in sight: the waiting thread is cancelled from this one.
    CancelToken token;
    // Starts as a non-empty value, so nullopt at the end proves the waiter's call actually
    // returned.
    std::optional<QString> found = QStringLiteral("unchanged");
    std::thread waiter([&] {
        const ScopedCancelToken installed(token);
        found = resolveHost("slow.kelvaro.test", WaitClock::now() + 24h);
    });
    // The 50 ms attempt above was the first call for this name, so a count of two means the
    // waiter's look-up has begun before the token is cancelled.
    while (resolver.calls("slow.kelvaro.test") < 2)
        std::this_thread::sleep_for(1ms);
    token.cancel();
    waiter.join();
    EXPECT_EQ(found, std::nullopt);

    // Once the resolver answers, the name has its address again.
    resolver.release();
    // A fresh call after release reaches the resolver again and gets the address, so the cancelled
    // look-up left no cached failure.
    EXPECT_EQ(resolveHost("slow.kelvaro.test", WaitClock::now() + 60s), "10.0.0.9");
}

} // namespace
