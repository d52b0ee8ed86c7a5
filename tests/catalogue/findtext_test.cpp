/*
 * Checks the reader pane's find dialog: what it proposes as search text, how Find Next steps
 * forward through matches with case kept, how it colours each match red, and how it reports the
 * end with an information message. Each test builds a one-chapter library and opens the chapter by
 * clicking it in the catalogue tree. It then drives the dialog through menu actions, N54Click,
 * FindDialog1Find or the dialog's own button.
 */
#include "platform/finddialog.h"
#include "platform/richedit.h"
#include "support/fixture.h"
#include "support/richtext.h"
#include "support/trees.h"

#include <QAction>
#include <QPushButton>

namespace {

const QColor kRed(255, 0, 0);

class FindTextTest : public KelvaroTest {
  protected:
    // The chapter body holds 天 three times, in 青天, 天上 and 天涯; the Find Next test walks through
    // these three.
    void SetUp() override {
        KelvaroTest::SetUp();
        library = std::make_unique<TestLibrary>();
        library->addBook({11, "诗", "", "", "诗部", "诗集", 1, 1101, ""});
        library->addChapter(
            1101, 11, "卷", 1, "诗部", "诗集",
            "明月几时有，把酒问青天。\r\n不知天上宫阙，今夕是何年。\r\n千里共婵娟，天涯共此时。");
    }
    // Clicks the first chapter under 诗部 / 诗集 so the reader pane holds the chapter text before any
    // search starts.
    TForm2 &form() {
        TForm2 &f = makeForm();
        f.show();
        TTreeNode *sub = subcategoryNode(f, "诗部", "诗集");
        sub->Expand();
        clickNode(f.TreeViewa, sub->Item(0));
        return f;
    }
    std::unique_ptr<TestLibrary> library;
};

TEST_F(FindTextTest, TheDialogProposesTheSelectionOrElseTheLastSearch) {
    TForm2 &f = form();
    f.action("N54")->trigger();
    ASSERT_NE(f.FindDialog1, nullptr);
    EXPECT_TRUE(f.FindDialog1->isVisible());
    EXPECT_FALSE(f.FindDialog1->isModal());
    EXPECT_EQ(f.FindDialog1->FindText(), ""); // no search made yet
    EXPECT_FALSE(f.FindDialog1->findNextButton()->isEnabled());
    EXPECT_TRUE(f.FindDialog1->Down());

    // With no selection, the dialog takes the text of soci once N14 has run; a selection of the
    // first two characters then wins over it.
    f.soci = "青天";
    f.action("N14")->trigger();
    EXPECT_EQ(f.FindDialog1->FindText(), "青天");
    f.rc->Select(0, 2);
    f.N54Click();
    EXPECT_EQ(f.FindDialog1->FindText(), "明月");
    EXPECT_TRUE(f.FindDialog1->findNextButton()->isEnabled());
}

TEST_F(FindTextTest, FindNextWalksThroughTheOccurrencesReddeningEachThenSaysItIsDone) {
    TForm2 &f = form();
    f.soci = "天";
    f.N54Click();
    const QString text = f.rc->Text();
    ASSERT_EQ(text.count("天"), 3);
    // 天 is the second character of 青天, hence the +1; for 天上 and 天涯 the match starts where the pair
    // starts.
    const int expected[] = {int(text.indexOf("青天")) + 1, int(text.indexOf("天上")),
                            int(text.indexOf("天涯"))};
    const int third = expected[2];
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        f.FindDialog1->findNextButton()->click();
        EXPECT_EQ(f.rc->SelStart(), expected[step]);
        EXPECT_EQ(f.rc->SelLength(), 1);
        EXPECT_TRUE(keyboardIn(f, f.rc));
    }
    for (int pos : expected)
        EXPECT_EQ(colorAt(*f.rc, pos), kRed) << pos; // all stay red
    EXPECT_EQ(colorAt(*f.rc, expected[0] + 1), f.rc->TextColor());
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // A fourth Find Next finds nothing after the third match, so it ends the search: one message,
    // the dialog hidden, and the caret just past the last match.
    f.FindDialog1->findNextButton()->click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Information);
    EXPECT_EQ(dialogs.messages[0].text, "没有找到【天】 或 查找结束");
    EXPECT_FALSE(f.FindDialog1->isVisible());
    EXPECT_EQ(f.rc->SelStart(), third + 1); // the caret after the third occurrence
    EXPECT_EQ(f.rc->SelLength(), 0);

    // Reopening the chapter removes the marks.
    f.N25Click();
    for (int pos = 0; pos < f.rc->TextLength(); ++pos)
        EXPECT_EQ(colorAt(*f.rc, pos), f.rc->TextColor()) << pos;
}

TEST_F(FindTextTest, SearchesMatchCaseAndOnlyGoForwardFromTheSelection) {
    TForm2 &f = form();
    f.rc->SetText("Moon river, moon light, MOON.");
    f.N54Click();
    f.FindDialog1->SetFindText("moon");
    f.rc->Select(0, 0);
    f.FindDialog1Find();
    // In "Moon river, moon light, MOON." the lowercase word starts at 12; the next search resumes
    // after that selection, at 16, and finds no further "moon".
    EXPECT_EQ(f.rc->SelStart(), 12); // "Moon" and "MOON" differ in case
    f.FindDialog1Find();
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(f.rc->SelStart(), 16);

    f.N54Click();
    f.FindDialog1->SetFindText("river");
    f.rc->Select(20, 0); // after the only occurrence: not found until the caret moves back
    f.FindDialog1Find();
    EXPECT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1].text, "没有找到【river】 或 查找结束");
    // Moving the caret back to 1, before "river" at 5, lets the same search succeed and redden the
    // match.
    f.rc->Select(1, 0);
    f.N54Click();
    f.FindDialog1->SetFindText("river");
    f.FindDialog1Find();
    EXPECT_EQ(f.rc->SelStart(), 5);
    EXPECT_EQ(colorAt(*f.rc, 5), kRed);
}

} // namespace
