#include "platform/page_cipher.h"
#include "platform/sqlite_bulk.h"
#include "platform/sqlite_provider.h"
#include "platform/sqlite_reader.h"
#include "support/library.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Bodies long enough to spill onto overflow pages, different from row to row.
QString bodyOf(int id) {
    QString body;
    for (int k = 0; body.size() < 1500 + (id % 7) * 700; ++k)
        body += QStringLiteral("第%1章第%2句，子曰學而時習之。").arg(id).arg(k);
    return body;
}

constexpr int kRows = 60;
const QString kKey = QStringLiteral("page-cipher-test");

// The command-line tool of the engine: another process, with the engine's own crypto layer.
class PageCipherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tool = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
        if (tool.isEmpty()) GTEST_SKIP() << "no sqlcipher command-line tool";
    }
    QString runTool(const QString &path, const QString &script) {
        QProcess p;
        p.start(tool, {path});
        p.write((QStringLiteral("PRAGMA key='%1'; PRAGMA cipher_page_size=%2;\n")
                     .arg(kKey)
                     .arg(kCipherPageSize) +
                 script)
                    .toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    }
    void writeWithProgram(const QString &path) {
        SqliteBulkFile file(path, kKey);
        file.execute(QStringLiteral("CREATE TABLE wx (id INTEGER PRIMARY KEY, body TEXT)"));
        file.begin();
        SqliteBulkStatement insert(file, QStringLiteral("INSERT INTO wx VALUES (?, ?)"));
        for (int id = 1; id <= kRows; ++id) {
            insert.bind(1, id);
            insert.bind(2, bodyOf(id));
            insert.step();
        }
        file.commit();
    }
    // Every row read through the program's fast reader, checked against bodyOf.
    void expectRowsReadByProgram(const QString &path) {
        SqliteReader reader(path, kKey);
        EXPECT_TRUE(pageCipherInUse());
        SqliteRows rows(reader, QStringLiteral("SELECT id, body FROM wx ORDER BY id"));
        int expected = 1;
        while (rows.step()) {
            ASSERT_EQ(rows.integer(0), expected);
            ASSERT_EQ(rows.text(1), bodyOf(expected)) << expected;
            ++expected;
        }
        EXPECT_EQ(expected, kRows + 1);
    }

    QTemporaryDir dir;
    QString tool;
};

// What the program writes, the engine's own layer reads, byte for byte.
TEST_F(PageCipherTest, TheEnginesOwnToolReadsWhatTheProgramWrote) {
    const QString path = dir.filePath(QStringLiteral("mine.dbx"));
    writeWithProgram(path);
    ASSERT_TRUE(pageCipherInUse());
    QString expected;
    for (int id = 1; id <= kRows; ++id)
        expected += QString::number(id) + QLatin1Char('|') + QString::number(bodyOf(id).size()) +
                    QLatin1Char('|') + bodyOf(id).right(12) + QLatin1Char('\n');
    EXPECT_EQ(runTool(path, QStringLiteral("SELECT id, length(body), substr(body, -12) FROM wx "
                                           "ORDER BY id;\n")),
              expected.trimmed());
    EXPECT_EQ(runTool(path, QStringLiteral("PRAGMA quick_check;\n")), QStringLiteral("ok"));
}

// And what the engine's layer writes, the program reads.
TEST_F(PageCipherTest, TheProgramReadsWhatTheEnginesOwnToolWrote) {
    const QString path = dir.filePath(QStringLiteral("theirs.dbx"));
    QString script =
        QStringLiteral("CREATE TABLE wx (id INTEGER PRIMARY KEY, body TEXT);\nBEGIN;\n");
    for (int id = 1; id <= kRows; ++id)
        script += QStringLiteral("INSERT INTO wx VALUES (%1, '%2');\n").arg(id).arg(bodyOf(id));
    script += QStringLiteral("COMMIT;\n");
    ASSERT_EQ(runTool(path, script), QString());
    expectRowsReadByProgram(path);
    // Through the program's ordinary connection as well, from another thread at the same time.
    std::thread other([&] { expectRowsReadByProgram(path); });
    auto db = openSqlite(path, kKey);
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT sum(length(body)) FROM wx")),
              runTool(path, QStringLiteral("SELECT sum(length(body)) FROM wx;\n")));
    other.join();
}

// The page check still holds: a changed byte is an error, not wrong text.
TEST_F(PageCipherTest, AChangedPageIsAnErrorAndAWrongKeyOpensNothing) {
    const QString path = dir.filePath(QStringLiteral("t.dbx"));
    writeWithProgram(path);
    expectRowsReadByProgram(path);
    // A second key for the same file is derived afresh, not taken from the first one.
    EXPECT_THROW(SqliteReader(path, QStringLiteral("another key")), DbError);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 offset = 5 * kCipherPageSize + 100;
        ASSERT_GT(file.size(), offset);
        file.seek(offset);
        char byte = 0;
        file.getChar(&byte);
        file.seek(offset);
        file.putChar(char(byte ^ 0x20));
    }
    SqliteReader reader(path, kKey);
    EXPECT_THROW(
        {
            SqliteRows rows(reader, QStringLiteral("SELECT id, body FROM wx ORDER BY id"));
            while (rows.step()) {
            }
        },
        DbError);
}

} // namespace
