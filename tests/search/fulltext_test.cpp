/*
 * Tests the full-text scan and the main window's search command against a fixture library spread
 * over a catalogue database and two text databases. expectedMatches works out from the chapter
 * table which ids a scan must return, and in what order, for each scope, method and nofodao
 * setting. FullTextScanTest compares real scans on an unencrypted copy against it. FullTextTest
 * answers the dialog through a zero-delay timer queued before the command runs, then checks the
 * temporary tables, the result tree, the count label and the marking. duringScan holds the scan
 * before its first part so that cancelling, closing and browsing can run meanwhile.
 */
#include "catalogue/nodedata.h"
#include "platform/richedit.h"
#include "platform/sqlite_reader.h"
#include "platform/treeview.h"
#include "platform/waker.h"
#include "platform/widgets.h"
#include "search/fulltextscan.h"
#include "search/gaojiso.h"
#include "support/eventloop.h"
#include "support/fixture.h"
#include "support/richtext.h"
#include "support/scanrun.h"
#include "support/trees.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <future>

namespace {

// A chapter of the fixture library: its body lies in the second text database when its id is
// below 810000 and a multiple of 20, else in body table wx<fldb> of the first.
struct Chapter {
    // fldb names the body table: 3 means wx3 in kelva.dbx.
    int id, bid;
    const char *fl1, *fl2;
    int fldb;
    const char *body;
    // For example, 120, 240, 460, 800000 and 800020 are in the second database. 810000 and 810020
    // are not, because they reach the bound.
    bool inSecond() const { return id < 810000 && id % 20 == 0; }
};

// In id order. 诗集 has two body tables (3, then 9); 佛部 sits in table 50001 with ids around
// the 800000 and 810000 bounds.
const Chapter kChapters[] = {
    {101, 1, "诗部", "诗集", 3, "学而时习之，不亦说乎？"},
    {102, 1, "诗部", "诗集", 3, "百分之%五，时\n习"},
    {120, 1, "诗部", "诗集", 3, "学而时习之，第二库"},
    {201, 2, "诗部", "诗集", 9, "一丂丁七"},
    {240, 2, "诗部", "诗集", 9, "又学而时习之"},
    {301, 3, "诗部", "词集", 4, "丁香之词"},
    {302, 3, "诗部", "词集", 4, "𠀀字在此之"},
    {401, 4, "集部", "别集", 7, "子曰'学'之"},
    {460, 4, "集部", "别集", 7, "别集第二库无"},
    {799999, 50000, "佛部", "经藏", 50001, "佛说之经"},
    {800000, 50000, "佛部", "经藏", 50001, "第八十万卷之"},
    {800001, 50000, "佛部", "经藏", 50001, "学而时习之佛"},
    {800020, 50000, "佛部", "经藏", 50001, "𠀀佛第二库"},
    {810000, 50000, "佛部", "经藏", 50001, "八十一万之"},
    {810020, 50000, "佛部", "经藏", 50001, "学而时习之末"},
};

// A catalogue row; the title is what the result tree shows as a root.
struct Book {
    int id;
    const char *title, *fl1, *fl2;
};
const Book kBooks[] = {{1, "诗集甲", "诗部", "诗集"},
                       {2, "诗集乙", "诗部", "诗集"},
                       {3, "词集丙", "诗部", "词集"},
                       {4, "别集丁", "集部", "别集"},
                       {50000, "佛经戊", "佛部", "经藏"}};

// Each book's chapter count is counted from kChapters, so catalogue and chapter rows agree.
void buildLibrary(TestLibrary &lib) {
    for (const Book &b : kBooks) {
        int count = 0;
        for (const Chapter &c : kChapters)
            count += c.bid == b.id;
        lib.addBook({b.id, b.title, "", "", b.fl1, b.fl2, count, 0, ""});
    }
    for (const Chapter &c : kChapters)
        lib.addChapter(c.id, c.bid, QStringLiteral("卷%1").arg(c.id), c.fldb, c.fl1, c.fl2,
                       QString::fromUtf8(c.body));
}

QString s(const char *text) {
    return QString::fromUtf8(text);
}

// The scan worked out by hand from the list above: which rows each scope reads, in which
// order, and a plain text search of each body.
std::vector<qint64> expectedMatches(bool byVolume, const ScanScope &scope, bool nofodao,
                                    const QString &needle) {
    // A plain, case-sensitive QString::contains, so '%', quotes and "\n" match only themselves.
    const auto found = [&](const Chapter &c) { return s(c.body).contains(needle); };
    std::vector<qint64> out;
    // By volume, chapters are visited in id order and each is tested against the scope on its own.
    if (byVolume) {
        for (const Chapter &c : kChapters) {
            // With nofodao, the whole library drops ids from 800000 up, so 799999 stays and 800001
            // goes. The book scope compares bid as text with bookId.
            const bool inScope = scope.kind == ScanScopeKind::AllBooks  ? !nofodao || c.id < 800000
                                 : scope.kind == ScanScopeKind::Section ? s(c.fl1) == scope.section
                                 : scope.kind == ScanScopeKind::Subcategory
                                     ? s(c.fl2) == scope.subcategory
                                     : QString::number(c.bid) == scope.bookId;
            // Each chapter is looked up in its body table, which lacks the second database's.
            if (inScope && !c.inSecond() && found(c)) out.push_back(c.id);
        }
    } else {
        // Body tables in fldb order, as first used in the list.
        std::vector<const Chapter *> tables;
        for (const Chapter &c : kChapters)
            if (!c.inSecond() && std::none_of(tables.begin(), tables.end(),
                                              [&](const Chapter *t) { return t->fldb == c.fldb; }))
                tables.push_back(&c);
        std::sort(tables.begin(), tables.end(),
                  [](const Chapter *a, const Chapter *b) { return a->fldb < b->fldb; });
        // A single flag is enough because Subcategory and Book scopes name one sub-category. For
        // 诗集 the first table is 3, so the book 2 scope, whose chapters sit in table 9, finds
        // nothing in the first database.
        bool firstOfSubcategory = true;
        for (const Chapter *t : tables) {
            bool inScope = false;
            switch (scope.kind) {
            case ScanScopeKind::AllBooks:
                // nofodao drops only table 50001 here, because its fldb is the only one not below
                // 50000.
                inScope = !nofodao || t->fldb < 50000;
                break;
            case ScanScopeKind::Section:
                inScope = s(t->fl1) == scope.section;
                break;
            case ScanScopeKind::Subcategory:
            case ScanScopeKind::Book:
                // Only the first body table of the sub-category.
                inScope = s(t->fl2) == scope.subcategory && firstOfSubcategory;
                if (inScope) firstOfSubcategory = false;
                break;
            }
            if (!inScope) continue;
            // Within a table in scope, the book scope further keeps only chapters of that book.
            for (const Chapter &c : kChapters)
                if (!c.inSecond() && c.fldb == t->fldb &&
                    (scope.kind != ScanScopeKind::Book || QString::number(c.bid) == scope.bookId) &&
                    found(c))
                    out.push_back(c.id);
        }
    }
    // Second-database rows always come last, in id order, whatever the method. nofodao does not
    // apply to them (AllBooks is always true), so 800000 and 800020 stay.
    for (const Chapter &c : kChapters) {
        const bool inScope = scope.kind == ScanScopeKind::AllBooks  ? true
                             : scope.kind == ScanScopeKind::Section ? s(c.fl1) == scope.section
                             : scope.kind == ScanScopeKind::Subcategory
                                 ? s(c.fl2) == scope.subcategory
                                 : QString::number(c.bid) == scope.bookId;
        if (c.inSecond() && inScope && found(c)) out.push_back(c.id);
    }
    return out;
}

class FullTextTest : public KelvaroTest {
  protected:
    void SetUp() override {
        KelvaroTest::SetUp();
        // libraryConfig is virtual and called in SetUp rather than in the constructor, so
        // FullTextScanTest's override takes effect.
        library = std::make_unique<TestLibrary>(".", libraryConfig());
        buildLibrary(*library);
    }
    virtual Configuration libraryConfig() const { return config; }

    FullTextRequest request(const QString &text, const ScanScope &scope, bool byVolume,
                            bool nofodao, int threads) {
        FullTextRequest r;
        r.text = text;
        r.scope = scope;
        r.byVolume = byVolume;
        r.nofodao = nofodao;
        // The catalogue and the second database are opened with keys from the configuration; the
        // first database is opened with a null key.
        r.catalogue = {"wxlb.dbx", libraryConfig().key1()};
        r.first = {"kelva.dbx", QString()};
        r.second = {"kelva2.dbx", libraryConfig().key2()};
        r.threads = threads;
        return r;
    }
    // Runs the scan to its end on this thread; the progress lines go to `lines`.
    std::vector<qint64> scan(FullTextRequest r, QStringList *lines = nullptr) {
        return runScanToEnd(std::move(r), lines);
    }

    // Answers the search dialog of the next full-text search: the text, a scope button and
    // the method, then "检索".
    void answerDialog(TForm2 &f, const QString &text, QRadioButton *Tgjso::*scope = &Tgjso::r1,
                      bool byVolume = false) {
        // The queued answer fires the next time events run, which is after the command has shown
        // the dialog. Using &f as context drops the timer if the form goes first.
        QTimer::singleShot(0, &f, [&f, text, scope, byVolume] {
            Tgjso &d = *f.gjso;
            d.Edit1->setText(text);
            (d.*scope)->setChecked(true);
            (byVolume ? d.rr2 : d.rr1)->setChecked(true);
            d.Button1->click();
        });
    }
    // The first column of every row of a catalogue query, as text.
    QStringList column(const QString &sql) {
        QStringList out;
        TUniQuery query(&library->catalogue());
        query.SQL.Add(sql);
        for (query.Open(); !query.Eof(); query.Next())
            out << query.Field(0).AsString();
        return out;
    }
    // A shown window whose result tables hold a search over the whole library, for a later
    // search to keep or replace.
    TForm2 &formWithAResult() {
        TForm2 &f = makeForm();
        f.show();
        // With nofodao off, 800001 and 810020 are found too, giving five chapters.
        f.nofodao = false;
        answerDialog(f, "学而时习之");
        f.N31Click();
        return f;
    }
    QStringList rootTexts(TForm2 &f) {
        QStringList out;
        for (int i = 0; i < f.TreeViewb->RootCount(); ++i)
            out << f.TreeViewb->Root(i)->Text();
        return out;
    }

    std::unique_ptr<TestLibrary> library;
};

// The scan alone, on an unencrypted copy of the library: many scans, no key derivations.
class FullTextScanTest : public FullTextTest {
  protected:
    // Clearing both hidden keys yields a configuration whose key1() and key2() open the plain
    // copy.
    Configuration libraryConfig() const override {
        Configuration plain;
        plain.hiddenKey1.clear();
        plain.hiddenKey2.clear();
        return plain;
    }
};

// 2 methods × 8 scopes × 2 nofodao × 10 needles × 3 thread counts gives 960 scans. The needles
// cover a supplementary character, quote, percent, newline, a match at the very end, an absent
// needle, and 丂丁, which is found only in 201.
TEST_F(FullTextScanTest, FindsWhatAPlainTextSearchOfEachBodyFinds) {
    const QString needles[] = {"学而时习之", "之",     "𠀀",       "'",      "%",
                               "丁",         "时\n习", "时习之末", "不存在", "丂丁"};
    const ScanScope scopes[] = {
        {ScanScopeKind::AllBooks, {}, {}, {}},        {ScanScopeKind::Section, "诗部", {}, {}},
        {ScanScopeKind::Section, "佛部", {}, {}},     {ScanScopeKind::Subcategory, {}, "诗集", {}},
        {ScanScopeKind::Subcategory, {}, "经藏", {}}, {ScanScopeKind::Book, {}, "诗集", "1"},
        {ScanScopeKind::Book, {}, "诗集", "2"}, // its body table is not the sub-category's first
        {ScanScopeKind::Book, {}, "经藏", "50000"},
    };
    int cases = 0, nonEmpty = 0;
    for (const bool byVolume : {false, true})
        for (const ScanScope &scope : scopes)
            for (const bool nofodao : {true, false})
                for (const QString &needle : needles)
                    for (const int threads : {1, 2, 3}) {
                        SCOPED_TRACE(QStringLiteral("%1 scope %2 %3%4 nofodao %5 \"%6\" threads %7")
                                         .arg(byVolume ? "by volume" : "by category")
                                         .arg(int(scope.kind))
                                         .arg(scope.section + scope.subcategory, scope.bookId)
                                         .arg(nofodao)
                                         .arg(needle)
                                         .arg(threads)
                                         .toStdString());
                        const std::vector<qint64> expected =
                            expectedMatches(byVolume, scope, nofodao, needle);
                        EXPECT_EQ(scan(request(needle, scope, byVolume, nofodao, threads)),
                                  expected);
                        ++cases;
                        nonEmpty += !expected.empty();
                    }
    // Guards against the table passing trivially: more than a third of the expected results must
    // be non-empty.
    EXPECT_GT(nonEmpty, cases / 3); // the table is not mostly empty results
}

// Long bodies, read in pieces: a needle at the very end, one across a large offset, and one
// cut short at the end (no match), in a body table of the first database and in the second.
TEST_F(FullTextScanTest, LongBodiesAreSearchedToTheirEnd) {
    // Pieces of nine UTF-16 units until 150000 are reached, so 16667 pieces give 150003 units.
    QString filler;
    for (int i = 0; filler.size() < 150'000; ++i)
        filler += QStringLiteral("天地玄黄宇宙洪荒%1").arg(i % 10);
    // The needle is six UTF-16 units, ending in a surrogate pair. left(size - 2) drops the whole
    // last character, so 152 ends in 日月盈昃 and has no match.
    const QString needle = QStringLiteral("日月盈昃𠀀");
    const struct {
        int id; // 150 and 170 in body table 3; 160 (a multiple of 20) in the second database
        QString body;
    } longOnes[] = {
        {150, filler + needle},
        {151, filler.left(65'531) + needle + filler},
        {152, filler + needle.left(needle.size() - 2)},
        {160, filler + needle},
        {170, filler.left(4'099) + needle},
    };
    for (const auto &c : longOnes)
        library->addChapter(c.id, 1, QStringLiteral("卷%1").arg(c.id), 3, "诗部", "诗集", c.body);
    for (const int threads : {1, 2})
        for (const bool byVolume : {false, true})
            EXPECT_EQ(scan(request(needle, ScanScope(), byVolume, false, threads)),
                      std::vector<qint64>({150, 151, 170, 160}))
                << threads << " threads, by volume " << byVolume;
    // "洪荒9天地" occurs inside the filler itself, so every long body matches, including 152, while no
    // short body does.
    EXPECT_EQ(scan(request(QStringLiteral("洪荒9天地"), ScanScope(), false, false, 2)),
              std::vector<qint64>({150, 151, 152, 170, 160}));
}

TEST_F(FullTextScanTest, NofodaoBoundsOnlyTheWholeLibraryOfTheFirstDatabase) {
    const ScanScope all;
    // By category: table 50001 is skipped; by volume: ids from 800000 up; the second database
    // keeps 800000 and 800020 either way.
    EXPECT_EQ(scan(request("之", all, false, true, 2)),
              std::vector<qint64>({101, 102, 301, 302, 401, 120, 240, 800000}));
    EXPECT_EQ(scan(request("之", all, false, false, 2)),
              std::vector<qint64>(
                  {101, 102, 301, 302, 401, 799999, 800001, 810000, 810020, 120, 240, 800000}));
    EXPECT_EQ(scan(request("之", all, true, true, 2)),
              std::vector<qint64>({101, 102, 301, 302, 401, 799999, 120, 240, 800000}));
    EXPECT_EQ(scan(request("之", all, true, false, 2)),
              std::vector<qint64>(
                  {101, 102, 301, 302, 401, 799999, 800001, 810000, 810020, 120, 240, 800000}));
}

// By category, there is one line per body table in fldb order, so 诗集 appears twice, for tables 3
// and 9. Each scan leaves only its own lines in `lines`.
TEST_F(FullTextScanTest, ProgressLinesComeInScanOrder) {
    QStringList lines;
    scan(request("之", {}, false, false, 2), &lines);
    EXPECT_EQ(lines, QStringList({"已经检索 诗集 ...", "已经检索 词集 ...", "已经检索 别集 ...",
                                  "已经检索 诗集 ...", "已经检索 经藏 ..."}));
    scan(request("之", {ScanScopeKind::Subcategory, {}, "诗集", {}}, false, false, 2), &lines);
    EXPECT_EQ(lines, QStringList({"已经检索 诗集 ..."}));
    // By volume: after each chapter whose next chapter (the last one, after the last) has an
    // id that is a multiple of 10000.
    scan(request("之", {}, true, false, 2), &lines);
    EXPECT_EQ(lines, QStringList({"已经检索 800000 ...", "已经检索 810000 ..."}));
    scan(request("之", {ScanScopeKind::Book, {}, "经藏", "50000"}, true, false, 1), &lines);
    EXPECT_EQ(lines, QStringList({"已经检索 800000 ...", "已经检索 810000 ..."}));
    // The new chapter has no body; it only adds a last chapter whose id is a multiple of 10000.
    library->exec("wxlb.dbx", "insert into zjlist (id,bid,zj,fldb,fl1,fl2) values "
                              "(820000,50000,'末卷',50001,'佛部','经藏')");
    scan(request("之", {ScanScopeKind::Book, {}, "经藏", "50000"}, true, false, 1), &lines);
    EXPECT_EQ(lines, QStringList({"已经检索 800000 ...", "已经检索 810000 ...",
                                  "已经检索 820000 ...", "已经检索 820000 ..."}));
}

// In the second database, scope is decided by the row's own fl2 and bid, so 120 is found under 词集
// and book 3. The first database's 词集 chapters (301, 302) lack the needle.
TEST_F(FullTextScanTest, SecondDatabaseScopeUsesItsOwnColumns) {
    // A row of the second database whose own fl2 and bid differ from its catalogue row.
    library->exec("kelva2.dbx", "update wx set fl2='词集', bid=3 where id=120");
    EXPECT_EQ(
        scan(request("学而时习之", {ScanScopeKind::Subcategory, {}, "词集", {}}, false, true, 2)),
        std::vector<qint64>({120}));
    EXPECT_EQ(scan(request("学而时习之", {ScanScopeKind::Book, {}, "词集", "3"}, true, true, 2)),
              std::vector<qint64>({120}));
}

// A lone high surrogate matches nothing. Neither does a lone low surrogate, even in a body ending
// in U+FFFD (char(65533)).
TEST_F(FullTextScanTest, ALoneSurrogateMatchesNothing) {
    EXPECT_TRUE(scan(request(QString(QChar(0xD840)), {}, false, false, 2)).empty());
    library->exec("kelva.dbx", "update wx3 set body='替换' || char(65533) where id=101");
    EXPECT_TRUE(scan(request(QString(QChar(0xDC00)), {}, true, false, 2)).empty());
}

TEST_F(FullTextScanTest, AMissingBodyTableIsAnError) {
    library->exec("kelva.dbx", "drop table wx4");
    // The callback is empty and the test polls finished() until the worker thread stops.
    FullTextScan scan(request("之", {}, false, false, 2), [] {});
    scan.start();
    while (!scan.finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(scan.error());
    // The message is the database engine's own error text.
    EXPECT_EQ(errorText(scan.error()), "no such table: wx4");
}

// idSpanSql yields a table's least and greatest id: 101 and 102 for wx3, and two NULLs for the
// emptied wx4.
TEST_F(FullTextScanTest, TheSpanOfABodyTableIsTwoLookUps) {
    library->exec("kelva.dbx", "delete from wx4");
    SqliteReader first("kelva.dbx", QString());
    SqliteRows span(first, fulltext::idSpanSql("wx3"));
    ASSERT_TRUE(span.step());
    EXPECT_EQ(span.integer(0), 101);
    EXPECT_EQ(span.integer(1), 102);
    SqliteRows empty(first, fulltext::idSpanSql("wx4"));
    ASSERT_TRUE(empty.step());
    EXPECT_TRUE(empty.isNull(0));
    EXPECT_TRUE(empty.isNull(1));
    // Cutting a 6 GB file into parts must not read it once more: no step of the plan scans
    // the table.
    SqliteRows plan(first, "EXPLAIN QUERY PLAN " + fulltext::idSpanSql("wx3"));
    // Exactly two SEARCH steps are expected, one for each end of the span.
    int lookUps = 0;
    while (plan.step()) {
        const QString detail = plan.text(3);
        // Older engines say "SCAN TABLE wx3", newer ones "SCAN wx3".
        EXPECT_FALSE(detail.contains(QRegularExpression("^SCAN (TABLE )?wx3")))
            << detail.toStdString();
        lookUps += detail.contains(QRegularExpression("^SEARCH (TABLE )?wx3"));
    }
    EXPECT_EQ(lookUps, 2);
}

// ---- the command ----

TEST_F(FullTextTest, SearchFillsTheResultTablesTreeCountAndMarking) {
    // The dialog's text has surrounding spaces, yet soci and jiase are stored trimmed, and soci
    // replaces its old value.
    TForm2 &f = makeForm();
    f.show();
    f.nofodao = false;
    f.soci = "旧的";
    f.rc->SetText("前文学而时习之后文");
    f.rc->Select(2, 5);
    answerDialog(f, "  学而时习之 ");
    f.action("N31")->trigger();
    EXPECT_EQ(f.gjso->result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Five chapters across both databases. 120 and 240 come from the second, and 800001 and 810020
    // because nofodao is off.
    EXPECT_EQ(column("select id from tmpid order by id"),
              QStringList({"101", "120", "240", "800001", "810020"}));
    EXPECT_EQ(column("select id from tmpzjlist order by id"),
              QStringList({"101", "120", "240", "800001", "810020"}));
    EXPECT_EQ(column("select id from tmpwxlb order by id"), QStringList({"1", "2", "50000"}));
    EXPECT_EQ(f.lwtxt->text(), "检索结果 5 卷");
    EXPECT_EQ(f.siteurl, config.productSite + "/");
    EXPECT_EQ(f.jiase, "学而时习之");
    EXPECT_EQ(f.soci, "学而时习之");
    EXPECT_TRUE(f.TreeViewb->Visible());
    EXPECT_FALSE(f.TreeViewa->Visible());
    QStringList roots = rootTexts(f);
    roots.sort();
    EXPECT_EQ(roots, QStringList({"佛经戊", "诗集乙", "诗集甲"}));
    for (const char *name : {"X1", "Y1", "Z1", "N31", "N16", "N17", "N18", "N19"})
        EXPECT_TRUE(f.action(name)->isEnabled()) << name;

    // A chapter opened from the result shows the text marked red.
    TTreeNode *book = nullptr;
    for (int i = 0; i < f.TreeViewb->RootCount(); ++i)
        if (f.TreeViewb->Root(i)->Text() == "诗集甲") book = f.TreeViewb->Root(i);
    ASSERT_NE(book, nullptr);
    book->Expand();
    ASSERT_EQ(book->Count(), 2);
    // Chapters are listed by id, so 101 is Item(0) and 120 is Item(1). 102 lacks the needle.
    clickNode(f.TreeViewb, book->Item(1)); // 卷120, from the second database
    EXPECT_EQ(f.rc->Text(), "学而时习之，第二库");
    // The five characters of the match, positions 0–4, are red, and the character after them is
    // not.
    EXPECT_EQ(colorAt(*f.rc, 0), QColor(255, 0, 0));
    EXPECT_EQ(colorAt(*f.rc, 4), QColor(255, 0, 0));
    EXPECT_NE(colorAt(*f.rc, 5), QColor(255, 0, 0));
}

TEST_F(FullTextTest, NoMatchEmptiesTheResultAndCountsZero) {
    TForm2 &f = makeForm();
    // The first search fills the tables, so the second one can be seen emptying them.
    answerDialog(f, "之");
    f.N31Click();
    ASSERT_FALSE(column("select id from tmpid").isEmpty());
    answerDialog(f, "不存在的字");
    // N19Click also runs the search answered by the queued dialog.
    f.N19Click();
    EXPECT_TRUE(column("select id from tmpid").isEmpty());
    EXPECT_TRUE(column("select id from tmpzjlist").isEmpty());
    EXPECT_TRUE(column("select id from tmpwxlb").isEmpty());
    EXPECT_EQ(rootTexts(f), QStringList{"无检索结果..."});
    EXPECT_EQ(f.lwtxt->text(), "检索结果 0 卷");
}

// The dialog proposes soci. Rejecting it leaves soci, jiase, the visible tree and tmpid unchanged.
TEST_F(FullTextTest, CancellingTheDialogChangesNothing) {
    TForm2 &f = makeForm();
    f.soci = "之";
    QTimer::singleShot(0, &f, [&f] {
        EXPECT_EQ(f.gjso->Edit1->text(), "之"); // the last search text proposed
        f.gjso->reject();
    });
    f.N31Click();
    EXPECT_EQ(f.soci, "之");
    EXPECT_TRUE(f.jiase.isEmpty());
    EXPECT_TRUE(f.TreeViewa->Visible());
    EXPECT_TRUE(column("select id from tmpid").isEmpty());
}

// 诗集乙 is book 2. The book scope by category reads only table 3, which holds book 1's chapters, and
// 240 lacks 丁, so nothing is found. By volume, 201 is found. r2 is the section scope 诗部: tables 3,
// 4 and 9 plus the second database, and 201 is absent because it lacks 之.
TEST_F(FullTextTest, ScopeAndMethodComeFromTheDialog) {
    TForm2 &f = makeForm();
    f.show();
    f.nofodao = false;
    TTreeNode *sub = subcategoryNode(f, "诗部", "诗集");
    sub->Expand();
    f.TreeViewa->SetSelected(childNode(sub, "诗集乙"));
    // The book scope, by category: only the sub-category's first body table, which lacks
    // chapter 201; the second database has 240.
    answerDialog(f, "丁", &Tgjso::r4, false);
    f.N31Click();
    EXPECT_TRUE(column("select id from tmpid").isEmpty());
    answerDialog(f, "丁", &Tgjso::r4, true);
    f.N31Click();
    EXPECT_EQ(column("select id from tmpid"), QStringList{"201"});
    answerDialog(f, "之", &Tgjso::r2, false);
    f.N31Click();
    EXPECT_EQ(column("select id from tmpid order by id"),
              QStringList({"101", "102", "120", "240", "301", "302"}));
    EXPECT_EQ(f.lwtxt->text(), "检索结果 6 卷");
}

// Holds the scan before its first part until `whileRunning` has run on the window's thread.
void duringScan(TForm2 &f, std::function<void()> whileRunning) {
    auto released = std::make_shared<std::promise<void>>();
    auto first = std::make_shared<std::atomic<bool>>(true);
    // Made here, so it runs whileRunning on the window's thread.
    auto waker = std::make_shared<Waker>([whileRunning, released] {
        whileRunning();
        released->set_value();
    });
    f.fullTextBeforePart = [waker, released, first] {
        if (!first->exchange(false)) return;
        waker->wake();
        released->get_future().wait_for(std::chrono::seconds(20));
    };
}

// While the scan is held, the progress root and the count label mention Esc, and X1 and N31 are
// disabled. Calls to X1Click and N31Click then do nothing and ask no input, and Escape on rc
// cancels. Afterwards the earlier result, its marking and its count remain, while soci takes the
// new text. With nofodao at its default, the earlier result covers only 诗集甲 and 诗集乙.
TEST_F(FullTextTest, EscapeCancelsAndKeepsThePreviousResult) {
    TForm2 &f = makeForm();
    f.show();
    answerDialog(f, "学而时习之");
    f.N31Click();
    const QStringList before = column("select id from tmpzjlist order by id");
    ASSERT_FALSE(before.isEmpty());
    const QString count = f.lwtxt->text();

    bool sawHint = false, disabled = false;
    duringScan(f, [&] {
        sawHint = rootTexts(f).value(0).contains("Esc") && f.lwtxt->text().contains("Esc");
        disabled = !f.action("X1")->isEnabled() && !f.action("N31")->isEnabled();
        // Another search tried meanwhile does nothing.
        dialogs.inputAnswers = {QString("诗集")};
        f.X1Click();
        f.N31Click();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(f.rc, &escape);
    });
    answerDialog(f, "之");
    f.N31Click();
    EXPECT_TRUE(sawHint);
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(dialogs.inputPrompts.isEmpty());
    EXPECT_EQ(column("select id from tmpzjlist order by id"), before);
    EXPECT_EQ(f.jiase, "学而时习之"); // the marking of the result shown
    EXPECT_EQ(f.soci, "之");
    EXPECT_EQ(f.lwtxt->text(), count);
    QStringList roots = rootTexts(f);
    roots.sort();
    EXPECT_EQ(roots, QStringList({"诗集乙", "诗集甲"}));
    EXPECT_TRUE(f.action("X1")->isEnabled());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(FullTextTest, AClickOnTheProgressLineCancels) {
    TForm2 &f = makeForm();
    f.show();
    // Clicking the progress root cancels. The result before it was empty, so the placeholder comes
    // back.
    duringScan(f, [&] { clickNode(f.TreeViewb, f.TreeViewb->Root(0)); });
    answerDialog(f, "之");
    f.N31Click();
    EXPECT_TRUE(column("select id from tmpid").isEmpty());
    EXPECT_EQ(rootTexts(f), QStringList{"无检索结果..."}); // the previous, empty result
    EXPECT_TRUE(f.jiase.isEmpty());
}

// Browsing the catalogue meanwhile leaves rc showing the clicked chapter 401, while the scan still
// completes with its default nofodao result.
TEST_F(FullTextTest, ReadingAndBrowsingDuringTheScanDoNotDisturbIt) {
    TForm2 &f = makeForm();
    f.show();
    duringScan(f, [&] {
        f.Label3Click(); // browse the catalogue meanwhile
        TTreeNode *sub = subcategoryNode(f, "集部", "别集");
        sub->Expand();
        TTreeNode *book = childNode(sub, "别集丁");
        book->Expand();
        clickNode(f.TreeViewa, childNode(book, "卷401"));
    });
    answerDialog(f, "学而时习之");
    f.N31Click();
    EXPECT_EQ(f.rc->Text(), "子曰'学'之");
    EXPECT_EQ(column("select id from tmpid order by id"), QStringList({"101", "120", "240"}));
    EXPECT_EQ(f.jiase, "学而时习之");
    EXPECT_TRUE(f.TreeViewb->Visible());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(FullTextTest, ClosingTheWindowDuringTheScanEndsItAtOnce) {
    TForm2 &f = makeForm();
    f.show();
    // The 5 s bound is well under duringScan's 20 s hold, so the close must release the scan
    // instead of waiting it out.
    duringScan(f, [&] { f.close(); });
    answerDialog(f, "之");
    QElapsedTimer clock;
    clock.start();
    f.N31Click();
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(column("select id from tmpid").isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// Dropping wx7 makes the scan fail. An error box shows the engine's text, all tables keep the
// earlier five chapters, the progress root stays, and N31 is enabled again.
TEST_F(FullTextTest, ADatabaseErrorIsReportedAndThePreviousResultStays) {
    TForm2 &f = formWithAResult();
    const QStringList before = column("select id from tmpzjlist order by id");
    library->exec("kelva.dbx", "drop table wx7");
    answerDialog(f, "之");
    f.action("N31")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs.messages[0].text, "no such table: wx7");
    EXPECT_EQ(column("select id from tmpzjlist order by id"), before);
    EXPECT_EQ(column("select id from tmpid order by id"), before);
    EXPECT_EQ(f.jiase, "学而时习之");
    EXPECT_FALSE(rootTexts(f).isEmpty());
    EXPECT_TRUE(rootTexts(f).value(0).startsWith("检索中")); // the progress stays
    EXPECT_EQ(f.lwtxt->text(), "检索结果 5 卷");
    EXPECT_TRUE(f.action("N31")->isEnabled());
}

TEST_F(FullTextTest, AFailureWritingTheResultKeepsThePreviousResultWhole) {
    TForm2 &f = formWithAResult();
    const QStringList ids = column("select id from tmpid order by id");
    const QStringList chapters = column("select id from tmpzjlist order by id");
    const QStringList books = column("select id from tmpwxlb order by id");
    ASSERT_FALSE(books.isEmpty());
    // The ids are emptied and partly written when the failure comes.
    library->exec("wxlb.dbx", "create trigger refuse after insert on tmpid when new.id > 200 "
                              "begin select raise(abort, 'tmpid refused'); end");
    answerDialog(f, "之");
    f.action("N31")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, "tmpid refused");
    EXPECT_EQ(column("select id from tmpid order by id"), ids);
    EXPECT_EQ(column("select id from tmpzjlist order by id"), chapters);
    EXPECT_EQ(column("select id from tmpwxlb order by id"), books);
    EXPECT_EQ(f.jiase, "学而时习之");
    // The catalogue is out of the failed transaction: the next search writes.
    library->exec("wxlb.dbx", "drop trigger refuse");
    answerDialog(f, "之");
    f.N31Click();
    // Once the trigger is gone, the whole-library "之" search writes more than the earlier five
    // ids.
    EXPECT_GT(column("select id from tmpid").size(), ids.size());
}

// A write long enough to pass the pumping interval: far more ids than the fixture has
// chapters (tmpid takes them all, the chapter and book tables only those that exist).
std::vector<qint64> manyIds() {
    // 400000 ids, the multiples of 3 from 1200000 down to 3, in descending order.
    std::vector<qint64> ids;
    for (qint64 id = 400000; id > 0; --id)
        ids.push_back(id * 3);
    return ids;
}

TEST_F(FullTextTest, TheWindowsEventsRunDuringALongResultWrite) {
    TForm2 &f = makeForm();
    f.show();
    const std::vector<qint64> ids = manyIds();
    // The watch ticks only while the event loop runs, so a positive count shows that events were
    // pumped during the write.
    const LoopWatch watch(std::chrono::milliseconds(1)); // ticks only while events run
    ASSERT_TRUE(f.writeFullTextResult(ids));
    EXPECT_GT(watch.ticks(), 0);

    // The tables as a plain reading of their statements gives them.
    const QStringList chapters = column("select id from zjlist order by id");
    QStringList expectedChapters, expectedBooks;
    // The chapter ids in the catalogue that are multiples of 3 and no greater than 1200000, the
    // highest id written.
    for (const QString &id : chapters)
        if (id.toLongLong() % 3 == 0 && id.toLongLong() <= 1200000) expectedChapters << id;
    ASSERT_FALSE(expectedChapters.isEmpty());
    EXPECT_EQ(column("select count(*) from tmpid"), QStringList{"400000"});
    EXPECT_EQ(column("select min(id) || ' ' || max(id) from tmpid"), QStringList{"3 1200000"});
    EXPECT_EQ(column("select id from tmpzjlist order by id"), expectedChapters);
    // Each book of the written chapters appears once in tmpwxlb.
    EXPECT_EQ(column("select id from tmpwxlb order by id"),
              column("select distinct bid from zjlist where id % 3 = 0 order by bid"));
    EXPECT_EQ(column("select count(*) from tmpwxlb"),
              column("select count(distinct bid) from zjlist where id % 3 = 0"));
}

TEST_F(FullTextTest, ClosingTheWindowDuringAResultWriteStopsItAndWritesNothing) {
    TForm2 &f = formWithAResult();
    const QStringList ids = column("select id from tmpid order by id");
    const QStringList chapters = column("select id from tmpzjlist order by id");
    ASSERT_FALSE(chapters.isEmpty());
    // The close comes 1 ms in, while the write is running, so the call returns false and both
    // tables keep their earlier rows.
    QTimer::singleShot(1, &f, [&f] { f.close(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(f.writeFullTextResult(manyIds()));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(column("select id from tmpid order by id"), ids);
    EXPECT_EQ(column("select id from tmpzjlist order by id"), chapters);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(FullTextTest, TheOnlineEditionRefuses) {
    // makeForm(true) builds the online edition. N31 only warns and opens the site: the dialog
    // never shows and the catalogue tree stays.
    TForm2 &f = makeForm(true);
    f.action("N31")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(dialogs.messages[0].text, "联网版本地没有数据库，无法进行全文检索！\r\n\r\n"
                                        "离线版可以进行全文检索，请从官网下载离线版。");
    ASSERT_EQ(shell.opened.size(), 1);
    EXPECT_EQ(shell.opened[0].target, config.productSite + "/");
    EXPECT_FALSE(f.gjso->isVisible());
    EXPECT_TRUE(f.TreeViewa->Visible());
}

TEST_F(FullTextTest, N78SwitchesNofodaoAndSaysWhatItMeans) {
    TForm2 &f = makeForm();
    ASSERT_TRUE(f.nofodao);
    ASSERT_TRUE(f.ticked("N78"));
    const QString info = "勾上【不检索佛道部分】菜单，表示检索时不再查找佛道数据库。\r\n\r\n"
                         "默认有勾不检索；去掉勾，表示检索佛道数据库。";
    // nofodao starts on, so the first trigger turns it off and stores "0", and the second turns it
    // back on with "1". Each trigger shows the same information message.
    for (const bool on : {false, true}) {
        dialogs.messages.clear();
        f.action("N78")->trigger();
        EXPECT_EQ(f.nofodao, on);
        EXPECT_EQ(f.ticked("N78"), on);
        EXPECT_EQ(f.action("N78")->isChecked(), on);
        EXPECT_EQ(f.ini().ReadString("Kelvaro", "不查佛道", "?"), on ? "1" : "0");
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Information);
        EXPECT_EQ(dialogs.messages[0].text, info);
    }
}

} // namespace
