#include "dataaccess/import/importer.h"
#include "import/sourcefolder.h"
#include "search/textindex.h"
#include "support/paths.h"

#include <QDateTime>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gmock/gmock.h>

using namespace libraryimport;

namespace {

// Each test gets a fresh temporary folder, so every source and library path lives under `dir` and
// disappears with the fixture.
class ImporterTest : public ::testing::Test {
  protected:
    // Paths inside the source folder; the default empty argument yields the source folder itself,
    // which is what `importLibrary` and the error messages take.
    QString src(const QString &relative = QString()) const {
        return QDir(dir.filePath(QStringLiteral("src"))).filePath(relative);
    }
    QString lib(const QString &relative = QString()) const {
        return QDir(dir.filePath(QStringLiteral("lib"))).filePath(relative);
    }
    // Book files go under `books/`, and their relative path there decides the book's number.
    void book(const QString &relative, const QByteArray &content) {
        writeFile(src(QStringLiteral("books/") + relative), content);
    }
    // A source with books in three sub-categories, one of them in 佛部, and one book long
    // enough to reach chapters 40 and 41.
    void writeTypicalSource() {
        // Forty-five chapters titled `卷1`..`卷45`, each body `第i卷正文`, so this book's chapter ids
        // reach 40 and 41, on both sides of the second-text-file rule.
        QStringList many;
        for (int i = 1; i <= 45; ++i)
            many << QStringLiteral("卷%1\n第%1卷正文").arg(i);
        // Named with a `b` so it sorts after `a杜甫`; its first chapter has blank and whitespace
        // lines around the body, and its second has `[[[`/`]]]` markers and an escaped `\##` line
        // that must not start a chapter.
        book(QStringLiteral("集部/b李白.book"),
             bookText(QStringLiteral("李白詩集"), QStringLiteral("集部"), QStringLiteral("别集"),
                      {QStringLiteral(
                           "靜夜思\n\n  \n床前明月光，疑是地上霜。\n舉頭望明月，低頭思故鄉。\n\n"),
                       QStringLiteral("將進酒\n[[[君不見]]]黃河之水天上來\n\\## 不是標題")},
                      QStringLiteral("author: 李白\nnote: 字太白\nzmf: _libai\n")));
        // The one long book; with `b李白` in the same sub-category, both share the 别集 body table.
        book(QStringLiteral("集部/a杜甫.book"),
             bookText(QStringLiteral("杜甫詩集"), QStringLiteral("集部"), QStringLiteral("别集"),
                      many, QStringLiteral("author: 杜甫\n")));
        // Two books in 佛部, so their ids start at 50000 and their chapters at 810000, apart from
        // all other sections.
        book(QStringLiteral("佛部/心經.book"),
             bookText(QStringLiteral("心經"), QStringLiteral("佛部"), QStringLiteral("经藏"),
                      {QStringLiteral("般若波羅蜜多心經\n觀自在菩薩")}));
        book(QStringLiteral("佛部/金剛經.book"),
             bookText(QStringLiteral("金剛經"), QStringLiteral("佛部"), QStringLiteral("经藏"),
                      {QStringLiteral("第一\n如是我聞"), QStringLiteral("第二\n善現啓請")}));
        book(QStringLiteral("诗部/楚辭.book"),
             bookText(QStringLiteral("楚辭"), QStringLiteral("诗部"), QStringLiteral("楚辞"),
                      {QStringLiteral("離騷\n帝高陽之苗裔兮")}));
        // A file beside `books/` that the import copies into the library as it is.
        writeFile(src(QStringLiteral("NOTICE.txt")), "Licences of the texts.\n");
    }
    // Imports with the given options and a progress object whose only callback records warnings;
    // exceptions pass through to the test.
    LibraryCounts run(const ImportOptions &options = {}) {
        ImportProgress progress;
        progress.warning = [this](const QString &m) { warnings << m; };
        return importLibrary(src(), lib(), options, progress);
    }

    // Removed with its contents when the fixture is destroyed, so tests never see each other's
    // folders.
    QTemporaryDir dir;
    QStringList warnings;
    // Supplies the two keys: `key1` opens the catalogue and `key2` opens the second text file.
    Configuration config;
};

// Five books, and 51 chapters = 1 (楚辭) + 45 (杜甫) + 2 (李白) + 1 (心經) + 2 (金剛經); three body tables,
// one each for 别集, 楚辞 and 经藏.
TEST_F(ImporterTest, NumbersBooksByPathAndChaptersInFileOrderWithinTheirRanges) {
    writeTypicalSource();
    const LibraryCounts counts = run();
    EXPECT_EQ(counts.books, 5);
    EXPECT_EQ(counts.chapters, 51);
    EXPECT_EQ(counts.bodyTables, 3);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    expectConsistentLibrary(lib());

    // The catalogue is written encrypted, so it only opens with `key1`.
    auto catalogue = openSqlite(lib(QStringLiteral("wxlb.dbx")), config.key1());
    // Paths in code-point order: 佛部/心經 < 佛部/金剛經 < 诗部/楚辭 < 集部/a杜甫 < 集部/b李白.
    auto bookRow = [&](int id) {
        return scalar(
            *catalogue,
            QStringLiteral("select a1 || '|' || a2 || '|' || a3 || '|' || fl1 || '|' || fl2"
                           " || '|' || cnt || '|' || zid || '|' || zmf from wxlb where id=%1")
                .arg(id));
    };
    // Columns are title, note, author, section, sub-category, chapter count, first chapter id and
    // zmf. The 佛部 books take ids 50000 and 50001 and chapter ids from 810000.
    EXPECT_EQ(bookRow(50000), QStringLiteral("心經|||佛部|经藏|1|810000|"));
    EXPECT_EQ(bookRow(50001), QStringLiteral("金剛經|||佛部|经藏|2|810001|"));
    // Other sections number books from 1 and chapters from 1: 楚辭 gets book 1 and chapter 1.
    EXPECT_EQ(bookRow(1), QStringLiteral("楚辭|||诗部|楚辞|1|1|"));
    // 杜甫 is book 2 and its 45 chapters follow as ids 2..46, so `zid` is 2.
    EXPECT_EQ(bookRow(2), QStringLiteral("杜甫詩集||杜甫|集部|别集|45|2|"));
    // 李白 is book 3 and its chapters continue at 47 and 48; `a2` holds the note and `a3` the
    // author.
    EXPECT_EQ(bookRow(3), QStringLiteral("李白詩集|字太白|李白|集部|别集|2|47|_libai"));
    EXPECT_EQ(scalar(*catalogue, QStringLiteral("select count(*) from wxlb")), QStringLiteral("5"));

    EXPECT_EQ(scalar(*catalogue, QStringLiteral("select group_concat(zj, ',') from (select zj from "
                                                "zjlist where bid=50001 order by id)")),
              QStringLiteral("第一,第二"));
    // Id 46 is the last of 杜甫's range 2..46, which shows chapters keep file order within a book.
    EXPECT_EQ(scalar(*catalogue, QStringLiteral("select zj from zjlist where id=46")),
              QStringLiteral("卷45"));
    // Chapter rows repeat the book's section and sub-category beside `bid`.
    EXPECT_EQ(
        scalar(*catalogue,
               QStringLiteral(
                   "select zj || '|' || bid || '|' || fl1 || '|' || fl2 from zjlist where id=48")),
        QStringLiteral("將進酒|3|集部|别集"));
    // Body tables numbered by the sub-category's place in the catalogue.
    EXPECT_EQ(
        scalar(*catalogue,
               QStringLiteral(
                   "select group_concat(id || fl2, ',') from (select * from fldb order by id)")),
        QStringLiteral("26别集,39楚辞,50009经藏"));
    // 23 bytes is exactly the source notice, trailing newline included.
    EXPECT_EQ(QFile(lib(QStringLiteral("NOTICE.txt"))).size(), 23);
}

// The body drops its leading blank and whitespace-only lines and its trailing blank lines, and
// each line end is written as CR LF.
TEST_F(ImporterTest, BodiesAreTrimmedWithCrLfLineEndsAndUnescapedHeadings) {
    writeTypicalSource();
    run();
    auto text = openSqlite(lib(QStringLiteral("kelva.dbx")));
    // Chapter 47 is in `wx26` because 26 is the 别集 body table's number in `fldb`.
    EXPECT_EQ(scalar(*text, QStringLiteral("select body from wx26 where id=47")),
              QStringLiteral("床前明月光，疑是地上霜。\r\n舉頭望明月，低頭思故鄉。"));
    // Markers stay in the text, while the leading backslash of an escaped heading is removed.
    EXPECT_EQ(scalar(*text, QStringLiteral("select body from wx26 where id=48")),
              QStringLiteral("[[[君不見]]]黃河之水天上來\r\n## 不是標題"));
    EXPECT_EQ(scalar(*text, QStringLiteral("select bid from wx26 where id=48")),
              QStringLiteral("3"));
}

// Chapters with an id below 810000 that is a multiple of 20 are stored in `kelva2.dbx` table `wx`
// instead of their body table.
TEST_F(ImporterTest, EveryTwentiethChapterBelow810000IsInTheSecondTextFile) {
    writeTypicalSource();
    const LibraryCounts counts = run();
    // Among ids 1..48 only 20 and 40 qualify; both lie in 杜甫's range.
    EXPECT_EQ(counts.secondTextChapters, 2); // 20 and 40
    auto text = openSqlite(lib(QStringLiteral("kelva.dbx")));
    auto second = openSqlite(lib(QStringLiteral("kelva2.dbx")), config.key2());
    // Id 40 is 杜甫's chapter 39 (id = chapter + 1), stored with its book id and categories, since
    // `wx` serves every sub-category.
    EXPECT_EQ(
        scalar(*second,
               QStringLiteral(
                   "select body || '|' || bid || '|' || fl1 || '|' || fl2 from wx where id=40")),
        QStringLiteral("第39卷正文|2|集部|别集"));
    EXPECT_EQ(scalar(*text, QStringLiteral("select count(*) from wx26 where id=40")),
              QStringLiteral("0"));
    // Each body is in exactly one place: id 40 is only in `wx`, and id 41 is only in `wx26`.
    EXPECT_EQ(scalar(*text, QStringLiteral("select body from wx26 where id=41")),
              QStringLiteral("第40卷正文"));
    EXPECT_EQ(scalar(*second, QStringLiteral("select count(*) from wx where id=41")),
              QStringLiteral("0"));
    // 810000 is a multiple of 20 but not below 810000.
    EXPECT_EQ(scalar(*text, QStringLiteral("select body from wx50009 where id=810000")),
              QStringLiteral("觀自在菩薩"));
    // No 佛部 chapter goes to the second file, whatever its id.
    EXPECT_EQ(scalar(*second, QStringLiteral("select count(*) from wx where id>=810000")),
              QStringLiteral("0"));
}

// `wxlb.dbx` opens only with `key1` and `kelva2.dbx` only with `key2`; the wrong key or no key
// throws `DbError`.
TEST_F(ImporterTest, CatalogueAndSecondTextFileNeedTheirKeys) {
    writeTypicalSource();
    run();
    const QString wxlb = lib(QStringLiteral("wxlb.dbx")),
                  kelva2 = lib(QStringLiteral("kelva2.dbx"));
    // All five books.
    EXPECT_EQ(scalar(*openSqlite(wxlb, config.key1()), QStringLiteral("select count(*) from wxlb")),
              QStringLiteral("5"));
    EXPECT_THROW(openSqlite(wxlb), DbError);
    EXPECT_THROW(openSqlite(wxlb, config.key2()), DbError);
    // The chapters with ids 20 and 40.
    EXPECT_EQ(scalar(*openSqlite(kelva2, config.key2()), QStringLiteral("select count(*) from wx")),
              QStringLiteral("2"));
    EXPECT_THROW(openSqlite(kelva2), DbError);
    EXPECT_THROW(openSqlite(kelva2, config.key1()), DbError);
    // The other two are plain SQLite files.
    EXPECT_EQ(scalar(*openSqlite(lib(QStringLiteral("kelva.dbx"))),
                     QStringLiteral("select count(*) from wx26")),
              QStringLiteral("45"));
    // With no `dict/kxzd.tsv` in the source, the table exists but is empty.
    EXPECT_EQ(scalar(*openSqlite(lib(QStringLiteral("kxzd.dbx"))),
                     QStringLiteral("select count(*) from kxzd")),
              QStringLiteral("0"));

    // The checks above have already run before this skip; the rest needs the external `sqlcipher`
    // shell.
    const QString sqlcipher = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (sqlcipher.isEmpty()) GTEST_SKIP() << "no sqlcipher command-line tool";
    // Runs one script on the catalogue through the shell's stdin and returns stdout and stderr
    // joined and trimmed, so both results and errors can be matched.
    auto shell = [&](const QString &script) {
        QProcess p;
        p.start(sqlcipher, {wxlb});
        p.write(script.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    };
    // `key1` is quoted as a passphrase.
    const QString key = QStringLiteral("PRAGMA key='%1';").arg(config.key1());
    // Opens the file only when the key and a 4096-byte cipher page size are both given.
    EXPECT_EQ(
        shell(key + QStringLiteral("PRAGMA cipher_page_size=4096; select count(*) from wxlb;\n")),
        QStringLiteral("5"));
    // Without a key the shell cannot read the file.
    EXPECT_THAT(shell(QStringLiteral("select count(*) from wxlb;\n")).toStdString(),
                ::testing::HasSubstr("not a database"));
    // The page size is part of the format: the default one does not open the file.
    EXPECT_THAT(shell(key + QStringLiteral("select count(*) from wxlb;\n")).toStdString(),
                ::testing::HasSubstr("not a database"));
}

// With `vacuum` set, the compacted library must hold the same rows and pass the same consistency
// rules.
TEST_F(ImporterTest, ACompactedLibraryHoldsTheSameAndPassesTheSameCheck) {
    writeTypicalSource();
    ImportOptions options;
    options.vacuum = true;
    EXPECT_EQ(run(options).chapters, 51);
    expectConsistentLibrary(lib());
    // The second text file still holds ids 20 and 40 after compaction.
    EXPECT_EQ(scalar(*openSqlite(lib(QStringLiteral("kelva2.dbx")), config.key2()),
                     QStringLiteral("select group_concat(id) from wx")),
              QStringLiteral("20,40"));
}

// The import creates these tables with no rows, and their columns must match what the `replace
// into ... select` statements below copy.
TEST_F(ImporterTest, ResultAndBookmarkTablesStartEmpty) {
    writeTypicalSource();
    run();
    auto catalogue = openSqlite(lib(QStringLiteral("wxlb.dbx")), config.key1());
    // Each failing table is named in the output.
    for (const char *table : {"bookmark", "bookmark2", "tmpwxlb", "tmpzjlist", "tmpid", "zmf",
                              "zizi", "ncidian", "cidian"})
        EXPECT_EQ(
            scalar(*catalogue, QStringLiteral("select count(*) from %1").arg(QLatin1String(table))),
            QStringLiteral("0"))
            << table;
    // The copying statements of the program work on the written tables.
    catalogue->session().execute(
        QStringLiteral("replace into tmpwxlb select * from wxlb where id<50000"));
    catalogue->session().execute(
        QStringLiteral("replace into bookmark select zjlist.*,wxlb.a1,5,1000 from wxlb,zjlist "
                       "where zjlist.id='47' "
                       "and wxlb.id=zjlist.bid limit 1"));
    // Books below 50000: 楚辭, 杜甫 and 李白.
    EXPECT_EQ(scalar(*catalogue, QStringLiteral("select count(*) from tmpwxlb")),
              QStringLiteral("3"));
    // Chapter 47 joined to its book gives the bookmark's book title and chapter title.
    EXPECT_EQ(scalar(*catalogue, QStringLiteral("select shu || zj from bookmark")),
              QStringLiteral("李白詩集靜夜思"));
}

TEST_F(ImporterTest, DictionaryTablesFillTheirTables) {
    writeTypicalSource();
    // Columns in any order, missing ones empty; escapes; CR LF line ends; a trailing blank line.
    writeFile(src(QStringLiteral("dict/zizi.tsv")),
              "zi\tjb\tpy\r\n一\t數之始\\n二行\ty\xC4\xAB\r\n丁\ta\\tb\\\\c\tdīng\r\n\r\n");
    // `ncidian` and `cidian` come from separate files and fill separate tables.
    writeFile(src(QStringLiteral("dict/ncidian.tsv")), "ci\tpy\tjs\n一丁\tyī dīng\t一個丁\n");
    writeFile(src(QStringLiteral("dict/cidian.tsv")),
              "ci\tpy\tjs\n一二\tyī èr\tone two\n上下\tshàng xià\tup down\n");
    writeFile(src(QStringLiteral("dict/kxzd.tsv")),
              "a\tyin\tuc\tb\td\n一\tyī\tU+4E00\t康熙字典第75頁第1字；一部0畫\t惟初太始\n");
    const LibraryCounts counts = run();
    // 2 `zizi` rows + 1 `ncidian` + 2 `cidian` + 1 `kxzd` = 6; the trailing blank line adds none.
    EXPECT_EQ(counts.dictionaryRows, 6);

    auto catalogue = openSqlite(lib(QStringLiteral("wxlb.dbx")), config.key1());
    // SQLite's `||` yields null if any operand is null, so this string proves that the absent
    // columns `bs`, `bhs`, `guyi` and `xx` are stored as empty text. The escaped `\n` becomes CR
    // LF.
    EXPECT_EQ(
        scalar(*catalogue,
               QStringLiteral("select py || '|' || bs || '|' || bhs || '|' || guyi || '|' || jb"
                              " || '|' || xx from zizi where zi='一'")),
        QStringLiteral("yī||||數之始\r\n二行|"));
    // `\t` becomes a tab and `\\` becomes a single backslash.
    EXPECT_EQ(scalar(*catalogue, QStringLiteral("select jb from zizi where zi='丁'")),
              QStringLiteral("a\tb\\c"));
    // Two characters; the header and the blank last line are not rows.
    EXPECT_EQ(scalar(*catalogue, QStringLiteral("select count(*) from zizi")), QStringLiteral("2"));
    EXPECT_EQ(
        scalar(*catalogue, QStringLiteral("select py || '|' || js from ncidian where ci='一丁'")),
        QStringLiteral("yī dīng|一個丁"));
    EXPECT_EQ(scalar(*catalogue, QStringLiteral("select count(*) from cidian")),
              QStringLiteral("2"));
    // The `cidian` rows do not leak into `ncidian`.
    EXPECT_EQ(scalar(*catalogue, QStringLiteral("select count(*) from ncidian where ci='上下'")),
              QStringLiteral("0"));
    auto kangxi = openSqlite(lib(QStringLiteral("kxzd.dbx")));
    EXPECT_EQ(
        scalar(*kangxi,
               QStringLiteral(
                   "select yin || '|' || uc || '|' || b || '|' || d from kxzd where a='一' ")),
        QStringLiteral("yī|U+4E00|康熙字典第75頁第1字；一部0畫|惟初太始"));
    // The program reads it through its Access connection.
    TUniConnection acc;
    // The same file opened through the Access provider must return the row, with its first column
    // `a`.
    acc.ProviderName = QStringLiteral("Access");
    acc.Database = lib(QStringLiteral("kxzd.dbx"));
    EXPECT_EQ(scalar(acc, QStringLiteral("select * from kxzd where a='一' ")),
              QStringLiteral("一"));
}

TEST_F(ImporterTest, UnbalancedMarkersAreAWarningNamingFileAndLine) {
    book(QStringLiteral("a.book"),
         "title: 甲\nsection: 子部\ncategory: 笔记\n\n## 一\n\n正文[[[注\n更多\n## 二\n]]]多餘\n");
    run();
    // Exactly one warning per unbalanced marker, in file order.
    ASSERT_EQ(warnings.size(), 2) << warnings.join('\n').toStdString();
    EXPECT_EQ(warnings[0], src(QStringLiteral("books/a.book")) +
                               QStringLiteral(":7: unbalanced \"[[[\" \"]]]\" in chapter \"一\""));
    EXPECT_EQ(warnings[1], src(QStringLiteral("books/a.book")) +
                               QStringLiteral(":10: unbalanced \"[[[\" \"]]]\" in chapter \"二\""));
    EXPECT_TRUE(QFileInfo::exists(lib(QStringLiteral("wxlb.dbx"))));
}

// All four books are in 子部, so ids from 1 follow the path order; the title equals the file name,
// which makes the order readable in `a1`.
TEST_F(ImporterTest, BookPathsAreOrderedByCodePoint) {
    // UTF-16 would put 𠀀 (a surrogate pair) before Ａ (U+FF21); code points put it after.
    for (const QString &name :
         {QStringLiteral("𠀀"), QStringLiteral("Ａ"), QStringLiteral("b"), QStringLiteral("a/z")})
        book(name + QStringLiteral(".book"),
             bookText(name, QStringLiteral("子部"), QStringLiteral("笔记"),
                      {QStringLiteral("一\n文")}));
    run();
    auto catalogue = openSqlite(lib(QStringLiteral("wxlb.dbx")), config.key1());
    // `a/z.book` sorts first because `a` < `b`; the comparison runs over whole relative paths.
    EXPECT_EQ(scalar(*catalogue,
                     QStringLiteral(
                         "select group_concat(a1, ',') from (select a1 from wxlb order by id)")),
              QStringLiteral("a/z,b,Ａ,𠀀"));
}

// A second import into an existing library is refused unless `replace` is set; replacing rewrites
// the library from the current source and keeps files the import does not write.
TEST_F(ImporterTest, ExistingLibraryIsKeptUnlessReplaced) {
    writeTypicalSource();
    run();
    writeFile(lib(QStringLiteral("Kelvaro.ini")), "[Kelvaro]\n");
    const QDateTime before = QFileInfo(lib(QStringLiteral("wxlb.dbx"))).lastModified();
    // The refusal happens before any library file is touched, as the unchanged modification time
    // shows.
    EXPECT_THROW(run(), ImportError);
    // `lastModified` is compared exactly; any rewrite would change it.
    EXPECT_EQ(QFileInfo(lib(QStringLiteral("wxlb.dbx"))).lastModified(), before);

    QFile::remove(src(QStringLiteral("NOTICE.txt")));
    QFile::remove(src(QStringLiteral("books/佛部/心經.book")));
    ImportOptions replace;
    replace.replace = true;
    // With 心經 gone, 金剛經 becomes the first 佛部 book and takes id 50000.
    EXPECT_EQ(run(replace).books, 4);
    EXPECT_EQ(scalar(*openSqlite(lib(QStringLiteral("wxlb.dbx")), config.key1()),
                     QStringLiteral("select a1 from wxlb where id=50000")),
              QStringLiteral("金剛經"));
    EXPECT_FALSE(
        QFileInfo::exists(lib(QStringLiteral("NOTICE.txt")))); // a stale notice does not stay
    // A file the import does not write survives replacement.
    EXPECT_TRUE(QFileInfo::exists(lib(QStringLiteral("Kelvaro.ini"))));
    // No staging or leftover folder remains beside `lib`.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({QStringLiteral("lib"), QStringLiteral("src")}));
}

// An existing empty folder is accepted as the target without `replace`.
TEST_F(ImporterTest, EmptyTargetFolderBecomesTheLibrary) {
    writeTypicalSource();
    QDir().mkpath(lib());
    run();
    // The four database files plus the copied `NOTICE.txt`.
    EXPECT_EQ(QDir(lib()).entryList(QDir::Files).size(), 5);
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
        2);
}

// Bad input: the message names file and line, and nothing is written.
struct BadInput {
    // Also the test's display name.
    const char *name;
    const char *file; // relative to the source folder
    // Written over the typical source, or beside it.
    QByteArray content;
    const char *where; // "file:line" relative to the source folder
    // The error text after `where` and `": "`.
    const char *message;
};

// gtest prints a parameter through this overload, so failures show the case name instead of raw
// bytes.
void PrintTo(const BadInput &bad, std::ostream *out) {
    *out << bad.name;
}

// Parameterised over `kBadInputs`, reusing the fixture's folder and `run`.
class BadInputTest : public ImporterTest, public ::testing::WithParamInterface<BadInput> {};

// The bad file joins an otherwise valid source, so the refusal comes from that file alone.
TEST_P(BadInputTest, IsRefusedWithItsPlaceAndNothingIsWritten) {
    const BadInput &bad = GetParam();
    writeTypicalSource();
    writeFile(src(QString::fromUtf8(bad.file)), bad.content);
    QDir().mkpath(lib());
    // Marks a pre-existing target, which must come through the failed import unchanged.
    writeFile(lib(QStringLiteral("keep.txt")), "untouched");
    try {
        run();
        FAIL() << "no error";
    } catch (const ImportError &e) {
        // `text()` joins the full source path of the place with the message.
        EXPECT_EQ(e.text(), src(QString::fromUtf8(bad.where)) + QStringLiteral(": ") +
                                QString::fromUtf8(bad.message));
    }
    // A refused import writes nothing into the target and leaves no staging folder beside it.
    EXPECT_EQ(QDir(lib()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("keep.txt")});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({QStringLiteral("lib"), QStringLiteral("src")}));
}

const BadInput kBadInputs[] = {
    {"UnknownSection", "books/x.book", "title: 甲\nsection: 经部\ncategory: 别集\n\n## 一\n文\n",
     "books/x.book:2",
     "unknown section \"经部\" (one of 史部, 子部, 集部, 诗部, 儒部, 易部, 艺部, 医部, 丛部, 道部, "
     "佛部)"},
    {"CategoryOfAnotherSection", "books/x.book",
     "title: 甲\nsection: 诗部\ncategory: 别集\n\n## 一\n文\n", "books/x.book:3",
     "unknown category \"别集\" of section 诗部 (one of 诗集, 词集, 剧曲, 楚辞, 汉赋, 对联)"},
    {"MissingTitle", "books/x.book", "author: 甲\nsection: 子部\ncategory: 笔记\n\n## 一\n文\n",
     "books/x.book:1", "missing title (a header line \"title: ...\")"},
    {"EmptyTitle", "books/x.book", "title:  \nsection: 子部\ncategory: 笔记\n\n## 一\n文\n",
     "books/x.book:1", "missing title (a header line \"title: ...\")"},
    {"MissingCategory", "books/x.book", "title: 甲\nsection: 子部\n\n## 一\n文\n", "books/x.book:1",
     "missing category (a header line \"category: ...\")"},
    {"EmptyBook", "books/x.book", "title: 甲\nsection: 子部\ncategory: 笔记\n\n\n",
     "books/x.book:5",
     "the book has no chapters (a chapter begins with a line \"## \" and its title)"},
    {"InvalidUtf8", "books/x.book",
     "title: 甲\nsection: 子部\ncategory: 笔记\n\n## 一\n正\xE6\x96\n", "books/x.book:6",
     "invalid UTF-8"},
    {"UnknownKey", "books/x.book",
     "title: 甲\nauther: 乙\nsection: 子部\ncategory: 笔记\n\n## 一\n文\n", "books/x.book:2",
     "unknown header key \"auther\" (known keys: title, author, note, section, category, zmf)"},
    {"KeyTwice", "books/x.book",
     "title: 甲\nsection: 子部\ntitle: 乙\ncategory: 笔记\n\n## 一\n文\n", "books/x.book:3",
     "header key \"title\" given twice (first on line 1)"},
    {"NotAHeaderLine", "books/x.book",
     "title: 甲\nsection: 子部\ncategory: 笔记\n正文\n## 一\n文\n", "books/x.book:4",
     "expected a header line \"key: value\" or a blank line before the chapters"},
    {"TextBeforeFirstChapter", "books/x.book",
     "title: 甲\nsection: 子部\ncategory: 笔记\n\n序\n## 一\n文\n", "books/x.book:5",
     "text before the first chapter (a chapter begins with a line \"## \" and its title)"},
    {"ChapterWithoutTitle", "books/x.book",
     "title: 甲\nsection: 子部\ncategory: 笔记\n\n## 一\n文\n##   \n文\n", "books/x.book:7",
     "chapter without a title"},
    {"DictionaryUnknownColumn", "dict/zizi.tsv", "zi\tpinyin\n一\tyi\n", "dict/zizi.tsv:1",
     "unknown column \"pinyin\" (columns of zizi: zi py bs bhs guyi jb xx)"},
    {"DictionaryWithoutKey", "dict/ncidian.tsv", "py\tjs\nyi\tone\n", "dict/ncidian.tsv:1",
     "the header lacks the key column \"ci\""},
    {"DictionaryRowWidth", "dict/cidian.tsv", "ci\tpy\tjs\n一\tyi\tone\n二\ter\n",
     "dict/cidian.tsv:3", "expected 3 columns separated by tabs, found 2"},
    {"DictionaryInvalidUtf8", "dict/kxzd.tsv", "a\tb\n一\tx\n\xFF\ty\n", "dict/kxzd.tsv:3",
     "invalid UTF-8"},
};

// Names each instance after `name`.
INSTANTIATE_TEST_SUITE_P(Cases, BadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const auto &info) { return std::string(info.param.name); });

// An exception thrown from a progress callback midway through writing must leave no library and no
// staging folder.
TEST_F(ImporterTest, FailureWhileWritingLeavesNothingBehind) {
    writeTypicalSource();
    ImportProgress progress;
    QString phase;
    // Remembers the current phase so `advance` knows what its count means.
    progress.phase = [&](const QString &name, qint64) { phase = name; };
    // Throws on the third book written.
    progress.advance = [&](qint64 done) {
        if (phase == QLatin1String("writing books") && done == 3)
            throw ImportError(QStringLiteral("interrupted"));
    };
    // The callback's exception reaches the caller.
    EXPECT_THROW(importLibrary(src(), lib(), {}, progress), ImportError);
    // `lib` did not exist before, and it is not created.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("src")});
}

// A file that does not read back as it was written stops the import before the move into
// place, and the message names the file. The damage is done to the written copy just before
// the check.
struct WrittenDamage {
    // Also the test's display name.
    const char *name;
    const char *file;
    int key;              // the file's key: 0 none, 1 or 2
    const char *sql;      // run on the written file; when null, a page is overwritten instead
    // Only read when `sql` is null.
    qint64 overwriteFrom; // offset of the overwritten page
    const char *message;  // how the reason begins
};

// Lets gtest print the case name for a failing instance.
void PrintTo(const WrittenDamage &damage, std::ostream *out) {
    *out << damage.name;
}

// Parameterised over `kWrittenDamage`.
class WrittenDamageTest : public ImporterTest,
                          public ::testing::WithParamInterface<WrittenDamage> {};

// The damage is applied from the progress callback when the `checking files` phase starts, so it
// hits the staged copy after writing and before the check.
TEST_P(WrittenDamageTest, StopsTheImportNamingTheFile) {
    const WrittenDamage &damage = GetParam();
    writeTypicalSource();
    // Picks the key the damaged file opens with: `key1`, `key2`, or none.
    const QString key = damage.key == 1   ? config.key1()
                        : damage.key == 2 ? config.key2()
                                          : QString();
    bool damaged = false;
    ImportProgress progress;
    // Ignores every phase but `checking files`.
    progress.phase = [&](const QString &name, qint64) {
        if (name != QLatin1String("checking files")) return;
        // The staging folder is a hidden folder beside the target whose name starts with
        // `.lib.importing-`.
        const QStringList staged =
            QDir(dir.path())
                .entryList({QStringLiteral(".lib.importing-*")}, QDir::Dirs | QDir::Hidden);
        // An `ASSERT_*` here returns only from the lambda; `damaged` then stays false and
        // `EXPECT_TRUE(damaged)` below reports it.
        ASSERT_EQ(staged.size(), 1);
        const QString path = QDir(dir.filePath(staged[0])).filePath(QString::fromUtf8(damage.file));
        if (damage.sql) {
            openSqlite(path, key)->session().execute(QString::fromUtf8(damage.sql));
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // The whole 4096-byte overwrite must fall inside the file.
            ASSERT_GE(f.size(), damage.overwriteFrom + 4096);
            f.seek(damage.overwriteFrom);
            // Overwrites one page of the file with a fixed byte.
            f.write(QByteArray(4096, '\x5a'));
        }
        damaged = true;
    };
    try {
        importLibrary(src(), lib(), {}, progress);
        FAIL() << "no error";
    } catch (const ImportError &e) {
        // The error names the file by its final library path, not by its staged path.
        EXPECT_EQ(e.file(), lib(QString::fromUtf8(damage.file)));
        // Only the start of the reason is compared, because the detail of a damaged page varies.
        EXPECT_THAT(e.message().toStdString(),
                    ::testing::StartsWith(std::string("the written file failed its check (") +
                                          damage.message));
    }
    // Proves the damage was actually done before the check ran.
    EXPECT_TRUE(damaged);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("src")});
}

// The counts follow from the typical source: `wx26` has 45 rows, `wx` has 2, `zjlist` has 51 and
// `wxlb` has 5; each SQL case removes one row. The last two cases overwrite the page at offset
// 4096.
const WrittenDamage kWrittenDamage[] = {
    {"ChapterLostFromABodyTable", "kelva.dbx", 0, "delete from wx26 where id=41", 0,
     "wx26 holds 44 rows, 45 in the catalogue"},
    {"ChapterLostFromTheSecondTextFile", "kelva2.dbx", 2, "delete from wx where id=40", 0,
     "wx holds 1 rows, 2 in the catalogue"},
    {"ChapterLostFromTheCatalogue", "wxlb.dbx", 1, "delete from zjlist where id=48", 0,
     "zjlist holds 50 rows, 51 were written"},
    {"BookLostFromTheCatalogue", "wxlb.dbx", 1, "delete from wxlb where id=3", 0,
     "wxlb holds 4 rows, 5 were written"},
    {"PageOverwritten", "kelva.dbx", 0, nullptr, 4096, "damaged: "},
    {"EncryptedPageOverwritten", "kelva2.dbx", 2, nullptr, 4096, "damaged: "},
};

// Names each instance after `name`.
INSTANTIATE_TEST_SUITE_P(Cases, WrittenDamageTest, ::testing::ValuesIn(kWrittenDamage),
                         [](const auto &info) { return std::string(info.param.name); });

// A source with no `books` folder is refused even when it has dictionary files, and no library
// folder is created.
TEST_F(ImporterTest, MissingBooksFolderIsRefused) {
    writeFile(src(QStringLiteral("dict/zizi.tsv")), "zi\n一\n");
    try {
        run();
        FAIL() << "no error";
    } catch (const ImportError &e) {
        // The path in the message is cleaned with `QDir::cleanPath`.
        EXPECT_EQ(e.text(), QDir::cleanPath(src(QStringLiteral("books"))) +
                                QStringLiteral(": no such folder"));
    }
    // `lib` did not exist before and still does not.
    EXPECT_FALSE(QFileInfo::exists(lib()));
}

// The command-line tool: exit codes and messages on stderr.
class ImportToolTest : public ImporterTest {
  protected:
    // Replaces the fixture's default `SetUp` and skips when the executable has not been built.
    void SetUp() override {
        tool = buildPath(QStringLiteral("kelvaro-import"));
        if (!QFileInfo(tool).isExecutable()) GTEST_SKIP() << "kelvaro-import is not built";
    }
    // Runs the tool for up to 60 seconds and keeps stdout and stderr for the test; the exit code
    // is returned.
    int runTool(const QStringList &arguments) {
        QProcess p;
        p.start(tool, arguments);
        EXPECT_TRUE(p.waitForFinished(60000));
        out = QString::fromUtf8(p.readAllStandardOutput());
        err = QString::fromUtf8(p.readAllStandardError());
        // A run that did not finish counts as a failed expectation above, and its exit code is not
        // meaningful.
        return p.exitCode();
    }
    QString tool, out, err;
};

// QProcess gives the tool pipes, not a terminal, so progress must arrive as whole lines on stderr.
TEST_F(ImportToolTest, ImportsAndReportsProgressAsLinesWhenNotOnATerminal) {
    writeTypicalSource();
    EXPECT_EQ(runTool({src(), lib()}), 0) << err.toStdString();
    // The summary counts the chapters that went to `kelva2.dbx`.
    EXPECT_THAT(out.toStdString(), ::testing::HasSubstr("5 books, 51 chapters (2 in kelva2.dbx)"));
    // The phase name is followed by its count in parentheses.
    EXPECT_THAT(err.toStdString(), ::testing::HasSubstr("kelvaro-import: writing books (5)\n"));
    // No carriage returns means no lines being redrawn in place.
    EXPECT_FALSE(err.contains(QLatin1Char('\r')));
    expectConsistentLibrary(lib());
}

// Exit code 1 stands for bad input: the message carries the `kelvaro-import: ` prefix and is
// followed by a line saying nothing was written.
TEST_F(ImportToolTest, BadInputExitsNonZeroWithTheMessage) {
    writeTypicalSource();
    book(QStringLiteral("x.book"), "title: 甲\nsection: 子部\ncategory: 小说\n\n## 一\n文\n");
    // `--quiet` keeps stderr free of progress, so the whole of it can be compared.
    EXPECT_EQ(runTool({QStringLiteral("--quiet"), src(), lib()}), 1);
    EXPECT_EQ(
        err,
        QStringLiteral(
            "kelvaro-import: %1:3: unknown category \"小说\" of section 子部 (one of 农家, 兵家, "
            "法家, 诸子, 道释, 算法, 杂论, 笔记, 类书)\nkelvaro-import: nothing was written\n")
            .arg(src(QStringLiteral("books/x.book"))));
    EXPECT_FALSE(QFileInfo::exists(lib()));
}

// `--check` takes one library folder; it reports each sound file on stdout or fails on the first
// problem.
TEST_F(ImportToolTest, CheckNamesEverySoundFileOrTheFirstProblem) {
    writeTypicalSource();
    run();
    EXPECT_EQ(runTool({QStringLiteral("--check"), lib()}), 0) << err.toStdString();
    for (const char *file : {"wxlb.dbx", "kelva2.dbx", "kelva.dbx", "kxzd.dbx"})
        EXPECT_THAT(out.toStdString(),
                    ::testing::HasSubstr("kelvaro-import: " + std::string(file) + " is sound ("));
    // Empties the 楚辞 body table, which the catalogue says holds one chapter.
    openSqlite(lib(QStringLiteral("kelva.dbx")))
        ->session()
        .execute(QStringLiteral("delete from wx39"));
    // A failed check exits 1 and names the file and the problem on stderr.
    EXPECT_EQ(runTool({QStringLiteral("--check"), lib()}), 1);
    EXPECT_EQ(err, QStringLiteral("kelvaro-import: %1: wx39 holds 0 rows, 1 in the catalogue\n")
                       .arg(lib(QStringLiteral("kelva.dbx"))));
    // An extra argument is a usage error, exit code 2.
    EXPECT_EQ(runTool({QStringLiteral("--check"), lib(), src()}), 2);
}

// Usage errors exit 2 and print usage text.
TEST_F(ImportToolTest, UsageErrorsAndTheServerHook) {
    // One folder alone is not a valid import.
    EXPECT_EQ(runTool({src()}), 2);
    EXPECT_THAT(err.toStdString(), ::testing::HasSubstr("Usage:"));
    // --mysql takes options only (the server load is tested in tests/tools/serverload_test.cpp).
    EXPECT_EQ(runTool({QStringLiteral("--mysql"), src()}), 2);
    EXPECT_THAT(err.toStdString(), ::testing::HasSubstr("unknown option"));
    EXPECT_THAT(err.toStdString(), ::testing::HasSubstr("usage: kelvaro-import --mysql"));
}

} // namespace

// A normal import also writes the full-text index `kelvaidx.dbx`; `--index` rebuilds it alone from
// an existing library, and `--no-index` skips it.
TEST_F(ImportToolTest, WritesTheFullTextIndexWithTheLibraryAndOnItsOwn) {
    writeTypicalSource();
    const QString index = lib(QStringLiteral("kelvaidx.dbx"));
    // The index's freshness is judged against both text files, each opened with its own key.
    const DatabaseFile first{lib(QStringLiteral("kelva.dbx")), QString()};
    const DatabaseFile second{lib(QStringLiteral("kelva2.dbx")), config.key2()};
    EXPECT_EQ(runTool({src(), lib()}), 0) << err.toStdString();
    EXPECT_THAT(out.toStdString(), ::testing::HasSubstr("kelvaro-import: wrote the full-text "
                                                        "index " +
                                                        index.toStdString() + ": 51 chapters"));
    // Fresh right after an import that wrote it.
    EXPECT_TRUE(textindex::isFresh(index, first, second));

    // Removing the index tests `--index` building it from nothing.
    QFile::remove(index);
    // Progress for `--index` goes to stderr like import progress.
    EXPECT_EQ(runTool({QStringLiteral("--index"), lib()}), 0) << err.toStdString();
    EXPECT_THAT(err.toStdString(), ::testing::HasSubstr("kelvaro-import: indexing kelva.dbx"));
    EXPECT_TRUE(textindex::isFresh(index, first, second));
    // Only the index was added: no temporary files stay.
    EXPECT_EQ(QDir(lib())
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                  .filter(QStringLiteral("kelvaidx")),
              QStringList{QStringLiteral("kelvaidx.dbx")});
    // `filter` matches substrings, so an empty result means no temporary file whose name contains
    // `.kelvaidx` remains.
    EXPECT_EQ(QDir(lib())
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                  .filter(QStringLiteral(".kelvaidx")),
              QStringList());

    // `--index` takes exactly one folder; two is a usage error.
    EXPECT_EQ(runTool({QStringLiteral("--index"), lib(), src()}), 2);
    // A folder without `kelva.dbx` is not a library, so the result is exit code 1, not a usage
    // error.
    EXPECT_EQ(runTool({QStringLiteral("--index"), src()}), 1);
    EXPECT_THAT(err.toStdString(), ::testing::HasSubstr("has no kelva.dbx"));
    // Replacing the library without indexing leaves the earlier index file in place.
    EXPECT_EQ(runTool({QStringLiteral("--replace"), QStringLiteral("--no-index"), src(), lib()}), 0)
        << err.toStdString();
    // The rewritten text files no longer match the old index, so it is reported as stale.
    EXPECT_FALSE(textindex::isFresh(index, first, second)); // the old one stays, stale
}
