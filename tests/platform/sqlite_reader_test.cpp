#include "platform/sqlite_provider.h"
#include "platform/sqlite_reader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class SqliteReadTransactionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        writer = openSqliteHandle(path, QString(), true);
        // A writer that finds the file locked says so at once instead of waiting.
        sqlite3_busy_timeout(writer, 0);
        ASSERT_EQ(write("CREATE TABLE wx (id INTEGER PRIMARY KEY, body TEXT);"
                        " INSERT INTO wx VALUES (1, '甲'), (2, '乙'), (3, '丙')"),
                  SQLITE_OK);
    }
    void TearDown() override { sqlite3_close_v2(writer); }

    int write(const char *sql) { return sqlite3_exec(writer, sql, nullptr, nullptr, nullptr); }

    static qint64 rowsOf(SqliteRows &count) {
        EXPECT_TRUE(count.step());
        const qint64 n = count.integer(0);
        count.reset();
        return n;
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.dbx"));
    sqlite3 *writer = nullptr;
};

// Statements run one after another inside it read one state of the file: a change made
// meanwhile cannot be committed, and once it has ended the change goes in and shows.
TEST_F(SqliteReadTransactionTest, ItsStatementsReadOneStateOfTheFile) {
    SqliteReader reader(path, QString());
    SqliteRows count(reader, QStringLiteral("select count(*) from wx"));
    {
        const SqliteReadTransaction oneRead(reader);
        EXPECT_EQ(rowsOf(count), 3);
        EXPECT_EQ(write("INSERT INTO wx VALUES (4, '丁')"), SQLITE_BUSY);
        EXPECT_EQ(rowsOf(count), 3);
    }
    EXPECT_EQ(write("INSERT INTO wx VALUES (4, '丁')"), SQLITE_OK);
    EXPECT_EQ(rowsOf(count), 4);
}

// Left through an exception (a failing statement), it still ends.
TEST_F(SqliteReadTransactionTest, LeavingItByAnErrorEndsIt) {
    SqliteReader reader(path, QString());
    SqliteRows count(reader, QStringLiteral("select count(*) from wx"));
    SqliteRows failing(reader, QStringLiteral("select abs(-9223372036854775807 - 1)"));
    try {
        const SqliteReadTransaction oneRead(reader);
        EXPECT_EQ(rowsOf(count), 3);
        failing.step(); // integer overflow
        ADD_FAILURE() << "the statement did not fail";
    } catch (const DbError &) {
    }
    failing.reset();
    EXPECT_EQ(write("INSERT INTO wx VALUES (4, '丁')"), SQLITE_OK);
    EXPECT_EQ(rowsOf(count), 4);
}

} // namespace
