#include "platform/sqlite_provider.h"

#include "platform/page_cipher.h"

#include <QFileInfo>
#include <mutex>
#include <sqlite3.h>

namespace {

// Owns one prepared statement; finalized when the cursor goes.
class SqliteStatement {
  public:
    explicit SqliteStatement(sqlite3_stmt *stmt) : stmt_(stmt) {}
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;
    ~SqliteStatement() { sqlite3_finalize(stmt_); }
    sqlite3_stmt *get() const { return stmt_; }

  private:
    sqlite3_stmt *stmt_;
};

QString engineMessage(sqlite3 *db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// The engine's last error on `db`, the database file `path`. Damaged pages and a file that
// does not decrypt to a database are the file's fault, not the statement's.
DbError engineError(sqlite3 *db, const QString &path) {
    const int code = sqlite3_errcode(db) & 0xff;
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
        return DbError(engineMessage(db), DbError::Kind::DamagedFile,
                       QFileInfo(path).absoluteFilePath());
    return DbError(engineMessage(db));
}

class SqliteCursor final : public DbCursor {
  public:
    SqliteCursor(sqlite3 *db, const QString &path, sqlite3_stmt *stmt)
        : db_(db), path_(path), stmt_(stmt) {
        const int n = sqlite3_column_count(stmt);
        for (int i = 0; i < n; ++i)
            names_ << QString::fromUtf8(sqlite3_column_name(stmt, i));
        step();
    }
    bool eof() const override { return eof_; }
    void next() override { step(); }
    QStringList fieldNames() const override { return names_; }
    bool isNull(int column) const override {
        return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL;
    }
    QString text(int column) const override {
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(stmt_.get(), column));
        return QString::fromUtf8(data, sqlite3_column_bytes(stmt_.get(), column));
    }
    qint64 integer(int column) const override { return sqlite3_column_int64(stmt_.get(), column); }

  private:
    void step() {
        const int rc = sqlite3_step(stmt_.get());
        if (rc == SQLITE_ROW) {
            eof_ = false;
        } else if (rc == SQLITE_DONE) {
            eof_ = true;
        } else {
            eof_ = true;
            throw engineError(db_, path_);
        }
    }

    sqlite3 *db_;
    QString path_;
    SqliteStatement stmt_;
    QStringList names_;
    bool eof_ = true;
};

class SqliteSession final : public DbSession {
  public:
    explicit SqliteSession(const TUniConnection &connection) {
        const QString &file = path_ = connection.Database;
        if (file.isEmpty()) throw DbError(QStringLiteral("Database file name is not set"));
        const bool create =
            connection.SpecificOptions.value(QStringLiteral("SQLite.ForceCreateDatabase"))
                .compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        db_ = openSqliteHandle(
            file, connection.SpecificOptions.value(QStringLiteral("EncryptionKey")), create);
        // A larger page cache than the engine's 2 MB default: a statement that writes more
        // pages than the cache holds spills (encrypts and writes) them before its commit,
        // and a cached page needs no second decryption by the next statement.
        const int cacheKB =
            connection.SpecificOptions.value(QStringLiteral("SQLite.CacheSizeKB")).toInt();
        if (cacheKB > 0) {
            const QByteArray pragma =
                QByteArray("PRAGMA cache_size = -") + QByteArray::number(cacheKB) + ';';
            if (sqlite3_exec(db_, pragma.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                const DbError error = engineError(db_, path_);
                sqlite3_close_v2(db_);
                throw error;
            }
        }
    }
    ~SqliteSession() override { sqlite3_close_v2(db_); }

    std::unique_ptr<DbCursor> open(const QString &sql) override {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db_, text.constData(), text.size(), &stmt, nullptr) != SQLITE_OK)
            throw engineError(db_, path_);
        if (!stmt) throw DbError(QStringLiteral("Query has no statement"));
        return std::make_unique<SqliteCursor>(db_, path_, stmt);
    }

    void execute(const QString &sql) override {
        const QByteArray text = sql.toUtf8();
        const char *tail = text.constData();
        const char *end = tail + text.size();
        while (tail < end) {
            sqlite3_stmt *raw = nullptr;
            // -1: the text is nul-terminated; a length would make SQLite copy the whole rest of
            // a long batch for every statement.
            if (sqlite3_prepare_v2(db_, tail, -1, &raw, &tail) != SQLITE_OK)
                throw engineError(db_, path_);
            if (!raw) break; // only blanks or comments left
            SqliteStatement stmt(raw);
            int rc;
            while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) throw engineError(db_, path_);
        }
    }

    void executeForEach(const QString &sql, const std::vector<qint64> &values) override {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
            throw DbError(engineMessage(db_));
        if (!raw) throw DbError(QStringLiteral("Query has no statement"));
        SqliteStatement stmt(raw);
        std::size_t rows = 0;
        for (const qint64 value : values) {
            sqlite3_bind_int64(stmt.get(), 1, value);
            int rc;
            while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) throw DbError(engineMessage(db_));
            sqlite3_reset(stmt.get());
            // A row is a few engine steps, too few for the engine's own count to reach.
            if (progress_ && ++rows % 1024 == 0 && progress_())
                throw DbError(QStringLiteral("interrupted"));
        }
    }

    void setProgressHandler(std::function<bool()> handler) override {
        progress_ = std::move(handler);
        if (progress_)
            sqlite3_progress_handler(db_, 2000, &SqliteSession::onProgress, this);
        else
            sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    }

  private:
    static int onProgress(void *self) {
        return static_cast<SqliteSession *>(self)->progress_() ? 1 : 0;
    }

    QString path_;
    sqlite3 *db_ = nullptr;
    std::function<bool()> progress_;
};

} // namespace

namespace {
sqlite3 *openHandle(const QString &path, const QString &key, int flags, const char *vfs = nullptr) {
    sqlite3 *db = nullptr;
    const QByteArray file = QFileInfo(path).filePath().toUtf8();
    if (sqlite3_open_v2(file.constData(), &db, flags, vfs) != SQLITE_OK) {
        const QString message = db ? engineMessage(db) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw DbError(QStringLiteral("%1: %2").arg(message, path));
    }
    sqlite3_busy_timeout(db, 5000);
    const auto run = [db, &path](const QString &sql) {
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw engineError(db, path);
    };
    try {
        if (!key.isEmpty()) {
            usePageCipher();
            // The engine encrypts a database it attaches by itself with the process-wide
            // default page size, not the page size of the file it works for. VACUUM attaches
            // one for its working copy, whose pages are then laid out in 4 KiB but encrypted
            // in 1 KiB: every page that leaves the cache is written with 3 KiB of stray memory
            // and read back damaged, so a file larger than the cache came out of VACUUM
            // corrupt. With the default equal to the program's page size, every encrypted
            // database the engine opens in this process has the same layout.
            static std::once_flag defaultPageSize;
            std::call_once(defaultPageSize, [&] {
                run(QStringLiteral("PRAGMA cipher_default_page_size = %1;").arg(kCipherPageSize));
            });
            const QByteArray k = key.toUtf8();
            if (sqlite3_key(db, k.constData(), int(k.size())) != SQLITE_OK)
                throw DbError(engineMessage(db));
            run(QStringLiteral("PRAGMA cipher_page_size = %1;").arg(kCipherPageSize));
        }
        // A wrong key or a file that is no database only shows at the first read.
        run(QStringLiteral("SELECT count(*) FROM sqlite_master;"));
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    return db;
}
} // namespace

sqlite3 *openSqliteHandle(const QString &path, const QString &key, bool create) {
    return openHandle(path, key, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0));
}

sqlite3 *openSqliteReadOnly(const QString &path, const QString &key, const char *vfs) {
    // No mutex of the engine's own: a handle opened here belongs to one thread at a time.
    return openHandle(path, key, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, vfs);
}

std::unique_ptr<DbSession> openSqliteSession(const TUniConnection &connection) {
    return std::make_unique<SqliteSession>(connection);
}
