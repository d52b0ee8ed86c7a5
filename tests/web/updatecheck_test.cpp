/*
 * Tests the update check at three levels: the rule that decides whether a fetched answer names a
 * version newer than our own, the HttpGet request class against a local test server, and the
 * window's timer-driven check. HttpGet runs on its own and is polled through result() while Qt
 * events are processed. In the window tests, Timer1 starts the fetch and arms Timer3, and Timer3
 * later evaluates whatever answer has arrived. Only a newer version leads to one information
 * message and one opened website, and the check runs once per window.
 */
#include "platform/httpget.h"
#include "support/fixture.h"
#include "support/http_server.h"
#include "support/ports.h"
#include "web/versioncheck.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

using namespace std::chrono_literals;

// Our own version is 3250 throughout. Whitespace, a byte-order mark and control characters around
// a single decimal number are tolerated. A dotted version, a second number, a sign, a hex or
// dollar prefix, an overflow or non-ASCII digits all count as not newer.
TEST(VersionRule, OnlyADecimalNumberAboveOurOwnIsNewer) {
    const struct {
        QString answer;
        bool newer;
    } cases[] = {
        {"3251", true},
        {"3250", false}, // equal is not newer
        {"3300\n", true},
        {" \t3300\r\n", true},
        {QString(QChar(0xFEFF)) + "3300", true}, // a byte-order mark before the number
        {QString(QChar(0)) + "3300" + QChar(0x1B), true},
        {"3.3.0.0", false},
        {"", false}, // no answer counts as 10
        {"10", false},
        {"abc", false},
        {"3300 3400", false},
        {"0x1000", false},
        {"$FFFF", false},
        {"-3300", false},
        {"99999999999", false}, // too large for an integer
        {"３３００", false},    // full-width digits are no decimal number here
    };
    for (const auto &c : cases) {
        // Labels any failing expectation with the answer being tested, so a failure names its
        // case.
        SCOPED_TRACE(c.answer.toStdString());
        EXPECT_EQ(versioncheck::announcesNewer(c.answer, 3250), c.newer);
    }
}

// Waits, letting window messages run, until the request has ended; false after `limit`.
bool waitForResult(const HttpGet &get, std::chrono::milliseconds limit = 10s) {
    QElapsedTimer clock;
    clock.start();
    // result() stays empty until the request has ended, whether it succeeded or failed.
    while (!get.result()) {
        if (clock.elapsed() > limit.count()) return false;
        // Each pass runs pending events for at most 20 ms, so the clock is checked again at least
        // that often.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A non-2xx status is a failure that keeps its status but drops the body. A body over the size
// limit is a failure with status 200 and an empty body. A refused connection is a failure with
// status 0.
TEST(HttpGetTest, AnswersStatusesAndFailures) {
    ClosedPort closed;
    const struct {
        const char *name;
        TestHttpServer::Reply reply;
        bool ok;
        long status;
        std::string body;
    } cases[] = {
        {"good answer", {200, "3251\n"}, true, 200, "3251\n"},
        {"empty body", {200, ""}, true, 200, ""},
        {"server error", {500, "3300"}, false, 500, ""},
        {"not found", {404, "3300"}, false, 404, ""},
        {"ten megabytes", {200, std::string(10 << 20, '7')}, false, 200, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server(c.reply);
        // The limit is 64 * 1024 = 65536 bytes; the "ten megabytes" body of 10 << 20 = 10485760
        // bytes is far above it.
        HttpGet get((server.baseUrl() + "/soft/ver.php?t=kvro").toStdString(), 3s, 64 * 1024);
        ASSERT_TRUE(waitForResult(get));
        const HttpGet::Result r = *get.result();
        EXPECT_EQ(r.ok, c.ok) << r.error;
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
        // Exactly one request reaches the server per HttpGet, with the path and query passed
        // through unchanged.
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0], "GET /soft/ver.php?t=kvro HTTP/1.1");
    }
    HttpGet refused("http://127.0.0.1:" + std::to_string(closed.port()) + "/", 3s, 1024);
    ASSERT_TRUE(waitForResult(refused));
    EXPECT_FALSE(refused.result()->ok);
    EXPECT_EQ(refused.result()->status, 0);
}

TEST(HttpGetTest, AnAnswerLaterThanTheTimeOutIsAFailureAtTheTimeOut) {
    // The server answers only after 6 s, while the request's time-out is 3 s.
    TestHttpServer server({200, "3300", 6s});
    QElapsedTimer clock;
    clock.start();
    HttpGet get(server.baseUrl().toStdString() + "/", 3s, 1024);
    ASSERT_TRUE(waitForResult(get));
    EXPECT_FALSE(get.result()->ok);
    // 2900 rather than 3000 leaves room for timer slack.
    EXPECT_GE(clock.elapsed(), 2900);
    EXPECT_LT(clock.elapsed(), 5000); // not when the server finally answers
}

TEST(HttpGetTest, DestroyingARunningRequestDoesNotWaitForTheNetwork) {
    TestHttpServer server({200, "3300", 0ms, true}); // never answers
    QElapsedTimer clock;
    {
        HttpGet get(server.baseUrl().toStdString() + "/", 3s, 1024);
        // Waiting until the server has seen the request makes sure the destructor meets a request
        // that is already running, not one still connecting.
        while (server.requests().empty())
            std::this_thread::sleep_for(5ms);
        clock.start();
    }
    // The request would otherwise run until its 3 s time-out, so 500 ms shows the destructor did
    // not wait for it.
    EXPECT_LT(clock.elapsed(), 500);
}

class UpdateCheckTest : public KelvaroTest {
  protected:
    // The window with the product website at `server`; start-up messages (no library here)
    // are set aside.
    TForm2 &form(const QString &site) {
        // The site must be set before makeForm, so the window it builds uses this server.
        config.productSite = site;
        TForm2 &f = makeForm();
        dialogs.messages.clear();
        shell.opened.clear();
        return f;
    }
    // Timer1 fires, as 20 seconds after start.
    void fireTimer1(TForm2 &f) {
        EXPECT_TRUE(f.Timer1->isActive());
        EXPECT_EQ(f.Timer1->interval(), 20000);
        EXPECT_FALSE(f.Timer3->isActive());
        // With an interval of 0 the active timer fires on the next event pass. The loop relies on
        // Timer1 no longer being active once it has fired.
        f.Timer1->setInterval(0);
        while (f.Timer1->isActive())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Firing Timer1 must have started the fetch and armed Timer3 with 8000 ms.
        ASSERT_NE(f.versionFetch(), nullptr);
        EXPECT_TRUE(f.Timer3->isActive());
        EXPECT_EQ(f.Timer3->interval(), 8000);
    }
    // Timer3 fires, as 8 seconds after Timer1.
    void fireTimer3(TForm2 &f) {
        // Same technique as for Timer1: Timer3 fires at once, and the evaluation runs in its
        // handler.
        f.Timer3->setInterval(0);
        while (f.Timer3->isActive())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

TEST_F(UpdateCheckTest, ANewerVersionIsToldThenTheWebsiteOpensAndAnythingElseIsSilent) {
    ClosedPort closed;
    const struct {
        const char *name;
        std::optional<TestHttpServer::Reply> reply; // none: a closed port
        bool told;
    } cases[] = {
        {"3251", TestHttpServer::Reply{200, "3251"}, true},
        {"3250", TestHttpServer::Reply{200, "3250"}, false},
        {"3300 and a line break", TestHttpServer::Reply{200, "3300\n"}, true},
        {"dotted 3.3.0.0", TestHttpServer::Reply{200, "3.3.0.0"}, false},
        {"status 500", TestHttpServer::Reply{500, "3300"}, false},
        {"ten megabytes", TestHttpServer::Reply{200, "3300" + std::string(10 << 20, ' ')}, false},
        {"closed port", std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<TestHttpServer> server;
        if (c.reply) server.emplace(*c.reply);
        const QString site =
            server ? server->baseUrl() : QStringLiteral("http://127.0.0.1:%1").arg(closed.port());
        TForm2 &f = form(site);
        fireTimer1(f);
        // The fetch must finish before Timer3 fires, so that the evaluation sees this case's
        // answer.
        ASSERT_TRUE(waitForResult(*f.versionFetch()));
        fireTimer3(f);
        if (c.told) {
            ASSERT_EQ(dialogs.messages.size(), 1);
            EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Information);
            EXPECT_EQ(dialogs.messages[0].text, "Kelvaro发现最新版本，请到官方网站升级！");
            ASSERT_EQ(shell.opened.size(), 1);
            EXPECT_EQ(shell.opened[0].verb, "Open");
            // The opened target is the configured site followed by "/".
            EXPECT_EQ(shell.opened[0].target, site + "/");
        } else {
            EXPECT_TRUE(dialogs.messages.isEmpty());
            EXPECT_TRUE(shell.opened.isEmpty());
        }
        if (server) {
            ASSERT_EQ(server->requests().size(), 1u);
            EXPECT_EQ(server->requests()[0], "GET /soft/ver.php?t=kvro HTTP/1.1");
        }
        // Once per run: nothing is asked again.
        EXPECT_FALSE(f.Timer1->isActive());
        EXPECT_FALSE(f.Timer3->isActive());
        // The fixture's windows are reset so that the next case builds its own form.
        windows = {};
    }
}

TEST_F(UpdateCheckTest, AnAnswerAfterTheEvaluationIsNeverLookedAt) {
    // The answer arrives 1.5 s after the request, well after Timer3 has been forced to fire.
    TestHttpServer server({200, "3300", 1500ms});
    TForm2 &f = form(server.baseUrl());
    fireTimer1(f);
    fireTimer3(f); // before the answer
    EXPECT_TRUE(f.latestversion.isEmpty());
    ASSERT_TRUE(waitForResult(*f.versionFetch()));
    // The fetch itself succeeded, so the silence that follows is due to the timing alone.
    EXPECT_TRUE(f.versionFetch()->result()->ok); // it did come
    // Runs any handler that might react to the late answer before checking that nothing was shown
    // or stored.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(shell.opened.isEmpty());
    EXPECT_TRUE(f.latestversion.isEmpty());
}

TEST_F(UpdateCheckTest, ClosingTheWindowWhileTheRequestRunsNeitherWaitsNorCrashes) {
    // The answer is held back for 2.5 s, so the window is closed while the request is still
    // running.
    TestHttpServer server({200, "3300", 2500ms});
    TForm2 &f = form(server.baseUrl());
    fireTimer1(f);
    while (server.requests().empty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QElapsedTimer clock;
    clock.start();
    // Resetting windows destroys the form together with its running fetch; this must finish well
    // before the server's delay runs out.
    windows = {};
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

} // namespace
