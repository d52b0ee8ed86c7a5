#include "platform/sqlite_reader.h"

#include "platform/sqlite_provider.h"

#include <sqlite3.h>

namespace {
QString engineMessage(sqlite3 *db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}
} // namespace

SqliteReader::SqliteReader(const QString &path, const QString &key) : path_(path) {
    db_ = openSqliteReadOnly(path, key);
    // A scan reads each page once, in order: memory-mapped reads save the copy into the page
    // cache for unencrypted files (encrypted pages are decrypted into the cache either way).
    // The engine caps the map at what it was built with.
    sqlite3_exec(db_, "PRAGMA mmap_size = 1099511627776;", nullptr, nullptr, nullptr);
}

SqliteReader::~SqliteReader() {
    sqlite3_close_v2(db_);
}

SqliteRows::SqliteRows(SqliteReader &reader, const QString &sql) : reader_(reader) {
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(reader.handle(), text.constData(), int(text.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
        const QString message = engineMessage(reader.handle());
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw DbError(message);
    }
    if (!stmt_) throw DbError(QStringLiteral("Query has no statement"));
}

SqliteRows::~SqliteRows() {
    sqlite3_finalize(stmt_);
}

void SqliteRows::bind(int index, qint64 value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK)
        throw DbError(engineMessage(reader_.handle()));
}

bool SqliteRows::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw DbError(engineMessage(reader_.handle()));
}

void SqliteRows::reset() {
    sqlite3_reset(stmt_);
}

int SqliteRows::columnIndex(const QString &name) const {
    for (int i = 0; i < sqlite3_column_count(stmt_); ++i)
        if (name.compare(QString::fromUtf8(sqlite3_column_name(stmt_, i)), Qt::CaseInsensitive) ==
            0)
            return i;
    throw DbError(QStringLiteral("Field '%1' not found").arg(name));
}

qint64 SqliteRows::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string_view SqliteRows::bytes(int column) const {
    // The blob form leaves stored text as it is (UTF-8 here), without any conversion.
    const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::string_view(data, size_t(size)) : std::string_view();
}

QString SqliteRows::text(int column) const {
    const std::string_view b = bytes(column);
    return QString::fromUtf8(b.data(), qsizetype(b.size()));
}
