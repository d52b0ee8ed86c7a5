#include "platform/richedit.h"
#include "platform/sqlite_reader.h"
#include "platform/treeview.h"
#include "platform/widgets.h"
#include "search/fulltextscan.h"
#include "search/gaojiso.h"
#include "search/textindex.h"
#include "support/fixture.h"
#include "support/scanrun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <thread>

namespace {

// Characters the fixture's bodies are made of: few, so that random needles often match, with
// what a search may trip over (brackets, spaces, line breaks, ASCII, beyond the BMP).
const char *const kPieces[] = {"之", "而", "学", "时", "习",   "不", "亦", "一", "[",  "[[",
                               "a",  "b",  " ",  "\n", "\r\n", "，", "。", "𠀀", "𠀁", "'"};

struct Sub {
    const char *fl1, *fl2;
    std::vector<int> tables; // its body tables, the first one first in fldb order
};
const Sub kSubs[] = {{"诗部", "诗集", {3, 9}},
                     {"诗部", "词集", {4}},
                     {"集部", "别集", {7}},
                     {"集部", "总集", {8, 2}},
                     {"佛部", "经藏", {50001}}};

// A library of random bodies: books of each sub-category spread over its body tables, chapter
// ids around the bounds that decide the database (multiples of 20 below 810000 go to the
// second) and nofodao (800000).
class TextIndexTest : public KelvaroTest {
  protected:
    void SetUp() override {
        KelvaroTest::SetUp();
        library = std::make_unique<TestLibrary>(".", libraryConfig());
        // Hundreds of one-row writes: no waiting for the disk (these are throw-away files).
        for (const char *file : {"wxlb.dbx", "kelva.dbx", "kelva2.dbx"})
            library->exec(file, "PRAGMA synchronous=OFF");
        std::mt19937 random(17);
        int book = 1;
        for (const Sub &sub : kSubs) {
            for (int b = 0; b < 3; ++b, ++book) {
                const bool fodao = sub.tables[0] == 50001;
                int id = fodao ? 799990 + b * 6000 : book * 100;
                const int table = sub.tables[size_t(b) % sub.tables.size()];
                const int count = 4 + int(random() % 12);
                library->addBook({book, QStringLiteral("书%1").arg(book), "", "", sub.fl1, sub.fl2,
                                  count, 0, ""});
                for (int c = 0; c < count; ++c, id += 1 + int(random() % 7)) {
                    QString body;
                    const int length = int(random() % 40);
                    for (int i = 0; i < length; ++i)
                        body += QString::fromUtf8(kPieces[random() % std::size(kPieces)]);
                    bodies << body;
                    library->addChapter(id, book, QStringLiteral("卷%1").arg(id), table, sub.fl1,
                                        sub.fl2, body);
                }
                books << book;
            }
        }
        // A body that is not well-formed UTF-8: a cut-short character before 一之.
        library->exec("kelva.dbx",
                      "update wx3 set body=cast(x'e4b8e4b880e4b98b' as text) where id=(select "
                      "min(id) from wx3)");
        bodies << QString::fromUtf8("一之");
    }
    void TearDown() override {
        textindex::forgetOpenIndex();
        KelvaroTest::TearDown();
    }
    virtual Configuration libraryConfig() const {
        // Unencrypted: many scans without key derivations.
        Configuration plain;
        plain.hiddenKey1.clear();
        plain.hiddenKey2.clear();
        return plain;
    }

    FullTextRequest request(const QString &text, const ScanScope &scope, bool byVolume,
                            bool nofodao) const {
        FullTextRequest r;
        r.text = text;
        r.scope = scope;
        r.byVolume = byVolume;
        r.nofodao = nofodao;
        r.catalogue = {"wxlb.dbx", libraryConfig().key1()};
        r.first = {"kelva.dbx", QString()};
        r.second = {"kelva2.dbx", libraryConfig().key2()};
        r.threads = 2;
        return r;
    }
    textindex::BuildStats buildIndex(qint64 budget = qint64(900) << 20) {
        textindex::BuildOptions options;
        options.memoryBudget = budget;
        return textindex::build({"kelva.dbx", QString()}, {"kelva2.dbx", libraryConfig().key2()},
                                textindex::pathBeside("kelva.dbx"), {}, options);
    }
    // Runs a scan to its end; with `stats`, what it read.
    static std::vector<qint64> scan(FullTextRequest r, FullTextScan::Stats *stats = nullptr) {
        return runScanToEnd(std::move(r), nullptr, stats);
    }
    static std::vector<qint64> scanWithoutIndex(FullTextRequest r) {
        r.useIndex = false;
        return scan(std::move(r));
    }

    // Random needles from the bodies and random scopes: the index finds what the scan finds.
    void compareWithScan(int rounds, quint32 seed) {
        std::mt19937 random(seed);
        const QStringList quirky = {"之",   "[[[",  "[",    "\n",   "\r\n", " ",    "时\n习",
                                    "𠀀",   "𠀀之", "a b",  "'",    "",     "一之", "不存在",
                                    "\n之", "[[ ",  "𠀁𠀀", "。\r", "学而"};
        const QStringList sections = {"诗部", "集部", "佛部", "无此部"};
        const QStringList subs = {"诗集", "词集", "别集", "总集", "经藏", "无此类"};
        int answered = 0, nonEmpty = 0;
        for (int round = 0; round < rounds; ++round) {
            QString needle;
            if (random() % 3 == 0) {
                needle = quirky[qsizetype(random() % quirky.size())];
            } else {
                const QList<uint> body = bodies[qsizetype(random() % bodies.size())].toUcs4();
                if (body.isEmpty()) continue;
                const qsizetype start = qsizetype(random() % body.size());
                const qsizetype length =
                    std::min<qsizetype>(1 + qsizetype(random() % 6), body.size() - start);
                needle = QString::fromUcs4(reinterpret_cast<const char32_t *>(body.data() + start),
                                           length);
            }
            ScanScope scope;
            scope.kind = ScanScopeKind(random() % 4);
            scope.section = sections[qsizetype(random() % sections.size())];
            scope.subcategory = subs[qsizetype(random() % subs.size())];
            // Also a book whose id is written with a leading zero: the text is compared with
            // the number column the way the database compares them.
            const int book = books[qsizetype(random() % books.size())];
            scope.bookId =
                random() % 8 == 0 ? QStringLiteral("0%1").arg(book) : QString::number(book);
            const bool byVolume = random() % 2;
            const bool nofodao = random() % 2;
            SCOPED_TRACE(QStringLiteral("round %1: \"%2\" scope %3 %4/%5/%6 %7 nofodao %8")
                             .arg(round)
                             .arg(needle)
                             .arg(int(scope.kind))
                             .arg(scope.section, scope.subcategory, scope.bookId)
                             .arg(byVolume ? "by volume" : "by category")
                             .arg(nofodao)
                             .toStdString());
            const FullTextRequest r = request(needle, scope, byVolume, nofodao);
            const std::vector<qint64> expected = scanWithoutIndex(r);
            const auto found = textindex::find(r);
            // The index leaves only long needles with many candidates to the scan.
            if (needle.toUcs4().size() < 3) {
                EXPECT_TRUE(found.has_value());
            }
            if (found) {
                EXPECT_EQ(*found, expected);
                ++answered;
                nonEmpty += !expected.empty();
            }
        }
        EXPECT_GT(answered, rounds * 3 / 4);
        EXPECT_GT(nonEmpty, answered / 2); // mostly needles that are there
    }

    std::unique_ptr<TestLibrary> library;
    QStringList bodies;
    QList<int> books;
};

TEST_F(TextIndexTest, FindsExactlyWhatTheScanFinds) {
    const textindex::BuildStats stats = buildIndex();
    EXPECT_EQ(stats.batches, 2); // one per database
    EXPECT_GT(stats.chapters[0], 50);
    EXPECT_GT(stats.chapters[1], 3);
    compareWithScan(400, 1);
}

TEST_F(TextIndexTest, ListsMergedFromManyBatchesAreTheSame) {
    // A budget so small that every chapter's lists go to a file of their own.
    const textindex::BuildStats stats = buildIndex(1);
    EXPECT_GT(stats.batches, 60);
    compareWithScan(150, 2);
}

TEST_F(TextIndexTest, KnownAnswers) {
    buildIndex();
    // Worked out from the bytes: the first body of wx3 (book 1) is a cut-short character,
    // then 一之.
    const qint64 id = scalar(*openSqlite("kelva.dbx"), "select min(id) from wx3").toLongLong();
    const auto inFirst = [&](const QString &needle) {
        const auto found =
            textindex::find(request(needle, {ScanScopeKind::Book, {}, "诗集", "1"}, false, false));
        EXPECT_TRUE(found.has_value());
        return found && std::find(found->begin(), found->end(), id) != found->end();
    };
    EXPECT_TRUE(inFirst("一之"));
    EXPECT_TRUE(inFirst("一"));
    EXPECT_TRUE(inFirst("之"));
    EXPECT_FALSE(inFirst("之一"));
    EXPECT_FALSE(inFirst(QString::fromUtf8("\xef\xbf\xbd"))); // the replacement character
}

// A chapter with tens of thousands of different characters and pairs, more than the table
// that keeps each chapter's grams once starts with: none may be lost when it grows.
TEST_F(TextIndexTest, AChapterOfManyDifferentCharactersKeepsThemAll) {
    QString body;
    for (char32_t c = 0x4E00; c < 0x4E00 + 12000; ++c)
        body += QString::fromUcs4(&c, 1);
    body += body.left(3000); // and repeats
    library->addChapter(50, 1, QStringLiteral("卷50"), 3, "诗部", "诗集", body);
    buildIndex();
    for (const QString &needle :
         {body.mid(0, 1), body.mid(5000, 1), body.mid(11999, 1), body.mid(8191, 2),
          body.mid(11998, 2), body.mid(11999, 2), body.mid(7000, 4), body.mid(2999, 1)}) {
        SCOPED_TRACE(needle.toStdString());
        const FullTextRequest r = request(needle, {}, false, false);
        const auto found = textindex::find(r);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, scanWithoutIndex(r));
        EXPECT_NE(std::find(found->begin(), found->end(), 50), found->end());
    }
}

TEST_F(TextIndexTest, AStaleOrMissingIndexIsNotUsed) {
    const FullTextRequest r = request("之", {}, false, false);
    EXPECT_FALSE(textindex::find(r).has_value()); // none yet
    buildIndex();
    ASSERT_TRUE(textindex::find(r).has_value());
    EXPECT_TRUE(textindex::isFresh(textindex::pathBeside("kelva.dbx"), r.first, r.second));
    FullTextScan::Stats stats;
    const std::vector<qint64> before = scan(r, &stats);
    EXPECT_TRUE(stats.byIndex);
    EXPECT_EQ(before, scanWithoutIndex(r));

    // The library changed since: the scan answers, with the change.
    library->exec("kelva2.dbx", "update wx set body='之' where id=(select min(id) from wx "
                                "where body not like '%之%')");
    EXPECT_FALSE(textindex::isFresh(textindex::pathBeside("kelva.dbx"), r.first, r.second));
    EXPECT_FALSE(textindex::find(r).has_value());
    const std::vector<qint64> after = scan(r, &stats);
    EXPECT_FALSE(stats.byIndex);
    EXPECT_EQ(after.size(), before.size() + 1);

    // Rebuilt, it answers again; a damaged index file is left to the scan.
    buildIndex();
    EXPECT_EQ(textindex::find(r), std::optional(after));
    {
        QFile file(textindex::pathBeside("kelva.dbx"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not an index");
    }
    EXPECT_FALSE(textindex::find(r).has_value());
    EXPECT_EQ(scan(r, &stats), after);
    EXPECT_FALSE(stats.byIndex);
}

TEST_F(TextIndexTest, AnUnknownBodyTableIsLeftToTheScan) {
    buildIndex();
    library->exec("wxlb.dbx", "insert into fldb (id,fl1,fl2) values (5,'诗部','诗集')");
    const FullTextRequest r = request("之", {ScanScopeKind::Section, "诗部", {}, {}}, false, true);
    EXPECT_FALSE(textindex::find(r).has_value());
    FullTextScan scan(r, [] {});
    scan.start();
    while (!scan.finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(scan.error());
    EXPECT_EQ(errorText(scan.error()), "no such table: wx5");
}

// The library as shipped: the catalogue and the second text database encrypted.
class EncryptedTextIndexTest : public TextIndexTest {
  protected:
    Configuration libraryConfig() const override { return config; }
};

TEST_F(EncryptedTextIndexTest, IsKeyedLikeTheSecondTextDatabase) {
    ASSERT_FALSE(config.key2().isEmpty());
    buildIndex();
    QFile file(textindex::pathBeside("kelva.dbx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(bytes.contains(QByteArray("经藏")));
    EXPECT_FALSE(bytes.contains(QByteArray("诗集")));
    EXPECT_THROW(
        {
            SqliteReader reader(file.fileName(), QString());
            SqliteRows rows(reader, "SELECT count(*) FROM postings");
            rows.step();
        },
        DbError);
    compareWithScan(12, 3);
    // Many batches: those of the encrypted database are kept in an encrypted file meanwhile.
    EXPECT_GT(buildIndex(1).batches, 60);
    compareWithScan(12, 4);
}

TEST_F(EncryptedTextIndexTest, TheSearchCommandGivesTheScansResult) {
    // The command's tables, tree and count, without and then with the index.
    const auto search = [&](TForm2 &f, const QString &text) {
        QTimer::singleShot(0, &f, [&f, text] {
            f.gjso->Edit1->setText(text);
            f.gjso->r1->setChecked(true);
            f.gjso->rr1->setChecked(true);
            f.gjso->Button1->click();
        });
        f.N31Click();
        QStringList ids;
        TUniQuery q(&library->catalogue());
        q.SQL.Add("select id from tmpzjlist order by id");
        for (q.Open(); !q.Eof(); q.Next())
            ids << q.Field(0).AsString();
        QStringList roots;
        for (int i = 0; i < f.TreeViewb->RootCount(); ++i)
            roots << f.TreeViewb->Root(i)->Text();
        return std::tuple(ids, roots, f.lwtxt->text(), f.jiase);
    };
    TForm2 &f = makeForm();
    f.nofodao = false;
    const auto scanned = search(f, "之");
    const auto scannedLong = search(f, "学而");
    EXPECT_NE(std::get<2>(scanned), "检索结果 0 卷");
    buildIndex();
    // To see that the index answers: a body loses its 之 while kelva.dbx keeps the size and
    // time the index recorded (a change the index cannot see, so the old answer stands).
    struct stat before {};
    ASSERT_EQ(::stat("kelva.dbx", &before), 0);
    library->exec("kelva.dbx", "update wx3 set body='无' where id=(select min(id) from wx3 "
                               "where body like '%之%')");
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, "kelva.dbx", times, 0), 0);
    EXPECT_EQ(search(f, "之"), scanned);
    EXPECT_EQ(search(f, "学而"), scannedLong);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    textindex::forgetOpenIndex();
    QFile::remove(textindex::pathBeside("kelva.dbx"));
    EXPECT_NE(search(f, "之"), scanned); // the scan sees the change
}

} // namespace
