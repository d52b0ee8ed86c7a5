/*
 * Drives the main window through the BookmarkTest fixture. Bookmarks are added with N90 or N94,
 * deleted with N91 and cleared with N93, and each step is checked against both the menu as the
 * user sees it and the rows in the catalogue's bookmark table. Opening is tested after start() has
 * replaced the window, as a restart would. The fixture's clock is advanced between adds so the
 * rows' times order the menu newest first. Database faults are made by renaming or dropping tables
 * through library->exec, and the scripted dialogs supply confirmation answers and record every
 * message shown.
 */
#include "bookmarks/bookmark_fixture.h"
#include "support/richtext.h"

#include <QApplication>
#include <QGroupBox>
#include <QScrollBar>

namespace {

// ---- adding, deleting, clearing ----

TEST_F(BookmarkTest, AddReplaceDeleteAndClearKeepTheMenuNewestFirst) {
    // A fresh window over an empty bookmark table hides the openbm menu entry.
    TForm2 &f = start();
    EXPECT_FALSE(f.openbm->menuAction()->isVisible()); // no bookmarks yet

    openChapter(f, "甲", "卷一");
    // A caret at position 5 with no selection; this position is stored as selsart.
    f.rc->Select(5, 0);
    f.N90Click();
    // Advancing one minute per add gives the times 1709280000, 1709280060 and 1709280120, so the
    // menu, ordered by t descending, lists 丙, 乙, 甲.
    now = now.addSecs(60);
    openChapter(f, "乙", "上");
    f.N94Click(); // the reader's pop-up menu does the same
    now = now.addSecs(60);
    // Clicking the book node of the one-chapter book 丙 loads its only chapter, as the stored id
    // 12370 and the caption 全卷 show.
    clickNode(f.TreeViewa, childNode(subcategoryNode(f, "集部", "别集"), "丙"));
    f.N90Click();
    EXPECT_EQ(shownBookmarks(f), QStringList({"《丙》 - 全卷", "《乙》 - 上", "《甲》 - 卷一"}));
    EXPECT_EQ(bookmarkNames(f), QStringList({"bookmark12370", "bookmark12360", "bookmark12345"}));
    // Each row copies the chapter's id, bid, zj and fl2 and the book's title into shu, together
    // with the caret and the time.
    EXPECT_EQ(catalogueValue("select group_concat(id||':'||bid||':'||zj||':'||fl2||':'||shu||':'"
                             "||selsart||':'||t, ' ') from (select * from bookmark order by id)"),
              "12345:1:卷一:别集:甲:5:1709280000 12360:2:上:别集:乙:0:1709280060 "
              "12370:3:全卷:别集:丙:0:1709280120");

    // The same chapter again: one row, with the new caret and time, at the top.
    now = now.addSecs(60);
    // Adding the same chapter again replaces its row: the count stays 3, the caret becomes 9, the
    // time becomes 1709280180, and the item moves to the top.
    openChapter(f, "甲", "卷一");
    f.rc->Select(9, 0);
    f.N90Click();
    EXPECT_EQ(shownBookmarks(f), QStringList({"《甲》 - 卷一", "《丙》 - 全卷", "《乙》 - 上"}));
    EXPECT_EQ(catalogueValue("select selsart||'/'||t from bookmark where id=12345"),
              "9/1709280180");
    EXPECT_EQ(catalogueValue("select count(*) from bookmark"), "3");

    // Deleting takes the chapter shown.
    f.N91Click();
    EXPECT_EQ(shownBookmarks(f), QStringList({"《丙》 - 全卷", "《乙》 - 上"}));
    f.N91Click(); // a chapter without bookmark: nothing changes
    EXPECT_EQ(catalogueValue("select count(*) from bookmark"), "2");

    // The answers are used in order: the first refusal leaves both bookmarks, and the second
    // answer clears them. Both prompts carry the same text, ending in U+3000.
    dialogs.confirmAnswers = {false, true};
    f.N93Click();
    EXPECT_EQ(shownBookmarks(f).size(), 2);
    f.N93Click();
    EXPECT_EQ(dialogs.confirmations,
              QStringList({"确定要清空所有书签？\u3000", "确定要清空所有书签？\u3000"}));
    EXPECT_FALSE(f.openbm->menuAction()->isVisible());
    EXPECT_TRUE(f.openbm->actions().isEmpty());
    EXPECT_EQ(catalogueValue("select count(*) from bookmark"), "0");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// A row for 卷二 exists before the start, so a delete wrongly carried out would show up as a missing
// row. Clicking the book 甲 shows its header, title and author, but loads no chapter, so add and
// delete only show information messages.
TEST_F(BookmarkTest, WithoutAChapterLoadedAddingAndDeletingOnlyExplain) {
    library->exec("wxlb.dbx", "insert into bookmark (id,bid,zj,fl2,shu,selsart,t) values "
                              "(12346,1,'卷二','别集','甲',0,1)");
    TForm2 &f = start();
    // A header is no chapter: still nothing loaded.
    subcategoryNode(f, "集部", "别集")->Expand();
    clickNode(f.TreeViewa, childNode(subcategoryNode(f, "集部", "别集"), "甲"));
    ASSERT_EQ(f.rc->Text(), "甲　某甲");
    f.N90Click();
    f.N91Click();
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Information);
    EXPECT_EQ(dialogs.messages[0].text, "请打开要加入书签的卷标，再点【添加书签】");
    EXPECT_EQ(dialogs.messages[1].kind, MessageKind::Information);
    EXPECT_EQ(dialogs.messages[1].text, "请打开要删除的书签，再点【删除书签】");
    EXPECT_EQ(catalogueValue("select group_concat(id) from bookmark"), "12346");
}

// Showing the header 乙 keeps 卷二 as the current chapter, so delete removes the 卷二 row. Removing the
// last bookmark hides the menu entry.
TEST_F(BookmarkTest, DeletingAfterAHeaderDeletesTheChapterViewedBefore) {
    TForm2 &f = start();
    openChapter(f, "甲", "卷二");
    f.N90Click();
    clickNode(f.TreeViewa, childNode(subcategoryNode(f, "集部", "别集"), "乙")); // a header
    ASSERT_EQ(f.rc->Text(), "乙");
    f.N91Click();
    EXPECT_EQ(catalogueValue("select count(*) from bookmark"), "0");
    EXPECT_FALSE(f.openbm->menuAction()->isVisible());
}

// Quote, percent and ampersand pass unchanged into the SQL row and the caption. The accessible
// name shows a single "&", which confirms the doubling in menuText. After a restart the item still
// leads to the right path.
TEST_F(BookmarkTest, QuotesPercentAndAmpersandInTitlesAreKeptAsTheyAre) {
    TForm2 &f = start();
    openChapter(f, "他's 100% & more", "卷'一 %1");
    f.N90Click();
    EXPECT_EQ(shownBookmarks(f), QStringList({"《他's 100% & more》 - 卷'一 %1"}));
    EXPECT_EQ(catalogueValue("select shu||'|'||zj from bookmark"), "他's 100% & more|卷'一 %1");
    start();
    TForm2 &g = *windows.Form2;
    ASSERT_TRUE(openBookmark(g, 12381));
    EXPECT_EQ(selectedPath(g), QStringList({"集部", "别集", "他's 100% & more", "卷'一 %1"}));
    EXPECT_EQ(g.rc->Text(), "引号之卷");
}

// With the table renamed, adding fails without any message and the menu keeps its old item,
// because no rebuild happens. Delete and clear each report an Error carrying SQLite's text.
TEST_F(BookmarkTest, DatabaseErrorsAreSwallowedWhenAddingAndReportedWhenDeletingOrClearing) {
    TForm2 &f = start();
    openChapter(f, "甲", "卷二");
    f.N90Click();
    ASSERT_EQ(shownBookmarks(f).size(), 1);
    library->exec("wxlb.dbx", "alter table bookmark rename to bookmark_gone");

    openChapter(f, "甲", "卷一");
    f.action("N90")->trigger(); // through the menu, as the user chooses it
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(shownBookmarks(f), QStringList({"《甲》 - 卷二"})); // not rebuilt

    f.action("N91")->trigger();
    // Set after N91, because only clearing asks for confirmation.
    dialogs.confirmAnswers = {true};
    f.action("N93")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 2);
    for (const ShownMessage &m : dialogs.messages) {
        EXPECT_EQ(m.kind, MessageKind::Error);
        EXPECT_TRUE(m.text.contains("no such table: bookmark")) << m.text.toStdString();
    }
    // Rebuilding the menu fails silently: the items it had already removed stay removed.
    f.setbookmark();
    // No new message is shown, and the menu stays empty.
    EXPECT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(f.openbm->actions().isEmpty());
}

// ---- opening a bookmark ----

TEST_F(BookmarkTest, ABookmarkOpensAfterARestartOnTheSameCharacter) {
    // Before position 120 the stored text has CR LF ends, [[[ ]]] markers and surrogate pairs, so
    // it differs from the shown text. A caret stored as 120 must come back at shown position 120,
    // and the characters compared there prove it.
    TForm2 &f = start();
    openChapter(f, "甲", "卷一");
    ASSERT_EQ(f.rc->Text(), shownVolumeOne());
    f.rc->Select(120, 0);
    f.N90Click();
    EXPECT_EQ(shownBookmarks(f), QStringList({"《甲》 - 卷一"}));
    EXPECT_EQ(catalogueValue("select selsart from bookmark"), "120");

    TForm2 &g = start();
    ASSERT_EQ(shownBookmarks(g), QStringList({"《甲》 - 卷一"}));
    // Another book open in the same sub-category is closed by the navigation.
    subcategoryNode(g, "集部", "别集")->Expand();
    childNode(subcategoryNode(g, "集部", "别集"), "乙")->Expand();
    ASSERT_TRUE(openBookmark(g, 12345));

    EXPECT_EQ(selectedPath(g), QStringList({"集部", "别集", "甲", "卷一"}));
    TTreeNode *sub = subcategoryNode(g, "集部", "别集");
    EXPECT_TRUE(sub->Expanded());
    EXPECT_TRUE(childNode(sub, "甲")->Expanded());
    EXPECT_FALSE(childNode(sub, "乙")->Expanded());
    EXPECT_EQ(g.rc->Text(), shownVolumeOne());
    EXPECT_EQ(g.rc->SelStart(), 120);
    EXPECT_EQ(g.rc->SelLength(), 0);
    EXPECT_EQ(g.rc->Text().mid(120, 3), shownVolumeOne().mid(120, 3));
    EXPECT_EQ(g.GroupBox2->title(), "甲　卷一");
    EXPECT_EQ(g.curchapterid, 12345);
    EXPECT_TRUE(keyboardIn(g, g.TreeViewa)); // the reader had it first, then the tree
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(BookmarkTest, TheCaretIsScrolledIntoView) {
    TForm2 &f = start();
    openChapter(f, "甲", "卷三");
    const int caret = int(f.rc->Text().indexOf("第390行"));
    f.rc->Select(caret, 0);
    f.N90Click();

    TForm2 &g = start();
    QApplication::processEvents();
    ASSERT_TRUE(openBookmark(g, 12347));
    QApplication::processEvents(); // laid out as on screen
    EXPECT_EQ(g.rc->SelStart(), caret);
    EXPECT_GT(textEdit(*g.rc).verticalScrollBar()->value(), 0);
    EXPECT_TRUE(textEdit(*g.rc).viewport()->rect().contains(textEdit(*g.rc).cursorRect()))
        << textEdit(*g.rc).cursorRect().y() << " in " << textEdit(*g.rc).viewport()->height();
}

// Bookmarks as stored rows, for the cases the catalogue no longer matches.
struct OpenCase {
    const char *name;
    QString row;      // values of (id,bid,zj,fl2,shu,selsart,t)
    int chapterId;    // the item clicked
    QStringList path; // selected afterwards; empty: the selection did not move
    QString text;     // the reader afterwards
    QString caption;  // the frame caption afterwards
    int curchapterid; // afterwards
};

// Each case puts one hand-written row in place, restarts with 卷二 shown, and clicks the row's item.
// The row's fields may no longer match the catalogue. The sub-category is looked up by fl2, then
// the book by bid (or by the chapter for a one-chapter book), then the chapter by id. The
// selection stops at the last node found. Past a book header curchapterid stays 12346, and with no
// sub-category found nothing moves at all.
TEST_F(BookmarkTest, OpeningFindsWhatTheCatalogueStillHolds) {
    const OpenCase cases[] = {
        {"one-chapter book: the book node itself, header and text",
         "(12370,3,'全卷','别集','丙',2,1)",
         12370,
         {"集部", "别集", "丙"},
         "丙书全文",
         "丙",
         12370},
        {"one-book sub-category, rebuilt while it opens",
         "(12392,5,'卷下','兵家','孤本',3,1)",
         12392,
         {"子部", "兵家", "孤本", "卷下"},
         "孤本下卷",
         "孤本　卷下",
         12392},
        {"chapter no longer in its book: the book and its header",
         "(12399,1,'卷九','别集','甲',1,1)",
         12399,
         {"集部", "别集", "甲"},
         "甲　某甲",
         "甲　某甲",
         12346},
        {"book no longer in its sub-category: the sub-category, nothing opened",
         "(12501,77,'卷一','别集','亡书',1,1)",
         12501,
         {"集部", "别集"},
         "卷二正文",
         "甲　卷二",
         12346},
        {"sub-category no longer in the catalogue: nothing",
         "(12502,1,'卷一','不存在','甲',1,1)",
         12502,
         {"集部", "别集", "甲", "卷二"},
         "卷二正文",
         "甲　卷二",
         12346},
        {"second text file",
         "(12360,2,'上','别集','乙',1,1)",
         12360,
         {"集部", "别集", "乙", "上"},
         "乙上正文",
         "乙　上",
         12360},
    };
    for (const OpenCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting and inserting in one exec leaves exactly one row for each case.
        library->exec("wxlb.dbx", "delete from bookmark; insert into bookmark "
                                  "(id,bid,zj,fl2,shu,selsart,t) values " +
                                      c.row);
        TForm2 &f = start();
        openChapter(f, "甲", "卷二"); // what the reader shows before
        ASSERT_TRUE(openBookmark(f, c.chapterId));
        EXPECT_EQ(selectedPath(f), c.path);
        EXPECT_EQ(f.rc->Text(), c.text);
        EXPECT_EQ(f.GroupBox2->title(), c.caption);
        EXPECT_EQ(f.curchapterid, c.curchapterid);
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
}

// 兵家 holds the single book 孤本. The item is opened with the sub-category collapsed, then with the
// book already open, then again. Each time the sub-category and the book end expanded with one
// child, and the caret comes from the row.
TEST_F(BookmarkTest, AOneBookSubcategoryOpensTheChapterWhetherItWasOpenOrNot) {
    library->exec("wxlb.dbx",
                  "insert into bookmark (id,bid,zj,fl2,shu,selsart,t) values "
                  "(12392,5,'卷下','兵家','孤本',2,1), (12391,5,'卷上','兵家','孤本',1,2)");
    TForm2 &f = start();
    for (int id : {12392, 12391, 12391}) { // first closed, then open at the book, then again
        SCOPED_TRACE(id);
        ASSERT_TRUE(openBookmark(f, id));
        const QString chapter = id == 12392 ? "卷下" : "卷上";
        EXPECT_EQ(selectedPath(f), QStringList({"子部", "兵家", "孤本", chapter}));
        EXPECT_EQ(f.rc->Text(), id == 12392 ? "孤本下卷" : "孤本上卷");
        EXPECT_EQ(f.rc->SelStart(), id == 12392 ? 2 : 1);
        TTreeNode *sub = subcategoryNode(f, "子部", "兵家");
        EXPECT_TRUE(sub->Expanded());
        EXPECT_TRUE(sub->Item(0)->Expanded());
        EXPECT_EQ(sub->Count(), 1);
    }
}

// StaticText1Click brings the search-result tree TreeViewb to the front. Opening the bookmark
// moves the hidden TreeViewa's selection and loads the text, but leaves TreeViewb showing and
// gives the keyboard to the reader instead of the tree.
TEST_F(BookmarkTest, WithTheResultTreeInFrontOnlyTheReaderChanges) {
    library->exec("wxlb.dbx", "insert into bookmark (id,bid,zj,fl2,shu,selsart,t) values "
                              "(12361,2,'下','别集','乙',1,1)");
    TForm2 &f = start();
    f.StaticText1Click(); // the stored (empty) search result in front
    ASSERT_TRUE(f.TreeViewb->Visible());
    ASSERT_TRUE(openBookmark(f, 12361));
    EXPECT_TRUE(f.TreeViewb->Visible());
    EXPECT_FALSE(f.TreeViewa->Visible());
    EXPECT_EQ(f.rc->Text(), "乙下正文");
    EXPECT_EQ(f.rc->SelStart(), 1);
    EXPECT_EQ(selectedPath(f), QStringList({"集部", "别集", "乙", "下"}));
    EXPECT_TRUE(keyboardIn(f, f.rc));
}

// First zjlist is renamed, so the book's chapters cannot load; then it is restored and the
// bookmark table dropped, so the row cannot be read. The item still exists in the menu built at
// the start, so it can be clicked. Each time no message is shown and the reader keeps 卷二.
TEST_F(BookmarkTest, ErrorsWhileOpeningEndItSilently) {
    library->exec("wxlb.dbx", "insert into bookmark (id,bid,zj,fl2,shu,selsart,t) values "
                              "(12361,2,'下','别集','乙',1,1)");
    TForm2 &f = start();
    openChapter(f, "甲", "卷二");
    library->exec("wxlb.dbx", "alter table zjlist rename to zjlist_gone");
    ASSERT_TRUE(openBookmark(f, 12361)); // the book's chapters cannot be loaded
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(f.rc->Text(), "卷二正文");

    library->exec("wxlb.dbx", "alter table zjlist_gone rename to zjlist; drop table bookmark");
    ASSERT_TRUE(openBookmark(f, 12361)); // the row cannot be read
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(f.rc->Text(), "卷二正文");
}

} // namespace
