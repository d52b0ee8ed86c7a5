/*
 * Keeps one lazily opened DbSession per TUniConnection, chosen by ProviderName and guarded by a
 * mutex so Connected() and Disconnect() work from any thread. TUniQuery opens a cursor through
 * that session and maps lower-cased field names to column indexes; TField reads one column of the
 * query's current row through the query's cursor. executeForEach and inTransaction are helpers
 * over any session.
 */
#include "platform/dataaccess.h"

#include "platform/access_provider.h"
#include "platform/mysql_provider.h"
#include "platform/sqlite_provider.h"

TUniConnection::~TUniConnection() {
    Disconnect();
}

bool TUniConnection::Connected() const {
    std::lock_guard lock(mutex_);
    // True once a session object exists; the server itself is not asked.
    return session_ != nullptr;
}

void TUniConnection::Connect() {
    session();
}

void TUniConnection::Disconnect() {
    std::unique_ptr<DbSession> closing;
    {
        std::lock_guard lock(mutex_);
        // The session leaves under the lock, so Connected() turns false at once, but it is
        // destroyed outside the lock.
        closing = std::move(session_);
    }
    // Closing is allowed to fail silently: there is nothing left to tell the user.
    try {
        closing.reset();
    } catch (...) {
    }
}

DbSession &TUniConnection::session() {
    {
        std::lock_guard lock(mutex_);
        if (session_) return *session_;
    }
    // Connecting may take seconds: Connected() on another thread does not wait for it.
    std::unique_ptr<DbSession> opened = openProviderSession(*this);
    std::lock_guard lock(mutex_);
    // Two threads may both have opened a session; the first one stored is kept and the other is
    // destroyed with `opened`.
    if (!session_) session_ = std::move(opened);
    return *session_;
}

void DbSession::executeForEach(const QString &sql, const std::vector<qint64> &values) {
    // Plain text substitution of every "?1": "delete from t where id = ?1" with {3, 7} runs two
    // statements. An empty list runs nothing.
    for (const qint64 value : values)
        execute(QString(sql).replace(QLatin1String("?1"), QString::number(value)));
}

void inTransaction(DbSession &session, const std::function<void()> &work) {
    session.execute(QStringLiteral("begin;"));
    try {
        work();
        session.execute(QStringLiteral("Commit;"));
    } catch (...) {
        try {
            // Another exception type thrown here replaces the one from work.
            session.execute(QStringLiteral("rollback;"));
        } catch (const DbError &) {
            // The engine has rolled back already (the failure ended the transaction).
        }
        throw;
    }
}

std::unique_ptr<DbSession> openProviderSession(const TUniConnection &connection) {
    // Matched in any case, so "SQLite" opens the sqlite provider.
    const QString provider = connection.ProviderName.toLower();
    if (provider == QLatin1String("sqlite")) return openSqliteSession(connection);
    if (provider == QLatin1String("access")) return openAccessSession(connection);
    if (provider == QLatin1String("mysql")) return openMySqlSession(connection);
    throw DbError(QStringLiteral("Unknown database provider \"%1\"").arg(connection.ProviderName));
}

void TUniQuery::Open() {
    // Closing first means a failed open leaves the query closed rather than on its old cursor.
    Close();
    if (!Connection) throw DbError(QStringLiteral("Connection not defined"));
    cursor_ = Connection->session().open(SQL.Text());
    const QStringList names = cursor_->fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        const QString key = names[i].toLower();
        // With duplicate names the first column keeps the name: two "id" columns make
        // FieldByName("id") read column 0.
        if (!columns_.contains(key)) columns_.insert(key, i);
    }
}

void TUniQuery::ExecSQL() {
    Close();
    if (!Connection) throw DbError(QStringLiteral("Connection not defined"));
    Connection->session().execute(SQL.Text());
}

void TUniQuery::Close() {
    cursor_.reset();
    columns_.clear();
}

bool TUniQuery::Eof() const {
    // A query that is not open counts as at its end, so a read loop over it ends at once.
    return !cursor_ || cursor_->eof();
}

void TUniQuery::Next() {
    if (cursor_ && !cursor_->eof()) cursor_->next();
}

const DbCursor &TUniQuery::cursor() const {
    if (!cursor_) throw DbError(QStringLiteral("Dataset is not open"));
    return *cursor_;
}

TField TUniQuery::FieldByName(const QString &name) const {
    // Called only for its exception when the query is not open.
    cursor();
    const auto it = columns_.constFind(name.toLower());
    if (it == columns_.constEnd()) throw DbError(QStringLiteral("Field '%1' not found").arg(name));
    return TField(*this, it.value());
}

static const DbCursor &currentRow(const DbCursor &cursor) {
    // Reading past the last row throws instead of asking the cursor.
    if (cursor.eof()) throw DbError(QStringLiteral("No current record"));
    return cursor;
}

QString TField::AsString() const {
    return currentRow(query_.cursor()).text(column_);
}

qint64 TField::AsLargeInt() const {
    return currentRow(query_.cursor()).integer(column_);
}

int TField::AsInteger() const {
    return static_cast<int>(AsLargeInt());
}

bool TField::IsNull() const {
    return currentRow(query_.cursor()).isNull(column_);
}
