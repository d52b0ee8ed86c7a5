/*
 * Tests BackgroundConnection, which runs the connect and statements of a MySQL connection away
 * from the calling thread against the shared MariaDB test server. It hands each outcome to a
 * callback on the thread that asked. record builds such a callback. The callback appends "name:"
 * plus each row's v field, or "error", to outcomes and keeps every error text in errors. Outcomes
 * arrive only while the event loop runs, so each test drives it with runEventsUntil. The tests
 * cover ordering, lanes in which a newer waiting statement replaces an older one, a connect
 * failure shared with a queued statement, and stop().
 */
#include "platform/background_connection.h"
#include "platform/mysql_provider.h"
#include "support/eventloop.h"
#include "support/mariadb_server.h"
#include "support/ports.h"
#include "support/tcp_proxy.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class BackgroundConnectionTest : public ::testing::Test {
  protected:
    // Every test connects to the shared server as root. Tests that go through a proxy overwrite
    // Port before building the worker.
    void SetUp() override {
        server = &MariaDbServer::shared();
        db.ProviderName = QStringLiteral("MySQL");
        db.Server = server->host();
        db.Port = server->port();
        db.Username = QStringLiteral("root");
    }
    // Records an outcome, and whether it came back on this thread.
    BackgroundConnection::Done record(const QString &name) {
        // The callback captures this, so it must not run after the fixture is gone.
        return [this, name](const BackgroundResult &r) {
            // Once false it stays false, so a single callback on another thread fails the check at
            // the end.
            onThisThread = onThisThread && QThread::currentThread() == qApp->thread();
            QString shown = name + QLatin1Char(':');
            if (!r.ok) shown += QStringLiteral("error");
            // An error result has no rows, so its entry is just "name:error". trimmed drops the
            // space after the last value, and a successful connect shows as "name:".
            for (size_t row = 0; row < r.rows.rows.size(); ++row)
                shown += r.rows.value(row, QStringLiteral("v")) + QLatin1Char(' ');
            outcomes << shown.trimmed();
            errors << r.error;
        };
    }
    MariaDbServer *server = nullptr;
    TUniConnection db;
    QStringList outcomes;
    QStringList errors;
    bool onThisThread = true;
};

TEST_F(BackgroundConnectionTest, OutcomesComeBackInOrderOnTheThreadThatAsked) {
    BackgroundConnection worker(db);
    worker.connect(record(QStringLiteral("connect")));
    worker.open(QStringLiteral("select 1 as v"), record(QStringLiteral("one")));
    worker.open(QStringLiteral("select v from mysql.no_such_table"), record(QStringLiteral("bad")));
    worker.open(QStringLiteral("select 'a' as V union all select '之𠀀'"),
                record(QStringLiteral("two")));
    EXPECT_TRUE(worker.busy());
    EXPECT_TRUE(worker.connecting());
    // All four requests are queued and nothing has come back yet.
    EXPECT_TRUE(outcomes.isEmpty()); // nothing comes back before the event loop runs
    ASSERT_TRUE(runEventsUntil([&] { return !worker.busy(); }, 20s));
    // The failing statement neither stops the queue nor reorders it. The second select names its
    // column V, yet record's "v" finds it, so row values are read by name regardless of case.
    EXPECT_EQ(outcomes, (QStringList{"connect:", "one:1", "bad:error", "two:a 之𠀀"}));
    EXPECT_TRUE(errors[2].contains(QStringLiteral("no_such_table"))) << errors[2].toStdString();
    EXPECT_TRUE(onThisThread);
    EXPECT_FALSE(worker.connecting());
}

TEST_F(BackgroundConnectionTest, ANewerStatementOfALaneReplacesOneThatHasNotStarted) {
    // With the proxy's 300 ms setting, the first chapter statement is still in flight while the
    // next three are queued. accepted() above zero shows it has reached the server.
    TcpProxy proxy(server->port(), 300ms);
    db.Port = proxy.port();
    BackgroundConnection worker(db);
    worker.open(QStringLiteral("select 1 as v"), record(QStringLiteral("first")), "chapter");
    ASSERT_TRUE(runEventsUntil([&] { return proxy.accepted() > 0; }, 20s)); // it has started
    worker.open(QStringLiteral("select 2 as v"), record(QStringLiteral("second")), "chapter");
    worker.open(QStringLiteral("select 3 as v"), record(QStringLiteral("other")), "other");
    worker.open(QStringLiteral("select 4 as v"), record(QStringLiteral("third")), "chapter");
    ASSERT_TRUE(runEventsUntil([&] { return !worker.busy(); }, 20s));
    // second waited in the chapter lane and was replaced by third, so it never reports. The other
    // lane's statement keeps its own place.
    EXPECT_EQ(outcomes, (QStringList{"first:1", "other:3", "third:4"}));

    worker.open(QStringLiteral("select 6 as v"), record(QStringLiteral("kept")), "other");
    worker.open(QStringLiteral("select 5 as v"), record(QStringLiteral("dropped")), "chapter");
    // The waiting chapter statement is removed without its callback ever running, and the other
    // lane is left alone.
    worker.dropWaiting(QStringLiteral("chapter"));
    ASSERT_TRUE(runEventsUntil([&] { return !worker.busy(); }, 20s));
    EXPECT_EQ(outcomes.mid(3), (QStringList{"kept:6"}));
}

TEST_F(BackgroundConnectionTest, AStatementAskedForDuringAFailingConnectFailsWithIt) {
    // Every connect through the proxy reaches a peer that never answers: the proxy counts them.
    const SilentPeer silent;
    TcpProxy proxy(silent.port());
    db.Port = proxy.port();
    // A one-second connect timeout lets the connect to the silent peer fail quickly.
    db.SpecificOptions.insert(QStringLiteral("MySQL.ConnectionTimeout"), QStringLiteral("1"));
    BackgroundConnection worker(db);
    worker.connect(record(QStringLiteral("connect")));
    worker.open(QStringLiteral("select 1 as v"), record(QStringLiteral("during")));
    ASSERT_TRUE(runEventsUntil([&] { return !worker.busy(); }, 20s));
    EXPECT_EQ(outcomes, (QStringList{"connect:error", "during:error"}));
    // The statement queued during the connect gets the connect's own error text.
    EXPECT_EQ(errors[1], errors[0]);
    EXPECT_EQ(proxy.accepted(), 1); // one connect, not a second one for the statement

    // A statement asked for later tries again.
    worker.open(QStringLiteral("select 1 as v"), record(QStringLiteral("later")));
    ASSERT_TRUE(runEventsUntil([&] { return !worker.busy(); }, 20s));
    EXPECT_EQ(outcomes.last(), "later:error");
    EXPECT_EQ(proxy.accepted(), 2);
}

TEST_F(BackgroundConnectionTest, StoppingEndsAStatementThatWaitsOnAStoppedServerAtOnce) {
    BackgroundConnection worker(db);
    worker.connect(record(QStringLiteral("connect")));
    ASSERT_TRUE(runEventsUntil([&] { return !worker.busy(); }, 20s));
    {
        // While paused is in scope the server does not answer, so the first statement hangs and
        // the second waits behind it.
        const ServerPause paused(*server);
        worker.open(QStringLiteral("select 1 as v"), record(QStringLiteral("never")));
        worker.open(QStringLiteral("select 2 as v"), record(QStringLiteral("waiting")));
        LoopWatch watch;
        // The worker must still be busy after 300 ms.
        ASSERT_FALSE(runEventsUntil([&] { return !worker.busy(); }, 300ms))
            << outcomes.join(' ').toStdString() << errors.join(' ').toStdString();
        EXPECT_GT(watch.ticks(), 10); // this thread went on meanwhile
        const auto stopping = std::chrono::steady_clock::now();
        worker.stop();
        // stop() must return well before the MySQL read and write timeout would have ended the
        // hanging statement.
        EXPECT_LT(std::chrono::steady_clock::now() - stopping,
                  std::chrono::seconds(kMySqlReadWriteTimeout));
    }
    EXPECT_FALSE(worker.busy());
    // The loop runs for 100 ms more so that any late outcome would show up in the check below.
    runEventsUntil([] { return false; }, 100ms);
    EXPECT_EQ(outcomes, QStringList{"connect:"}); // nothing comes back after stop()
    worker.open(QStringLiteral("select 3 as v"), record(QStringLiteral("after")));
    EXPECT_FALSE(worker.busy()); // a stopped worker takes nothing more
}

} // namespace
