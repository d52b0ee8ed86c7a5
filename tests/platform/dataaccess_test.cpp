/*
 * Tests the SQLite side of the TUniConnection and TUniQuery layer. It covers reading fields by
 * name, engine messages carried in DbError, refusing to create a missing file, encryption keys,
 * the cache size option, inTransaction and an unknown provider name. create configures the
 * fixture's connection for a file in a temporary folder with ForceCreateDatabase, so the file is
 * made on first use. Opening a query connects its connection, so most tests never call Connect
 * themselves.
 */
#include "platform/dataaccess.h"
#include "support/library.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DataAccessTest : public ::testing::Test {
  protected:
    TUniConnection &create(const QString &name, const QString &key = QString()) {
        db.ProviderName = QStringLiteral("SQLite");
        db.Database = dir.filePath(name);
        db.SpecificOptions.insert(QStringLiteral("SQLite.ForceCreateDatabase"),
                                  QStringLiteral("True"));
        // An empty key adds no EncryptionKey option at all, rather than an empty one.
        if (!key.isEmpty()) db.SpecificOptions.insert(QStringLiteral("EncryptionKey"), key);
        return db;
    }
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed first and releases the file before the folder goes.
    TUniConnection db;
};

TEST_F(DataAccessTest, QueryReadsFieldsByNameInTheDesignersOrder) {
    create(QStringLiteral("a.dbx"));
    TUniQuery q(&db);
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("create table t (id integer primary key, a1 text, t integer);"));
    // 5000000000 does not fit in 32 bits. It is read back through AsLargeInt.
    q.SQL.Add(QStringLiteral("insert into t values (7, '甲𠀀乙', 5000000000), (8, 'b', -1);"));
    q.ExecSQL();
    q.SQL.Clear();
    // The text '7' still finds the integer key 7, because SQLite converts it for the integer
    // primary key column.
    q.SQL.Add(QStringLiteral("select * from t where id='7'"));
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID")).AsInteger(), 7);
    EXPECT_EQ(q.FieldByName(QStringLiteral("a1")).AsString(), QStringLiteral("甲𠀀乙"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("t")).AsLargeInt(), 5000000000LL);
    EXPECT_EQ(q.FieldByName(QStringLiteral("id")).AsString(), QStringLiteral("7"));
    q.Next();
    EXPECT_TRUE(q.Eof());
    // Reading a field once the query is past its last row throws instead of giving a value.
    EXPECT_THROW(q.FieldByName(QStringLiteral("a1")).AsString(), DbError);
    q.Close();
    EXPECT_FALSE(q.Active());
}

TEST_F(DataAccessTest, ErrorsCarryTheEnginesMessage) {
    create(QStringLiteral("b.dbx"));
    TUniQuery q(&db);
    q.SQL.Add(QStringLiteral("select * from missing_table"));
    try {
        q.Open();
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such table: missing_table")))
            << e.what();
    }
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("select 1 as x"));
    q.Open();
    // Asking for a field the result lacks throws as well.
    EXPECT_THROW(q.FieldByName(QStringLiteral("y")), DbError);
}

TEST_F(DataAccessTest, AMissingFileIsAnErrorNotANewDatabase) {
    TUniConnection c;
    c.ProviderName = QStringLiteral("SQLite");
    c.Database = dir.filePath(QStringLiteral("wxlb.dbx"));
    // Without ForceCreateDatabase, Connect fails, stays disconnected and leaves no file behind.
    EXPECT_THROW(c.Connect(), DbError);
    EXPECT_FALSE(c.Connected());
    EXPECT_FALSE(QFile::exists(c.Database));
}

TEST_F(DataAccessTest, WrongOrMissingKeyFailsLoudlyAtTheFirstStatement) {
    create(QStringLiteral("enc.dbx"), QStringLiteral("right-key-123"));
    db.session().execute(QStringLiteral("create table t (x); insert into t values (42);"));
    // Disconnecting lets the other connections below open the file fresh.
    db.Disconnect();

    // A wrong key and no key at all must both fail at the first statement with SQLite's message.
    for (const QString &key : {QStringLiteral("wrong-key-456"), QString()}) {
        SCOPED_TRACE(key.toStdString());
        TUniConnection other;
        other.ProviderName = QStringLiteral("SQLite");
        other.Database = db.Database;
        if (!key.isEmpty()) other.SpecificOptions.insert(QStringLiteral("EncryptionKey"), key);
        TUniQuery q(&other);
        q.SQL.Add(QStringLiteral("select x from t"));
        try {
            q.Open();
            FAIL() << "opened an encrypted file without its key";
        } catch (const DbError &e) {
            EXPECT_TRUE(
                e.message().contains(QStringLiteral("file is encrypted or is not a database")))
                << e.what();
        }
    }
    // The right key still opens the file and reads the row, so the failures above came from the
    // key alone.
    auto right = openSqlite(db.Database, QStringLiteral("right-key-123"));
    EXPECT_EQ(scalar(*right, QStringLiteral("select x from t")), QStringLiteral("42"));
}

TEST_F(DataAccessTest, CacheSizeOptionSetsTheConnectionsPageCache) {
    struct Case {
        const char *option; // nullptr: not set
        QString expected;   // PRAGMA cache_size, negative in KiB
    } cases[] = {{nullptr, "-2000"}, {"65536", "-65536"}, {"0", "-2000"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option ? c.option : "unset");
        // Each case uses a fresh connection on the same file, so the earlier cases' settings do
        // not carry over.
        TUniConnection other;
        other.ProviderName = QStringLiteral("SQLite");
        other.Database = dir.filePath(QStringLiteral("cache.dbx"));
        other.SpecificOptions.insert(QStringLiteral("SQLite.ForceCreateDatabase"),
                                     QStringLiteral("True"));
        if (c.option) other.SpecificOptions.insert(QStringLiteral("SQLite.CacheSizeKB"), c.option);
        TUniQuery q(&other);
        q.SQL.Add(QStringLiteral("PRAGMA cache_size"));
        q.Open();
        EXPECT_EQ(q.Field(0).AsString(), c.expected);
    }
}

TEST_F(DataAccessTest, InTransactionCommitsOrRollsBackAll) {
    create(QStringLiteral("tx.dbx"));
    DbSession &s = db.session();
    s.execute(QStringLiteral("create table t (x integer primary key); insert into t values (1);"));
    inTransaction(s,
                  [&] { s.execute(QStringLiteral("delete from t; insert into t values (2);")); });
    EXPECT_EQ(scalar(db, QStringLiteral("select group_concat(x) from t")), QStringLiteral("2"));

    // The failing second statement rolls back the delete before it as well, and the DbError
    // reaches the caller.
    EXPECT_THROW(inTransaction(s,
                               [&] {
                                   s.execute(QStringLiteral("delete from t"));
                                   s.execute(QStringLiteral("insert into missing values (3)"));
                               }),
                 DbError);
    EXPECT_EQ(scalar(db, QStringLiteral("select group_concat(x) from t")), QStringLiteral("2"));
    // The session is out of the transaction: the next one starts cleanly.
    inTransaction(s, [&] { s.execute(QStringLiteral("insert into t values (4)")); });
    EXPECT_EQ(scalar(db, QStringLiteral("select group_concat(x) from t")), QStringLiteral("2,4"));
}

// A provider name the layer does not know fails at Connect with DbError.
TEST_F(DataAccessTest, UnknownProviderIsReported) {
    TUniConnection c;
    c.ProviderName = QStringLiteral("Paradox");
    EXPECT_THROW(c.Connect(), DbError);
}

} // namespace
