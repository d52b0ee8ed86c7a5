/*
 * Starts one MariaDB server per test program as a child process and hands tests root connections
 * to it. MariaDbServer::shared() builds a PrivateServer on first use and keeps it in a
 * function-local slot. A global test environment empties that slot after the last test, so the
 * server stops while the application object still exists. PrivateServer's constructor fills a data
 * folder with mariadb-install-db, then start() launches mariadbd on a probed port and polls root()
 * connections until one succeeds. pause(), resume() and restart() signal that same child process,
 * and every failure throws std::runtime_error.
 */
#include "support/mariadb_server.h"

#include "dataaccess/schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>

namespace {

using Clock = std::chrono::steady_clock;

// Throwing instead of asserting lets the error leave constructors and helpers, and gtest then
// fails the calling test with this text.
[[noreturn]] void fail(const QString &why) {
    throw std::runtime_error(why.toStdString());
}

// Looks on PATH first, then in sbin folders that an ordinary user's PATH often lacks; throws when
// neither has `name`.
QString program(const QString &name) {
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty()) return found;
    const QString system =
        QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/local/sbin", "/usr/bin"});
    if (system.isEmpty())
        fail(name +
             QStringLiteral(
                 " not found: the tests need a MariaDB server (Debian package mariadb-server)"));
    return system;
}

// Port 0 lets the system pick a free port. The probe closes it on return, so the port is only
// likely still free, which is why the caller retries.
int freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        fail(QStringLiteral("no free port on 127.0.0.1"));
    return probe.serverPort();
}

// The child dies with the test program, so a crashed run leaves no server behind.
void dieWithParent(QProcess &process) {
    // The modifier runs in the child between fork and exec, so the death signal is set on the
    // server itself and not on the test program.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// True when every thread of process `pid` is in the stopped state ("T" in its stat line).
bool allThreadsStopped(pid_t pid) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // An empty list means the process is gone or /proc cannot be read; false keeps pause() polling
    // until its deadline instead of returning early.
    if (threads.isEmpty()) return false;
    for (const QString &thread : threads) {
        QFile stat(tasks + QLatin1Char('/') + thread + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) continue; // the thread has ended
        const QByteArray line = stat.readAll();
        // "pid (name) S ...": the state follows the name's closing parenthesis.
        const qsizetype close = line.lastIndexOf(')');
        // lastIndexOf copes with a name that itself holds ')'. For "123 (mariadbd) T 1 ...", close
        // points at ')', close+1 is the space and close+2 is 'T'. A line too short to reach that
        // position counts as not stopped.
        if (close < 0 || close + 2 >= line.size() || line[close + 2] != 'T') return false;
    }
    return true;
}

class PrivateServer final : public MariaDbServer {
  public:
    // The order is temporary folder, data path, tmp folder, install-db, then up to three start
    // attempts, each on a newly probed port.
    PrivateServer() {
        if (!folder_.isValid()) fail(QStringLiteral("no temporary folder for the server"));
        data_ = folder_.filePath(QStringLiteral("data"));
        const QString &data = data_;
        // Servers of parallel test programs must not share a temporary folder.
        const QString tmp = folder_.filePath(QStringLiteral("tmp"));
        QDir().mkpath(tmp);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp);
        QProcess install;
        install.setProcessEnvironment(env);
        // The server gets the same environment, so its TMPDIR also points inside the private
        // folder.
        server_.setProcessEnvironment(env);
        install.setProcessChannelMode(QProcess::MergedChannels);
        dieWithParent(install);
        install.start(program(QStringLiteral("mariadb-install-db")),
                      {"--no-defaults", "--user=root", "--datadir=" + data,
                       "--auth-root-authentication-method=normal", "--skip-test-db"});
        // Allows two minutes. A timeout, crash or nonzero exit fails with the tool's merged
        // output.
        if (!install.waitForFinished(120000) || install.exitStatus() != QProcess::NormalExit ||
            install.exitCode() != 0)
            fail(QStringLiteral("mariadb-install-db failed: ") +
                 QString::fromLocal8Bit(install.readAll()));

        // A port found free may be taken before the server binds it: try a few.
        QString lastLog;
        for (int attempt = 0; attempt < 3; ++attempt) {
            port_ = freePort();
            // start() overwrites lastLog on each failure, so the final message shows only the last
            // attempt's log.
            if (start(data, lastLog)) return;
        }
        fail(QStringLiteral("mariadbd did not start:\n") + lastLog);
    }

    ~PrivateServer() override {
        // Returns at once if the server never started or has already exited.
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate(); // a clean shutdown
        if (!server_.waitForFinished(30000)) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }

    QString host() const override { return QStringLiteral("127.0.0.1"); }
    int port() const override { return port_; }

    void pause() override {
        const pid_t pid = pid_t(server_.processId());
        ::kill(pid, SIGSTOP);
        // The signal takes effect a moment later, thread by thread: wait until every thread
        // of the server has stopped, so that nothing asked for after this is answered.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        // Polls every millisecond for up to 10 s; after the deadline it returns even if some
        // threads still run.
        while (!allThreadsStopped(pid) && Clock::now() < deadline)
            QThread::msleep(1);
    }
    void resume() override { ::kill(pid_t(server_.processId()), SIGCONT); }

    // Uses SIGKILL instead of terminate() so that connections drop without a clean shutdown. The
    // restarted server reuses data_ and port_.
    void restart() override {
        server_.kill();
        server_.waitForFinished(10000);
        QString log;
        // The port is ours again at once: the server binds it with SO_REUSEADDR.
        for (int attempt = 0; attempt < 3; ++attempt)
            if (start(data_, log)) return;
        fail(QStringLiteral("mariadbd did not start again:\n") + log);
    }

  private:
    // Returns true once root can connect. On failure it kills any leftover process and writes the
    // reason to `log`: the process error if mariadbd never started, otherwise the server's log
    // file.
    bool start(const QString &data, QString &log) {
        const QString logFile = folder_.filePath(QStringLiteral("server.log"));
        // Removing the old log keeps a failed attempt from reporting lines left by an earlier run.
        QFile::remove(logFile);
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.setStandardOutputFile(logFile);
        dieWithParent(server_);
        server_.start(program(QStringLiteral("mariadbd")),
                      {"--no-defaults", "--user=root", "--datadir=" + data,
                       "--bind-address=127.0.0.1", QStringLiteral("--port=%1").arg(port_),
                       "--socket=" + folder_.filePath(QStringLiteral("mysqld.sock")),
                       "--pid-file=" + folder_.filePath(QStringLiteral("mysqld.pid")),
                       "--skip-name-resolve", "--character-set-server=utf8mb4",
                       "--tmpdir=" + folder_.filePath(QStringLiteral("tmp"))});
        if (!server_.waitForStarted(10000)) {
            log = server_.errorString();
            return false;
        }
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < deadline) {
            // A server that exited, for example because its port was taken, ends polling at once
            // instead of after 60 s.
            if (server_.state() == QProcess::NotRunning) break;
            try {
                // A DbError means the server is not accepting connections yet, so the loop retries
                // every 100 ms.
                root()->Connect();
                return true;
            } catch (const DbError &) {
                QThread::msleep(100);
            }
        }
        if (server_.state() != QProcess::NotRunning) {
            server_.kill();
            server_.waitForFinished(5000);
        }
        QFile f(logFile);
        log = f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll())
                                          : QStringLiteral("(no log)");
        return false;
    }

    // Declared before server_, so it is destroyed after the process object. Removing it also
    // removes the data, the log and the socket.
    QTemporaryDir folder_{QDir::tempPath() + QStringLiteral("/kelvaro-mariadb-XXXXXX")};
    QString data_;
    QProcess server_;
    int port_ = 0;
};

std::unique_ptr<PrivateServer> &sharedSlot() {
    static std::unique_ptr<PrivateServer> server;
    return server;
}

// Stops the server when the tests end, while the application object still exists.
class ServerEnvironment final : public ::testing::Environment {
  public:
    void TearDown() override { stopSharedMariaDbServer(); }
};
// Registered during static initialisation. gtest takes ownership of the environment and calls
// TearDown after all tests.
[[maybe_unused]] ::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

// Quotes a name for SQL with backticks and doubles any backtick inside it: a`b becomes `a``b`.
QString identifier(const QString &name) {
    return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QLatin1String("``")) +
           QLatin1Char('`');
}

} // namespace

MariaDbServer &MariaDbServer::shared() {
    auto &server = sharedSlot();
    // The first call starts the server and may throw. The slot stays empty after a failure, so a
    // later call tries again.
    if (!server) server = std::make_unique<PrivateServer>();
    return *server;
}

void stopSharedMariaDbServer() {
    // Destroying the PrivateServer stops the process and removes its folder; a later shared()
    // starts a fresh server with new data.
    sharedSlot().reset();
}

// Returns a new, unconnected connection object on each call; the caller connects it or opens a
// session through it.
std::unique_ptr<TUniConnection> MariaDbServer::root(const QString &database) const {
    auto c = std::make_unique<TUniConnection>();
    c->ProviderName = QStringLiteral("MySQL");
    c->Server = host();
    c->Port = port();
    c->Username = QStringLiteral("root");
    c->Database = database;
    return c;
}

void MariaDbServer::exec(const QString &sql, const QString &database) const {
    // The connection is a temporary that is dropped once the statement has run.
    root(database)->session().execute(sql);
}

void MariaDbServer::prepareProgramDatabase(const Configuration &config) const {
    auto admin = root();
    DbSession &s = admin->session();
    const QString db = identifier(config.serverDatabase());
    const QString user = QStringLiteral("'%1'@'%'").arg(s.escapeText(config.serverUser()));
    s.execute(
        QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_bin")
            .arg(db));
    // IF NOT EXISTS keeps an existing user as it is, including its password.
    s.execute(QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED BY '%2'")
                  .arg(user, s.escapeText(config.serverPassword())));
    // SELECT only: the program's user can read the tables but not change them.
    s.execute(QStringLiteral("GRANT SELECT ON %1.* TO %2").arg(db, user));
    // USE makes the schema statements create their tables in the program's database.
    s.execute(QStringLiteral("USE %1").arg(db));
    s.execute(schema::serverSql());
}

// Only the host and port change; every other field keeps the value the caller passed.
Configuration MariaDbServer::configuration(Configuration config) const {
    config.serverHost = host();
    config.serverPort = port();
    return config;
}
