// Fast forward reading of many rows, for scans over whole body tables: a read-only handle of
// its own (one per thread; a handle is never shared between threads at the same time) and
// statements that hand out a column's stored bytes without converting them to text.
#pragma once

#include "platform/dataaccess.h"

#include <QByteArray>
#include <QString>
#include <string_view>

struct sqlite3;
struct sqlite3_blob;
struct sqlite3_stmt;

class SqliteReader {
  public:
    // Opens `path` read-only; a non-empty `key` is the page-encryption key. Throws DbError.
    SqliteReader(const QString &path, const QString &key);
    SqliteReader(const SqliteReader &) = delete;
    SqliteReader &operator=(const SqliteReader &) = delete;
    ~SqliteReader();

    const QString &path() const { return path_; }
    sqlite3 *handle() const { return db_; }

  private:
    QString path_;
    sqlite3 *db_ = nullptr;
};

// Holds one read transaction on a reader while it lives. The statements run meanwhile read one
// state of the file, and none of them takes and drops the file's lock and looks for a journal
// on its own: for a row looked up by its id those system calls cost more than the look-up.
// While it lives, no other connection can commit a change to the file, so keep it short.
class SqliteReadTransaction {
  public:
    explicit SqliteReadTransaction(SqliteReader &reader); // throws DbError
    SqliteReadTransaction(const SqliteReadTransaction &) = delete;
    SqliteReadTransaction &operator=(const SqliteReadTransaction &) = delete;
    ~SqliteReadTransaction();

  private:
    sqlite3 *db_;
};

// One prepared statement of a SqliteReader; parameters are numbered from 1.
class SqliteRows {
  public:
    SqliteRows(SqliteReader &reader, const QString &sql);
    SqliteRows(const SqliteRows &) = delete;
    SqliteRows &operator=(const SqliteRows &) = delete;
    ~SqliteRows();

    void bind(int index, qint64 value);
    // Moves to the next row; false when there is none. Throws DbError.
    bool step();
    // Makes the statement ready to run again (with new bindings).
    void reset();

    // The column called `name` (case-insensitive); throws DbError when there is none.
    int columnIndex(const QString &name) const;
    bool isNull(int column) const;
    qint64 integer(int column) const;
    // The column's bytes as stored (UTF-8 for text); valid until the next step or reset.
    std::string_view bytes(int column) const;
    QString text(int column) const;

    // For binding a column's value elsewhere (SqliteBulkStatement::bindColumn).
    sqlite3_stmt *statement() const { return stmt_; }

  private:
    SqliteReader &reader_;
    sqlite3_stmt *stmt_ = nullptr;
};

// One text or blob column of a table, read piece by piece from the row with a given rowid
// (the engine's incremental reading): a test that is settled by a value's first bytes never
// reads the rest of a long value, and a long value is never held whole.
class SqliteValueReader {
  public:
    SqliteValueReader(SqliteReader &reader, const QString &table, const QString &column);
    SqliteValueReader(const SqliteValueReader &) = delete;
    SqliteValueReader &operator=(const SqliteValueReader &) = delete;
    ~SqliteValueReader();

    // Moves to the row; returns its value's size in bytes. Throws DbError when there is no
    // such row, or its value is neither text nor blob (NULL included).
    qint64 open(qint64 rowid);
    // Copies `size` bytes of the value from `offset` on into `to`. Throws DbError.
    void read(char *to, qint64 size, qint64 offset);

  private:
    SqliteReader &reader_;
    QByteArray table_, column_;
    sqlite3_blob *blob_ = nullptr;
};
