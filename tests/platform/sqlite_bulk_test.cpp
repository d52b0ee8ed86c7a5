#include "platform/sqlite_bulk.h"
#include "platform/sqlite_provider.h"
#include "support/library.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A body that differs from row to row, so a page carrying another page's bytes shows.
QString bodyOf(int id) {
    QString body;
    for (int k = 0; body.size() < 300; ++k)
        body += QStringLiteral("第%1卷第%2行，").arg(id).arg(k);
    return body;
}

struct CompactCase {
    const char *name;
    const char *key; // empty: a plain file
    int rows;
    int cacheSize; // pages the engine may keep in memory; fewer make the copy spill sooner
};

void PrintTo(const CompactCase &c, std::ostream *out) {
    *out << c.name;
}

class CompactTest : public ::testing::TestWithParam<CompactCase> {
  protected:
    QTemporaryDir dir;
};

// The copy VACUUM builds must be encrypted with the file's own page size. When it was not,
// every page of the copy that left the engine's cache came back with the wrong bytes: a copy
// larger than the cache was corrupt (a 600 MB file by default; a dozen pages with a cache of
// one page).
TEST_P(CompactTest, TheCompactedFileReadsBackWhole) {
    const CompactCase &c = GetParam();
    const QString path = dir.filePath(QStringLiteral("t.dbx"));
    const QString key = QString::fromUtf8(c.key);
    {
        SqliteBulkFile file(path, key);
        file.execute(QStringLiteral("PRAGMA cache_size = %1;"
                                    " CREATE TABLE wx (id INTEGER PRIMARY KEY, body TEXT);"
                                    " CREATE INDEX wxbody ON wx (body)")
                         .arg(c.cacheSize));
        file.begin();
        {
            SqliteBulkStatement insert(file, QStringLiteral("INSERT INTO wx VALUES (?, ?)"));
            for (int id = 1; id <= c.rows; ++id) {
                insert.bind(1, id);
                insert.bind(2, bodyOf(id));
                insert.step();
            }
        }
        file.commit();
        // Free pages for the compaction to remove.
        file.execute(QStringLiteral("DELETE FROM wx WHERE id % 3 = 0"));
        file.compact(dir.path());
        file.close();
    }
    auto db = openSqlite(path, key);
    EXPECT_EQ(scalar(*db, QStringLiteral("PRAGMA quick_check")).toStdString(), "ok");
    EXPECT_EQ(scalar(*db, QStringLiteral("PRAGMA freelist_count")), QStringLiteral("0"));
    if (!key.isEmpty()) {
        EXPECT_EQ(scalar(*db, QStringLiteral("PRAGMA page_size")),
                  QString::number(kCipherPageSize));
    }
    std::vector<int> expected, found;
    for (int id = 1; id <= c.rows; ++id)
        if (id % 3 != 0) expected.push_back(id);
    TUniQuery q(db.get());
    q.SQL.SetText(QStringLiteral("select id, body from wx order by id"));
    for (q.Open(); !q.Eof(); q.Next()) {
        const int id = q.FieldByName(QStringLiteral("id")).AsInteger();
        found.push_back(id);
        ASSERT_EQ(q.FieldByName(QStringLiteral("body")).AsString(), bodyOf(id)) << id;
    }
    EXPECT_EQ(found, expected);
    // The working copy is gone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("t.dbx")});
}

INSTANTIATE_TEST_SUITE_P(, CompactTest,
                         ::testing::Values(CompactCase{"EncryptedWithinTheCache", "k1", 12, 2000},
                                           CompactCase{"EncryptedBeyondATinyCache", "k1", 8, 1},
                                           CompactCase{"EncryptedBeyondTheCache", "k1", 400, 10},
                                           CompactCase{"PlainBeyondTheCache", "", 400, 10}),
                         [](const ::testing::TestParamInfo<CompactCase> &info) {
                             return info.param.name;
                         });

} // namespace
