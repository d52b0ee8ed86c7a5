/*
 * Checks how the catalogue window searches its library. The statement builders and the text
 * encoding are tested as plain functions. The other tests drive the window through its menu and
 * popup actions against a small test library. The `search` helper loads one answer into the test
 * input box and then fires the action. Results are read back from the `tmpwxlb` and `tmpzjlist`
 * tables and from the result tree, and the prompts, warnings and opened URLs recorded by the test
 * dialogs and shell are checked too.
 */
#include "catalogue/nodedata.h"
#include "platform/richedit.h"
#include "search/searchsql.h"
#include "support/eventloop.h"
#include "support/fixture.h"
#include "support/trees.h"
#include "web/urlencoding.h"

#include <QAction>
#include <QTimer>

namespace {

// With nofodao set, books are held below id 50000 and chapters below id 810000. A title search ORs
// two LIKE patterns, one per term. Single quotes are doubled inside the literal. The title
// statement without the bound keeps its trailing space, and an author's leading space stays in the
// pattern.
TEST(SearchStatements, TextBetweenQuotesWithAndWithoutNofodao) {
    struct Case {
        const char *name;
        QString sql;
        QString expected;
    } cases[] = {
        {"title, nofodao", searchsql::titleSearch("诗经", "詩經", true),
         "replace into tmpwxlb select * from wxlb where ( a1 like '%诗经%' or a1 like '%詩經%' ) "
         "and id<50000"},
        {"title", searchsql::titleSearch("诗经", "詩經", false),
         "replace into tmpwxlb select * from wxlb where ( a1 like '%诗经%' or a1 like '%詩經%' ) "},
        {"author, nofodao", searchsql::authorSearch(" 李白", true),
         "replace into tmpwxlb select * from wxlb where id<50000 and a3 like '% 李白%'"},
        {"author", searchsql::authorSearch("李白", false),
         "replace into tmpwxlb select * from wxlb where a3 like '%李白%'"},
        {"chapter title, nofodao", searchsql::chapterTitleSearch("卷一", true),
         "replace into tmpzjlist select * from zjlist where id<810000 and zj like '%卷一%'"},
        {"chapter title", searchsql::chapterTitleSearch("卷一", false),
         "replace into tmpzjlist select * from zjlist where zj like '%卷一%'"},
        {"quotes are doubled", searchsql::authorSearch("李'白'", false),
         "replace into tmpwxlb select * from wxlb where a3 like '%李''白''%'"},
        {"quotes in both title terms", searchsql::titleSearch("'诗", "'詩", false),
         "replace into tmpwxlb select * from wxlb where ( a1 like '%''诗%' or a1 like '%''詩%' ) "},
    };
    // Each case's name is traced, so a failure shows which builder and flag gave the wrong text.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.sql, c.expected);
    }
}

// Letters, digits and `!$'()*-.@_` pass through unchanged, a space becomes `+`, and every other
// character becomes its UTF-8 bytes in uppercase hex. So 之 gives %E4%B9%8B, and U+20000 gives one
// four-byte sequence, not two escaped surrogates.
TEST(SearchTextEncoding, EveryKindOfCharacter) {
    struct Case {
        QString text;
        QString encoded;
    } cases[] = {
        {"AZaz09", "AZaz09"},
        {"!$'()*-.@_", "!$'()*-.@_"},
        {"a b", "a+b"},
        {"&", "%26"},
        {"~", "%7E"},
        {"+", "%2B"},
        {"%/?=#\"<>", "%25%2F%3F%3D%23%22%3C%3E"},
        {"\t\n", "%09%0A"},
        {"之", "%E4%B9%8B"},
        {"李 白", "%E6%9D%8E+%E7%99%BD"},
        {"\U00020000", "%F0%A0%80%80"},
        {"é", "%C3%A9"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(encodeSearchText(c.text), c.encoded);
    }
}

// Books 49999 and 50000 sit on either side of the book bound, and their chapters 809999 and 810000
// on either side of the chapter bound. Book 104 holds a single quote in its title and author, to
// test that quotes are doubled.
class CatalogueSearchTest : public KelvaroTest {
  protected:
    void SetUp() override {
        KelvaroTest::SetUp();
        library = std::make_unique<TestLibrary>();
        library->addBook({101, "诗经", "", "孔子", "儒部", "诗经", 2, 0, ""});
        library->addBook({102, "詩經集傳", "", "朱熹", "儒部", "诗经", 3, 0, ""});
        library->addBook({103, "楚辞", "", "屈原", "诗部", "楚辞", 1, 1030, ""});
        library->addBook({49999, "边界诗集", "", "李白", "诗部", "诗集", 1, 809999, ""});
        library->addBook({50000, "佛经诗集", "", "李白", "佛部", "经藏", 1, 810000, ""});
        library->addBook({104, "李白'集", "", "李'白", "诗部", "诗集", 1, 1040, ""});
        for (const auto &[id, bid, zj] :
             std::initializer_list<std::tuple<int, int, const char *>>{{1010, 101, "国风"},
                                                                       {1011, 101, "小雅"},
                                                                       {1020, 102, "国风一"},
                                                                       {1021, 102, "小雅二"},
                                                                       {1022, 102, "大雅三"},
                                                                       {1030, 103, "离骚"},
                                                                       {1040, 104, "卷一"},
                                                                       {809999, 49999, "边界卷"},
                                                                       {810000, 50000, "边界卷"}})
            library->addChapter(id, bid, zj, 1, "", "");
    }

    // Sorted, so the checks do not depend on the order of the roots in the tree.
    QStringList resultBooks(TForm2 &f) {
        QStringList out;
        for (int i = 0; i < f.TreeViewb->RootCount(); ++i)
            out << f.TreeViewb->Root(i)->Text();
        out.sort();
        return out;
    }
    // Runs `sql` on the catalogue and returns the first field of every row as text.
    QStringList column(const QString &sql) {
        QStringList out;
        TUniQuery query(&library->catalogue());
        query.SQL.Add(sql);
        for (query.Open(); !query.Eof(); query.Next())
            out << query.Field(0).AsString();
        return out;
    }
    QStringList foundBooks() { return column("select id from tmpwxlb order by id"); }
    QStringList foundChapters() { return column("select id from tmpzjlist order by id"); }

    // Runs a search through its menu item with `answer` typed into the input box.
    void search(TForm2 &f, const char *item, std::optional<QString> answer) {
        // An empty optional is also a valid answer; the prompt test shows that it leaves the
        // results unchanged and gives no warning.
        dialogs.inputAnswers = {answer};
        f.action(item)->trigger();
    }

    std::unique_ptr<TestLibrary> library;
};

// Every case runs on the same window, so each search must replace the previous result. With " 诗经
// ", only the first term is trimmed; the traditional term ' 詩經 ' keeps its spaces and misses 102.
// `jiase` is set before each search to show that a search clears it, and `soci` keeps the text
// exactly as typed.
TEST_F(CatalogueSearchTest, TitleSearchFindsTheTypedAndTheTraditionalForm) {
    TForm2 &f = makeForm();
    struct Case {
        const char *name;
        QString typed;
        bool nofodao;
        QStringList books, chapters;
    } cases[] = {
        {"simplified typed, traditional stored",
         "诗经",
         true,
         {"101", "102"},
         {"1010", "1011", "1020", "1021", "1022"}},
        {"spaces trimmed for the first term only", " 诗经 ", true, {"101"}, {"1010", "1011"}},
        {"nofodao bound below 50000", "诗集", true, {"49999"}, {"809999"}},
        {"no bound", "诗集", false, {"49999", "50000"}, {"809999", "810000"}},
        // '%詩%集%' finds 詩經集傳 through the traditional term.
        {"LIKE wildcards as typed",
         "诗%集",
         false,
         {"102", "49999", "50000"},
         {"1020", "1021", "1022", "809999", "810000"}},
        {"a quote is part of the text", "李白'集", true, {"104"}, {"1040"}},
        {"no match empties both tables", "不存在", true, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f.nofodao = c.nofodao;
        f.jiase = "旧";
        search(f, "X1", c.typed);
        EXPECT_EQ(foundBooks(), c.books);
        EXPECT_EQ(foundChapters(), c.chapters);
        EXPECT_EQ(f.soci, c.typed);
        EXPECT_TRUE(f.jiase.isEmpty());
        EXPECT_TRUE(f.TreeViewb->Visible());
        EXPECT_FALSE(f.TreeViewa->Visible());
    }
    // The last case found nothing, so the tree holds only its placeholder line.
    EXPECT_EQ(resultBooks(f), QStringList{"无检索结果..."});
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// An author search fills `tmpzjlist` with every chapter of the books it finds, so the expected
// chapters are read straight from `zjlist` by `bid`.
TEST_F(CatalogueSearchTest, AuthorSearchUsesTheTextAsTyped) {
    TForm2 &f = makeForm();
    struct Case {
        const char *name;
        QString typed;
        bool nofodao;
        QStringList books;
    } cases[] = {
        {"nofodao", "李白", true, {"49999"}},
        {"no bound", "李白", false, {"49999", "50000"}},
        {"leading space kept in the pattern", " 李白", false, {}},
        {"a quote matches a quote", "李'白", true, {"104"}},
        {"one-character wildcard", "李_", false, {"104", "49999", "50000"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f.nofodao = c.nofodao;
        search(f, "Y1", c.typed);
        EXPECT_EQ(foundBooks(), c.books);
        // Every chapter of the books found.
        QStringList chapters;
        for (const QString &book : c.books)
            chapters += column("select id from zjlist where bid=" + book);
        chapters.sort();
        EXPECT_EQ(foundChapters(), chapters);
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// Here the search runs the other way: the books come from the chapters that matched. "雅" matches
// 小雅, 小雅二 and 大雅三 but not 国风一, so the node for 詩經集傳 shows just two children.
TEST_F(CatalogueSearchTest, ChapterTitleSearchShowsOnlyTheMatchingChapters) {
    TForm2 &f = makeForm();
    f.nofodao = true;
    search(f, "Z1", "雅");
    EXPECT_EQ(foundChapters(), QStringList({"1011", "1021", "1022"}));
    EXPECT_EQ(foundBooks(), QStringList({"101", "102"}));
    // The result book lists the chapters found, not all of its chapters.
    TTreeNode *book = nullptr;
    for (int i = 0; i < f.TreeViewb->RootCount(); ++i)
        if (f.TreeViewb->Root(i)->Text() == "詩經集傳") book = f.TreeViewb->Root(i);
    ASSERT_NE(book, nullptr);
    book->Expand();
    ASSERT_EQ(book->Count(), 2);
    EXPECT_EQ(book->Item(0)->Text(), "小雅二");
    EXPECT_EQ(book->Item(1)->Text(), "大雅三");

    // Chapter 810000 lies on the bound, so it appears only once nofodao is off.
    search(f, "Z1", "边界卷");
    EXPECT_EQ(foundChapters(), QStringList{"809999"});
    f.nofodao = false;
    search(f, "Z1", "边界卷");
    EXPECT_EQ(foundChapters(), QStringList({"809999", "810000"}));
    EXPECT_EQ(foundBooks(), QStringList({"49999", "50000"}));
}

// Each prompt is title|label|default. The default is the text selected in the rich edit, or the
// last search term when nothing is selected. An answer with no Han characters ("abc", "  ", "Li
// Bai") draws one warning, while an empty or absent answer draws none. In every case the previous
// results and `soci` stay as they were.
TEST_F(CatalogueSearchTest, CommonStartProposalPromptsAndRefusals) {
    TForm2 &f = makeForm();
    search(f, "X1", "诗经");
    ASSERT_EQ(foundBooks(), QStringList({"101", "102"}));
    const QStringList books = foundBooks();

    struct Case {
        const char *item;
        QString selection;
        std::optional<QString> answer;
        QString prompt;
        bool warned;
    } cases[] = {
        {"X1", "", std::nullopt, "输入要查询作品名称|作品:|诗经", false},
        {"Y1", "楚", "", "输入要查询编纂者姓名|编纂者:|楚", false},
        {"Z1", "", "abc", "输入要查询卷章节标题|卷章节:|诗经", true},
        {"N16", "", "  ", "输入要查询作品名称|作品:|诗经", true},
        {"N17", "", "Li Bai", "输入要查询编纂者姓名|编纂者:|诗经", true},
        {"N18", "", std::nullopt, "输入要查询卷章节标题|卷章节:|诗经", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        f.rc->SetText("前" + c.selection + "后");
        // Offset 1 skips "前", so exactly the selection is selected; an empty selection selects
        // nothing.
        f.rc->Select(1, int(c.selection.size()));
        dialogs.inputPrompts.clear();
        dialogs.messages.clear();
        search(f, c.item, c.answer);
        EXPECT_EQ(dialogs.inputPrompts, QStringList{c.prompt});
        if (c.warned) {
            ASSERT_EQ(dialogs.messages.size(), 1);
            EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Warning);
            EXPECT_EQ(dialogs.messages[0].text, "请输入汉字再检索？");
        } else {
            EXPECT_TRUE(dialogs.messages.isEmpty());
        }
        EXPECT_EQ(foundBooks(), books); // nothing changed
        EXPECT_EQ(f.soci, "诗经");
    }
}

// N16, N17 and N18 are the title, author and chapter-title searches of X1, Y1 and Z1.
TEST_F(CatalogueSearchTest, PopupShortcutsSearchLikeTheMenu) {
    TForm2 &f = makeForm();
    search(f, "N16", "楚辞");
    EXPECT_EQ(foundBooks(), QStringList{"103"});
    search(f, "N17", "朱熹");
    EXPECT_EQ(foundBooks(), QStringList{"102"});
    search(f, "N18", "离骚");
    EXPECT_EQ(foundChapters(), QStringList{"1030"});
}

// The online edition still runs title searches locally. Author searches (t=2) and chapter-title
// searches (t=3) open the website with the encoded key instead, so the space in "李 白&" becomes +
// and the & becomes %26. The local tables and the visible tree stay as they were, and only `soci`
// takes the new term.
TEST_F(CatalogueSearchTest, OnlineEditionSendsAuthorAndChapterTitleSearchesToTheWebsite) {
    TForm2 &f = makeForm(true);
    search(f, "X1", "楚辞");
    ASSERT_EQ(foundBooks(), QStringList{"103"});
    f.TreeViewa->SetVisible(true);
    f.TreeViewb->SetVisible(false);

    search(f, "Y1", "李 白&");
    search(f, "N18", "卷一");
    ASSERT_EQ(shell.opened.size(), 2);
    EXPECT_EQ(shell.opened[0].verb, "Open");
    EXPECT_EQ(shell.opened[0].target,
              config.productSite + "/so.php?key=%E6%9D%8E+%E7%99%BD%26&t=2&");
    EXPECT_EQ(shell.opened[1].target, config.productSite + "/so.php?key=%E5%8D%B7%E4%B8%80&t=3&");
    EXPECT_EQ(f.soci, "卷一");
    EXPECT_EQ(foundBooks(), QStringList{"103"});
    EXPECT_EQ(foundChapters(), QStringList{"1030"});
    EXPECT_TRUE(f.TreeViewa->Visible()); // the result tree was not rebuilt
}

// 诗经 with a hundred thousand chapters more: finding it writes long enough for the window's
// own events to come through.
void addManyChapters(TestLibrary &library) {
    // The recursive CTE counts k from 1 to 100000 and gives book 101 chapters 2000001 to 2100000.
    // A title search for 诗经 then copies 100000 + 5 chapters.
    library.exec("wxlb.dbx",
                 "with recursive n(k) as (select 1 union all select k + 1 from n where k < 100000)"
                 " insert into zjlist (id, bid, zj, fldb, fl1, fl2)"
                 " select 2000000 + k, 101, '卷' || k, 1, '儒部', '诗经' from n");
}

TEST_F(CatalogueSearchTest, TheWindowsEventsRunDuringALongSearch) {
    addManyChapters(*library);
    TForm2 &f = makeForm();
    f.show();
    // The search call is synchronous, so any tick proves the event loop ran during it.
    const LoopWatch watch(std::chrono::milliseconds(1)); // ticks only while events run
    search(f, "X1", "诗经");
    EXPECT_GT(watch.ticks(), 0);
    EXPECT_EQ(foundBooks(), QStringList({"101", "102"}));
    EXPECT_EQ(column("select count(*) from tmpzjlist"), QStringList{"100005"});
    EXPECT_EQ(resultBooks(f), QStringList({"詩經集傳", "诗经"}));
}

TEST_F(CatalogueSearchTest, ClosingTheWindowDuringASearchStopsItAndKeepsThePreviousResult) {
    addManyChapters(*library);
    TForm2 &f = makeForm();
    f.show();
    search(f, "Z1", "离骚");
    ASSERT_EQ(foundChapters(), QStringList{"1030"});
    // The timer fires about 1 ms after the search begins, so the window closes while the search is
    // still under way.
    QTimer::singleShot(1, &f, [&f] { f.close(); });
    search(f, "X1", "诗经");
    // Both tables still hold the result of the earlier 离骚 search.
    EXPECT_EQ(foundBooks(), QStringList{"103"});
    EXPECT_EQ(foundChapters(), QStringList{"1030"});
    EXPECT_EQ(resultBooks(f), QStringList{"楚辞"}); // the tree was not reloaded
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// `chaxun` empties its target table before running the statement. A failing statement leaves the
// table empty, shows no message and leaves the other table alone.
TEST_F(CatalogueSearchTest, ChaxunSwallowsAFailingStatement) {
    TForm2 &f = makeForm();
    search(f, "X1", "诗经");
    ASSERT_FALSE(foundBooks().isEmpty());
    f.chaxun("replace into tmpwxlb select * from nosuchtable", "tmpwxlb");
    EXPECT_TRUE(foundBooks().isEmpty()); // emptied before the failing statement
    EXPECT_FALSE(foundChapters().isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // The shared query is usable afterwards.
    f.chaxun(searchsql::kBooksOfFoundChapters, "tmpwxlb");
    EXPECT_EQ(foundBooks(), QStringList({"101", "102"}));
}

} // namespace
