#include "platform/mysql_provider.h"

#include "platform/hostip.h"
#include "platform/netwait.h"

#include <errmsg.h>
#include <mysql.h>
#include <poll.h>

#include <algorithm>
#include <mutex>

namespace {

// The client library's global state must be set up once, before any thread connects.
void initClientLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

QString clientMessage(MYSQL *mysql) {
    return QString::fromUtf8(mysql_error(mysql));
}

bool connectionLost(unsigned error) {
    return error == CR_SERVER_GONE_ERROR || error == CR_SERVER_LOST;
}

// Every wait of the client library on its socket comes here instead of its own poll: so the
// thread's cancel token ends it, and a connect, name look-up included, ends at its deadline.
thread_local const WaitClock::time_point *tlConnectDeadline = nullptr;
thread_local bool tlWaitTimedOut = false;

int waitForServer(my_socket fd, my_bool isRead, int timeoutMs) {
    int limit = timeoutMs > 0 ? timeoutMs : -1;
    if (tlConnectDeadline) {
        const int left = millisecondsUntil(*tlConnectDeadline);
        limit = limit < 0 ? left : std::min(limit, left);
    }
    const int ready = waitForDescriptor(int(fd), short(isRead ? POLLIN : POLLOUT), limit);
    if (ready == 0) tlWaitTimedOut = true;
    return ready;
}

class ConnectDeadline {
  public:
    explicit ConnectDeadline(const WaitClock::time_point &deadline) {
        tlConnectDeadline = &deadline;
    }
    ~ConnectDeadline() { tlConnectDeadline = nullptr; }
    ConnectDeadline(const ConnectDeadline &) = delete;
    ConnectDeadline &operator=(const ConnectDeadline &) = delete;
};

const QString kCancelled = QStringLiteral("The connection to the server was ended");

class MySqlCursor final : public DbCursor {
  public:
    // Takes a stored (fully read) result, or none for a statement without rows.
    explicit MySqlCursor(MYSQL_RES *result) : result_(result) {
        if (result_) {
            const unsigned n = mysql_num_fields(result_);
            const MYSQL_FIELD *fields = mysql_fetch_fields(result_);
            for (unsigned i = 0; i < n; ++i)
                names_ << QString::fromUtf8(fields[i].name, int(fields[i].name_length));
        }
        next();
    }
    MySqlCursor(const MySqlCursor &) = delete;
    MySqlCursor &operator=(const MySqlCursor &) = delete;
    ~MySqlCursor() override {
        if (result_) mysql_free_result(result_);
    }

    bool eof() const override { return row_ == nullptr; }
    void next() override {
        row_ = result_ ? mysql_fetch_row(result_) : nullptr;
        lengths_ = row_ ? mysql_fetch_lengths(result_) : nullptr;
    }
    QStringList fieldNames() const override { return names_; }
    bool isNull(int column) const override { return cell(column) == nullptr; }
    QString text(int column) const override {
        const char *value = cell(column);
        return value ? QString::fromUtf8(value, qsizetype(lengths_[column])) : QString();
    }
    qint64 integer(int column) const override {
        const char *value = cell(column);
        if (!value) return 0;
        const QByteArray digits(value, qsizetype(lengths_[column]));
        bool ok = false;
        const qint64 whole = digits.toLongLong(&ok);
        if (ok) return whole;
        const double number = digits.toDouble(&ok);
        return ok ? qint64(number) : 0;
    }

  private:
    const char *cell(int column) const {
        if (!row_) throw DbError(QStringLiteral("No current record"));
        if (column < 0 || column >= names_.size())
            throw DbError(QStringLiteral("Column %1 out of range").arg(column));
        return row_[column];
    }

    MYSQL_RES *result_;
    MYSQL_ROW row_ = nullptr;
    unsigned long *lengths_ = nullptr;
    QStringList names_;
};

struct ServerAddress {
    QString host; // a name or an address literal
    QByteArray user, password, database;
    unsigned port = kMySqlDefaultPort;
    unsigned connectTimeout = kMySqlConnectTimeout;
};

class MySqlSession final : public DbSession {
  public:
    explicit MySqlSession(const TUniConnection &connection) {
        const QString server =
            connection.Server.isEmpty() ? QStringLiteral("localhost") : connection.Server;
        address_.host = server;
        address_.user = connection.Username.toUtf8();
        address_.password = connection.Password.toUtf8();
        address_.database = connection.Database.toUtf8();
        if (connection.Port > 0) address_.port = unsigned(connection.Port);
        bool ok = false;
        const int timeout =
            connection.SpecificOptions.value(QStringLiteral("MySQL.ConnectionTimeout")).toInt(&ok);
        if (ok && timeout > 0) address_.connectTimeout = unsigned(timeout);
        connect();
    }
    MySqlSession(const MySqlSession &) = delete;
    MySqlSession &operator=(const MySqlSession &) = delete;
    ~MySqlSession() override { close(); }

    std::unique_ptr<DbCursor> open(const QString &sql) override {
        ensureConnected();
        const bool reused = !fresh_;
        try {
            return openOnce(sql);
        } catch (const DbError &) {
            // A reply lost on a session that had been idle: the server went away between our
            // check and the statement. A read may be sent again once, on a new session; not
            // after a wait that ran out of time (the server is there but slow or stopped).
            if (mysql_ || !reused || tlWaitTimedOut || waitsCancelled()) throw;
        }
        ensureConnected();
        return openOnce(sql);
    }

    void execute(const QString &sql) override {
        send(sql);
        MYSQL_RES *result = mysql_store_result(mysql_);
        if (result)
            mysql_free_result(result);
        else if (mysql_field_count(mysql_) != 0)
            fail();
        drainResults();
        fresh_ = false;
    }

    QString escapeText(const QString &text) override {
        ensureConnected();
        const QByteArray from = text.toUtf8();
        QByteArray to(from.size() * 2 + 1, Qt::Uninitialized);
        const unsigned long n =
            mysql_real_escape_string(mysql_, to.data(), from.constData(), from.size());
        to.truncate(qsizetype(n));
        return QString::fromUtf8(to);
    }

  private:
    std::unique_ptr<DbCursor> openOnce(const QString &sql) {
        send(sql);
        MYSQL_RES *result = mysql_store_result(mysql_);
        if (!result && mysql_field_count(mysql_) != 0) fail();
        auto cursor = std::make_unique<MySqlCursor>(result);
        drainResults();
        fresh_ = false;
        return cursor;
    }

    // The name is resolved once, here, and the client library is given the address, so it
    // never looks the name up again; the look-up and the connect share one deadline.
    void connect() {
        initClientLibrary();
        const WaitClock::time_point deadline =
            WaitClock::now() + std::chrono::seconds(address_.connectTimeout);
        const std::optional<QString> address = resolveHost(address_.host, deadline);
        if (waitsCancelled()) throw DbError(kCancelled);
        if (!address) throw DbError(QStringLiteral("Unknown server host '%1'").arg(address_.host));
        const QByteArray host = address->toUtf8();
        mysql_ = mysql_init(nullptr);
        if (!mysql_) throw DbError(QStringLiteral("out of memory"));
        // Whole seconds for the library; waitForServer holds it to the deadline itself.
        const unsigned connectTimeout =
            unsigned(std::max(1, (millisecondsUntil(deadline) + 999) / 1000));
        const unsigned protocol = MYSQL_PROTOCOL_TCP;
        const unsigned readWrite = kMySqlReadWriteTimeout;
        const my_bool noReconnect = 0;
        mysql_optionsv(mysql_, MYSQL_OPT_PROTOCOL, &protocol);
        mysql_optionsv(mysql_, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
        mysql_options(mysql_, MARIADB_OPT_IO_WAIT, reinterpret_cast<const void *>(&waitForServer));
        mysql_optionsv(mysql_, MYSQL_OPT_READ_TIMEOUT, &readWrite);
        mysql_optionsv(mysql_, MYSQL_OPT_WRITE_TIMEOUT, &readWrite);
        mysql_optionsv(mysql_, MYSQL_OPT_RECONNECT, &noReconnect); // we reconnect ourselves
        mysql_optionsv(mysql_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        const char *database =
            address_.database.isEmpty() ? nullptr : address_.database.constData();
        const ConnectDeadline bounded(deadline);
        if (!mysql_real_connect(mysql_, host.constData(), address_.user.constData(),
                                address_.password.constData(), database, address_.port, nullptr,
                                CLIENT_MULTI_STATEMENTS)) {
            const QString message = waitsCancelled() ? kCancelled : clientMessage(mysql_);
            close();
            throw DbError(message);
        }
        fresh_ = true;
    }

    void close() {
        if (mysql_) mysql_close(mysql_);
        mysql_ = nullptr;
    }

    // A connection lost by an earlier statement, or closed by the server while it was idle
    // (a restart, its idle time-out), is opened again before the next statement.
    void ensureConnected() {
        if (mysql_ && !stillOpen()) close();
        if (!mysql_) connect();
    }

    // An idle session has nothing to read: a readable socket holds the server's farewell (the
    // end of the stream, or the error it sent before hanging up). No round trip is spent.
    bool stillOpen() const {
        pollfd socket{int(mysql_get_socket(mysql_)), POLLIN, 0};
        return poll(&socket, 1, 0) == 0;
    }

    void send(const QString &sql) {
        ensureConnected();
        tlWaitTimedOut = false;
        const QByteArray text = sql.toUtf8();
        if (mysql_real_query(mysql_, text.constData(), text.size()) != 0) fail();
    }

    // Later results of a batch of statements; the first failure among them is raised.
    void drainResults() {
        for (;;) {
            const int status = mysql_next_result(mysql_);
            if (status < 0) return; // no more results
            if (status > 0) fail();
            if (MYSQL_RES *more = mysql_store_result(mysql_))
                mysql_free_result(more);
            else if (mysql_field_count(mysql_) != 0)
                fail();
        }
    }

    [[noreturn]] void fail() {
        const QString message = waitsCancelled() ? kCancelled : clientMessage(mysql_);
        // A statement cut off mid-reply leaves the session out of step with the server.
        if (connectionLost(mysql_errno(mysql_)) || waitsCancelled() || tlWaitTimedOut) {
            close();
        } else {
            // Leave the connection ready for the next statement.
            while (mysql_more_results(mysql_) && mysql_next_result(mysql_) == 0)
                if (MYSQL_RES *r = mysql_store_result(mysql_)) mysql_free_result(r);
        }
        throw DbError(message);
    }

    ServerAddress address_;
    MYSQL *mysql_ = nullptr;
    bool fresh_ = false; // connected and no statement completed yet
};

} // namespace

std::unique_ptr<DbSession> openMySqlSession(const TUniConnection &connection) {
    return std::make_unique<MySqlSession>(connection);
}
