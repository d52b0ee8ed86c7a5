/*
 * Drives the reader form's two trees with real key and mouse events and with menu actions, then
 * checks selection, expansion, the text in rc, the clipboard and the settings file. TreeViewa
 * holds the catalogue and TreeViewb the search results; StaticText1Click switches between them,
 * and several commands act only on the visible tree. Each test gets a fresh TestLibrary from SetUp
 * and a shown form, and helpers look nodes up again on every call.
 */
#include "catalogue/nodedata.h"
#include "platform/richedit.h"
#include "support/fixture.h"
#include "support/trees.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>

namespace {

// Two books with three and two chapters sit under one sub-category. Book 41 has two chapters in
// the tmp tables, and the result tree shows it.
class TreeCommandsTest : public KelvaroTest {
  protected:
    void SetUp() override {
        KelvaroTest::SetUp();
        library = std::make_unique<TestLibrary>();
        library->addBookWithChapters(31, "甲", "诗部", "楚辞", 3, 3101);
        library->addBookWithChapters(32, "乙", "诗部", "楚辞", 2, 3201);
        library->addBook({41, "结果书", "", "", "诗部", "楚辞", 3, 0, ""}, "tmpwxlb");
        library->addBook({41, "结果书", "", "", "诗部", "楚辞", 3, 0, ""});
        library->addChapter(3101, 41, "卷1", 1, "诗部", "楚辞", QString(), "tmpzjlist");
        library->addChapter(3103, 41, "卷3", 1, "诗部", "楚辞", QString(), "tmpzjlist");
    }
    // Runs pending events after showing the form, so the trees are laid out before tests compute
    // item rectangles or the viewport height.
    TForm2 &form() {
        TForm2 &f = makeForm();
        f.show();
        QApplication::processEvents();
        return f;
    }
    TTreeNode *chuci(TForm2 &f) { return subcategoryNode(f, "诗部", "楚辞"); }
    TTreeNode *bookNode(TForm2 &f, const QString &title) {
        // Leaves the sub-category expanded as a side effect, which later checks that chuci stays
        // open rely on.
        chuci(f)->Expand();
        return childNode(chuci(f), title);
    }
    static void key(TTreeView *tree, int k) {
        // Both press and release are sent, because the form opens nodes from its key-up handler,
        // as the direct TreeViewbKeyUp calls show.
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&treeWidget(*tree), &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(&treeWidget(*tree), &release);
    }
    // A press of `button` on the tree at `pos`, then what the press started.
    static void press(TTreeView *tree, const QPoint &pos,
                      Qt::MouseButton button = Qt::RightButton) {
        // The events carry the global position so a context menu can open at the pressed point;
        // processEvents then lets the menu appear before the checks.
        const QPoint global = treeWidget(*tree).viewport()->mapToGlobal(pos);
        QMouseEvent down(QEvent::MouseButtonPress, pos, global, button, button, Qt::NoModifier);
        QApplication::sendEvent(treeWidget(*tree).viewport(), &down);
        QMouseEvent up(QEvent::MouseButtonRelease, pos, global, button, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(treeWidget(*tree).viewport(), &up);
        QApplication::processEvents();
    }
    static QPoint at(TTreeView *tree, TTreeNode *node) {
        // Scrolls first, so the centre of the item's rectangle lies inside the viewport and the
        // press hits the item.
        treeWidget(*tree).scrollToItem(node);
        return treeWidget(*tree).visualItemRect(node).center();
    }
    std::unique_ptr<TestLibrary> library;
};

// Down moves to chapter 2 and opens it. Up onto the book opens its header, which is its caption 甲.
TEST_F(TreeCommandsTest, UpAndDownOpenTheSelectedNodeEvenWhenTheSelectionStays) {
    TForm2 &f = form();
    TTreeNode *jia = bookNode(f, "甲");
    jia->Expand();
    f.TreeViewa->setFocus();
    f.TreeViewa->SetSelected(jia->Item(0));
    key(f.TreeViewa, Qt::Key_Down);
    EXPECT_EQ(f.TreeViewa->Selected(), jia->Item(1));
    EXPECT_EQ(f.rc->Text(), "第2卷正文");
    key(f.TreeViewa, Qt::Key_Up);
    EXPECT_EQ(f.rc->Text(), "第1卷正文");
    key(f.TreeViewa, Qt::Key_Up); // onto the book: its header
    EXPECT_EQ(f.rc->Text(), "甲");

    // The last node of the result tree: Down does not move, and opens it again.
    f.StaticText1Click();
    TTreeNode *result = f.TreeViewb->Root(0);
    result->Expand();
    TTreeNode *last = result->Item(1);
    f.TreeViewb->SetSelected(last);
    // rc is overwritten first, so the check proves that Down reopened the last node rather than
    // leaving old text.
    f.rc->SetText("别的文字");
    key(f.TreeViewb, Qt::Key_Down);
    EXPECT_EQ(f.TreeViewb->Selected(), last);
    EXPECT_EQ(f.rc->Text(), "第3卷正文");

    f.rc->SetText("别的文字");
    // The handler is called directly with keys other than Up and Down, and none of them may change
    // rc.
    for (int k : {Qt::Key_Left, Qt::Key_Space, Qt::Key_Home, Qt::Key_A})
        f.TreeViewbKeyUp(k);
    EXPECT_EQ(f.rc->Text(), "别的文字"); // no other key opens anything
}

TEST_F(TreeCommandsTest, EnterOpensAndClosesNodesThatHaveChildren) {
    TForm2 &f = form();
    TTreeNode *jia = bookNode(f, "甲");
    // Before expansion, the book has one placeholder child; expanding it loads its three chapters.
    ASSERT_EQ(jia->Count(), 1); // the placeholder
    f.TreeViewa->SetSelected(jia);
    key(f.TreeViewa, Qt::Key_Return);
    EXPECT_TRUE(jia->Expanded());
    EXPECT_EQ(jia->Count(), 3);
    EXPECT_EQ(jia->Item(2)->Text(), "卷3");
    key(f.TreeViewa, Qt::Key_Enter);
    EXPECT_FALSE(jia->Expanded());

    // Enter on a chapter does nothing; on an open sub-category it closes every open book too.
    jia->Expand();
    f.TreeViewa->SetSelected(jia->Item(0));
    // The marker text shows that Enter on a chapter neither opens it nor collapses its book.
    f.rc->SetText("不变");
    key(f.TreeViewa, Qt::Key_Return);
    EXPECT_TRUE(jia->Expanded());
    EXPECT_EQ(f.rc->Text(), "不变");
    f.TreeViewa->SetSelected(chuci(f));
    key(f.TreeViewa, Qt::Key_Return);
    EXPECT_FALSE(chuci(f)->Expanded());
    EXPECT_FALSE(jia->Expanded());
}

TEST_F(TreeCommandsTest, TheRightButtonMenuNeedsANonRootSelectionAndDoesNotOpenTheNode) {
    TForm2 &f = form();
    TTreeNode *jia = bookNode(f, "甲");
    jia->Expand();
    // With a root selected, the right press must neither show the menu nor move the selection.
    TTreeNode *section = f.TreeViewa->Root(3); // 诗部
    f.TreeViewa->SetSelected(section);
    press(f.TreeViewa, at(f.TreeViewa, jia->Item(1)));
    EXPECT_FALSE(f.PopupMenu4->isVisible());
    EXPECT_EQ(f.TreeViewa->Selected(), section);

    clickNode(f.TreeViewa, jia->Item(0));
    // Once a chapter is selected, a right press selects the node under it and shows the menu, but
    // rc keeps the earlier chapter.
    ASSERT_EQ(f.rc->Text(), "第1卷正文");
    press(f.TreeViewa, at(f.TreeViewa, jia->Item(2)));
    EXPECT_TRUE(f.PopupMenu4->isVisible());
    EXPECT_EQ(f.TreeViewa->Selected(), jia->Item(2));
    EXPECT_EQ(f.rc->Text(), "第1卷正文"); // selected, not opened
    f.PopupMenu4->hide();

    press(f.TreeViewa, at(f.TreeViewa, jia->Item(0)), Qt::MiddleButton);
    EXPECT_FALSE(f.PopupMenu4->isVisible());
}

TEST_F(TreeCommandsTest, RightButtonOnEmptySpaceEmptiesTheSelectionAndTheMenuThenDoesNothing) {
    TForm2 &f = form();
    // All roots are collapsed and only 诗部 is reopened, so the bottom of the viewport is empty
    // space; the assertion below guards this.
    for (int i = 0; i < f.TreeViewa->RootCount(); ++i)
        f.TreeViewa->Root(i)->Collapse(true);
    f.TreeViewa->Root(3)->Expand();
    TTreeNode *yi = bookNode(f, "乙");
    f.TreeViewa->SetSelected(yi);
    const QPoint below(10, treeWidget(*f.TreeViewa).viewport()->height() - 3);
    ASSERT_EQ(treeWidget(*f.TreeViewa).itemAt(below), nullptr);
    // The clipboard is primed so the later check proves that N86 copied nothing without a
    // selection, just as N21 leaves chuci open.
    QApplication::clipboard()->setText("剪贴板原有");
    press(f.TreeViewa, below);
    EXPECT_TRUE(f.PopupMenu4->isVisible());
    EXPECT_EQ(f.TreeViewa->Selected(), nullptr);
    EXPECT_TRUE(treeWidget(*f.TreeViewa).selectedItems().isEmpty());
    f.PopupMenu4->hide();
    f.action("N21")->trigger();
    f.action("N86")->trigger();
    EXPECT_TRUE(chuci(f)->Expanded());
    EXPECT_EQ(QApplication::clipboard()->text(), "剪贴板原有");
}

TEST_F(TreeCommandsTest, CloseNodeCollapsesTheParentBranch) {
    TForm2 &f = form();
    TTreeNode *jia = bookNode(f, "甲");
    TTreeNode *yi = bookNode(f, "乙");
    jia->Expand();
    yi->Expand();
    f.TreeViewa->SetSelected(jia->Item(1));
    // With a chapter selected, only its book closes; the sibling book and the sub-category stay
    // open.
    f.N21Click();
    EXPECT_FALSE(jia->Expanded());
    EXPECT_TRUE(yi->Expanded());
    EXPECT_TRUE(chuci(f)->Expanded());

    jia->Expand();
    f.TreeViewa->SetSelected(yi);
    f.N21Click(); // the sub-category and every book opened under it
    EXPECT_FALSE(chuci(f)->Expanded());
    EXPECT_FALSE(jia->Expanded());
    EXPECT_FALSE(yi->Expanded());

    f.TreeViewa->SetSelected(f.TreeViewa->Root(3));
    f.N21Click(); // a root has no parent
    EXPECT_TRUE(f.TreeViewa->Root(3)->Expanded());
}

TEST_F(TreeCommandsTest, CopyNodePutsTheCaptionOfTheVisibleTreeOnTheClipboard) {
    TForm2 &f = form();
    f.TreeViewa->SetSelected(bookNode(f, "乙"));
    f.TreeViewb->SetSelected(f.TreeViewb->Root(0)); // hidden: not copied
    // Only the visible tree's selection is copied, so the first copy gives 乙 and the copy after
    // switching gives 结果书.
    f.N86Click();
    EXPECT_EQ(QApplication::clipboard()->text(), "乙");
    f.StaticText1Click();
    f.N86Click();
    EXPECT_EQ(QApplication::clipboard()->text(), "结果书");
}

TEST_F(TreeCommandsTest, BrowseAllShowsTheCataloguePaneStoresItAndEndsTheMarking) {
    // The setting starts as hidden, so Panel4 starts hidden. N71 must show it, uncheck N36, store
    // 0, switch to the catalogue and clear jiase, which is set non-empty to prove it.
    IniFile(settingsPath()).WriteString("Kelvaro", "隐藏目录", "1");
    TForm2 &f = form();
    ASSERT_TRUE(f.Panel4->isHidden());
    f.StaticText1Click();
    f.jiase = "之";
    f.action("N71")->trigger();
    EXPECT_FALSE(f.Panel4->isHidden());
    EXPECT_FALSE(f.action("N36")->isChecked());
    EXPECT_EQ(IniFile(settingsPath()).ReadString("Kelvaro", "隐藏目录", ""), "0");
    EXPECT_TRUE(f.TreeViewa->Visible());
    EXPECT_FALSE(f.TreeViewb->Visible());
    EXPECT_TRUE(f.jiase.isEmpty());

    // Writing x shows that Label3Click stores 0 again even when the pane is already shown.
    IniFile(settingsPath()).WriteString("Kelvaro", "隐藏目录", "x");
    f.Label3Click(); // shown already: stays shown, the same value is stored
    EXPECT_FALSE(f.Panel4->isHidden());
    EXPECT_EQ(IniFile(settingsPath()).ReadString("Kelvaro", "隐藏目录", ""), "0");
}

TEST_F(TreeCommandsTest, SearchResultShowsTheOldResultsWithTheFirstNodeSelectedUnopened) {
    TForm2 &f = form();
    f.rc->SetText("阅读中");
    // N71 is both called and triggered before the switch, yet the result tree keeps its earlier
    // results, with the first root selected and rc untouched.
    f.N71Click();
    f.action("N71")->trigger();
    f.StaticText1Click();
    EXPECT_TRUE(f.TreeViewb->Visible());
    EXPECT_FALSE(f.TreeViewa->Visible());
    ASSERT_EQ(f.TreeViewb->RootCount(), 1);
    EXPECT_EQ(f.TreeViewb->Selected(), f.TreeViewb->Root(0));
    EXPECT_EQ(f.TreeViewb->Root(0)->Text(), "结果书");
    EXPECT_EQ(f.rc->Text(), "阅读中");
}

TEST_F(TreeCommandsTest, ViewOriginalReopensTheNodeOfTheVisibleTree) {
    TForm2 &f = form();
    TTreeNode *jia = bookNode(f, "甲");
    jia->Expand();
    clickNode(f.TreeViewa, jia->Item(2));
    // rc is overwritten, so N25 must reopen the selected chapter to restore its text.
    f.rc->SetText("轉換後的文字");
    f.action("N25")->trigger();
    EXPECT_EQ(f.rc->Text(), "第3卷正文");

    f.StaticText1Click(); // the result tree: its selected book's header
    f.rc->SetText("轉換後的文字");
    f.N25Click();
    EXPECT_EQ(f.rc->Text(), "结果书");

    f.TreeViewb->SetSelected(nullptr);
    f.rc->SetText("无所选");
    f.N25Click();
    EXPECT_EQ(f.rc->Text(), "无所选");
}

} // namespace
