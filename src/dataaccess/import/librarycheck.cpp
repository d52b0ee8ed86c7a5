/*
 * Checks a library folder file by file through FileCheck, whose constructor opens one SQLite file
 * and runs quick_check before anything else is read. The catalogue comes first because its zjlist
 * and fldb tables give the expected counts: the chapters whose id belongs to the second text file,
 * and the chapters of each body table. Those counts are then compared with the wx table of the
 * second text file and with the body tables of the text file. When the writer's counts are given,
 * they are compared with what was written as well.
 */
#include "dataaccess/import/librarycheck.h"

#include "dataaccess/import/idrules.h"
#include "dataaccess/import/sourceformat.h"
#include "dataaccess/schema.h"
#include "platform/dataaccess.h"

#include <QDir>
#include <QElapsedTimer>
#include <set>

namespace libraryimport {

namespace {

// What the catalogue says the text files hold.
struct ExpectedBodies {
    // Every zjlist row; secondText and byTable together split the same rows by where their body
    // lives.
    qint64 chapters = 0;
    qint64 secondText = 0;
    std::map<int, qint64> byTable; // body table number -> chapters
    std::set<int> tables;          // the body tables the catalogue lists in fldb
};

class FileCheck {
  public:
    // The clock starts before quick_check, so done() reports the whole check; an empty key opens
    // the file without an EncryptionKey option.
    FileCheck(const QString &dir, const QString &name, const QString &key)
        : path_(QDir(dir).filePath(name)) {
        clock_.start();
        connection_.ProviderName = QStringLiteral("SQLite");
        connection_.Database = path_;
        if (!key.isEmpty())
            connection_.SpecificOptions.insert(QStringLiteral("EncryptionKey"), key);
        // quick_check reads every page: the structure of each table and index, not whether
        // an index agrees with its table, which costs a sort per index and adds nothing for
        // files written from scratch. The first few problems are enough to name.
        QStringList problems;
        try {
            // Reading a plain file through memory mapping saves copying every page (the
            // engine maps at most 2 GB and never maps an encrypted file).
            connection_.session().execute(QStringLiteral("PRAGMA mmap_size = 2147418112"));
            TUniQuery q(&connection_);
            q.SQL.SetText(QStringLiteral("PRAGMA quick_check(5)"));
            // quick_check(5) returns at most five problems; a sound file returns the single row
            // "ok".
            for (q.Open(); !q.Eof(); q.Next())
                problems << q.Field(0).AsString();
        } catch (const DbError &e) {
            fail(QStringLiteral("cannot be read: %1").arg(e.message()));
        }
        // Anything else fails, including no row at all.
        if (problems != QStringList{QStringLiteral("ok")})
            fail(QStringLiteral("damaged: %1").arg(problems.join(QStringLiteral("; "))));
    }

    [[noreturn]] void fail(const QString &message) const { throw ImportError(path_, 0, message); }

    // Runs `sql` and hands each row to `row`.
    void each(const QString &sql, const std::function<void(const TUniQuery &)> &row) {
        try {
            TUniQuery q(&connection_);
            q.SQL.SetText(sql);
            for (q.Open(); !q.Eof(); q.Next())
                row(q);
        } catch (const DbError &e) {
            // Query errors, such as a missing table, come out as ImportError naming this file.
            fail(e.message());
        }
    }
    qint64 rows(const QString &table) {
        qint64 n = 0;
        each(QStringLiteral("select count(*) from %1").arg(table),
             [&](const TUniQuery &q) { n = q.Field(0).AsLargeInt(); });
        return n;
    }
    // `what` holds `found` rows where `expected` were meant.
    void expect(const QString &what, qint64 found, qint64 expected, const QString &source) {
        // For example: "wx holds 3 rows, 4 in the catalogue".
        if (found != expected)
            fail(QStringLiteral("%1 holds %2 rows, %3 %4")
                     .arg(what)
                     .arg(found)
                     .arg(expected)
                     .arg(source));
    }

    // Only the file name, with the milliseconds since construction.
    CheckedFile done() const { return {QFileInfo(path_).fileName(), clock_.elapsed()}; }

  private:
    QString path_;
    QElapsedTimer clock_;
    TUniConnection connection_;
};

// The dictionary tables of one file hold the rows written into them.
void expectDictionaries(FileCheck &file, bool kangxi, const LibraryCounts &written) {
    // kangxi picks the tables of the kangxi file or those of the catalogue; a table the writer
    // never filled must be empty.
    for (const DictionaryTable &table : dictionaryTables()) {
        if (table.kangxi != kangxi) continue;
        const auto meant = written.dictionaryTableRows.find(table.table);
        file.expect(table.table, file.rows(table.table),
                    meant == written.dictionaryTableRows.end() ? 0 : meant->second,
                    QStringLiteral("were written"));
    }
}

} // namespace

std::vector<CheckedFile> checkLibrary(const QString &dir, const LibraryKeys &keys,
                                      const LibraryCounts *written,
                                      const ImportProgress &progress) {
    const QString meant = QStringLiteral("were written");
    std::vector<CheckedFile> checked;
    // One step per file, in the order below.
    progress.startPhase(QStringLiteral("checking files"), 4);
    ExpectedBodies expected;
    {
        FileCheck catalogue(dir, kCatalogueFile, keys.key1);
        // The id alone decides where the body lives, as in LibraryWriter::addChapter; fldb counts
        // only for the other chapters.
        catalogue.each(QStringLiteral("select id, fldb from zjlist"), [&](const TUniQuery &q) {
            ++expected.chapters;
            if (inSecondTextFile(q.Field(0).AsInteger()))
                ++expected.secondText;
            else
                ++expected.byTable[q.Field(1).AsInteger()];
        });
        catalogue.each(QStringLiteral("select id from fldb"),
                       [&](const TUniQuery &q) { expected.tables.insert(q.Field(0).AsInteger()); });
        // A body table listed in fldb but unused is not an error here; the text-file check below
        // expects it to be empty.
        for (const auto &[n, count] : expected.byTable)
            if (!expected.tables.count(n))
                catalogue.fail(QStringLiteral("%1 chapters have their text in body table %2, "
                                              "which fldb does not list")
                                   .arg(count)
                                   .arg(n));
        if (written) {
            catalogue.expect(QStringLiteral("wxlb"), catalogue.rows(QStringLiteral("wxlb")),
                             written->books, meant);
            // expected.chapters is the zjlist row count just taken, so no second count query is
            // needed.
            catalogue.expect(QStringLiteral("zjlist"), expected.chapters, written->chapters, meant);
            // A body table the writer filled but the catalogue never names counts as 0 found.
            for (const auto &[n, count] : written->bodyTableChapters) {
                const auto found = expected.byTable.find(n);
                catalogue.expect(QStringLiteral("zjlist (body table %1)").arg(n),
                                 found == expected.byTable.end() ? 0 : found->second, count, meant);
            }
            expectDictionaries(catalogue, false, *written);
        }
        checked.push_back(catalogue.done());
        progress.step(1);
    }
    {
        FileCheck second(dir, kSecondTextFile, keys.key2);
        // The second text file must hold exactly those chapters of the catalogue whose ids belong
        // there.
        second.expect(QStringLiteral("wx"), second.rows(QStringLiteral("wx")), expected.secondText,
                      QStringLiteral("in the catalogue"));
        checked.push_back(second.done());
        progress.step(2);
    }
    {
        // Opened without a key, as the writer creates it.
        FileCheck text(dir, kTextFile, QString());
        // Each table fldb lists must exist and hold exactly its chapters from zjlist; a listed
        // table with no chapters must be empty.
        for (const int n : expected.tables) {
            const auto found = expected.byTable.find(n);
            text.expect(schema::bodyTableName(n), text.rows(schema::bodyTableName(n)),
                        found == expected.byTable.end() ? 0 : found->second,
                        QStringLiteral("in the catalogue"));
        }
        checked.push_back(text.done());
        progress.step(3);
    }
    {
        FileCheck kangxi(dir, kKangxiFile, QString());
        // Without written counts the kangxi file gets only the quick_check.
        if (written) expectDictionaries(kangxi, true, *written);
        checked.push_back(kangxi.done());
        progress.step(4);
    }
    return checked;
}

} // namespace libraryimport
