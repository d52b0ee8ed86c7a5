/*
 * Tests word lookup in the main window. Releasing the mouse over the reader rc looks up the
 * cleaned selection in the word table and falls back to the entry of its first character. The N8
 * and N13 prompts look up a typed word exactly as typed. The pane starts at kOld, so an unchanged
 * pane means nothing was found or the lookup was skipped. Database errors are swallowed on the
 * selection path but reported on the typed path.
 */
#include "dictionary/dictionary_fixture.h"
#include "support/richtext.h"

namespace {

class WordLookupTest : public DictionaryTest {};

// Quotes and surrounding whitespace are stripped, so '天'下' finds 天下. A phrase missing from the
// table falls back to its first character, even one beyond the BMP. abc, a之, a blank selection and
// one of only quotes and spaces leave the pane as it was.
TEST_F(WordLookupTest, SelectionInTheReaderShowsTheWordOrItsFirstCharacter) {
    struct Case {
        const char *name;
        QString selection;
        QString pane;
    } cases[] = {
        {"ASCII only", "abc", kOld},
        {"an ASCII letter and one Chinese character", "a之", kOld},
        {"a word in the table", "天下", tianxiaSelected},
        {"a word with spaces and a line break around it", " \u3000天下\n", tianxiaSelected},
        {"a word with quotes in it", "'天'下'", tianxiaSelected},
        {"a longer phrase the table lacks", "天下之大", tianModern},
        {"one character", "之", zhiModern},
        {"one character in quotes", "'之'", zhiModern},
        {"one character beyond the BMP", "\U00020000", extBModern},
        {"a phrase starting beyond the BMP", "\U00020000之", extBModern},
        {"quotes and spaces only", " ' ' ", kOld},
        {"nothing selected", "", kOld},
    };
    TForm2 &f = form();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f.jsedit->SetText(kOld);
        selectInReader(f, c.selection);
        f.rcMouseUp();
        EXPECT_EQ(f.jsedit->Text(), c.pane);
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(WordLookupTest, SelectionLookupFollowsTheKangxiSetting) {
    TForm2 &f = form();
    f.usekangxi = true;
    selectInReader(f, "之");
    f.rcMouseUp();
    // With usekangxi the fallback writes the short entry, two breaks and the Kangxi entry.
    EXPECT_EQ(f.jsedit->Text(), zhiShort + "\n\n" + kxZhiEntry);
}

TEST_F(WordLookupTest, NothingHappensWhileThePaneIsHidden) {
    TForm2 &f = form();
    // With Panel2 hidden, no selection reaches either table.
    f.N35Click(); // 隐藏字典栏
    ASSERT_TRUE(f.Panel2->isHidden());
    for (const char *selection : {"天下", "之"}) {
        selectInReader(f, selection);
        f.rcMouseUp();
        EXPECT_EQ(f.jsedit->Text(), kOld);
    }
}

TEST_F(WordLookupTest, TheOnlineEditionReadsItsOwnWordTable) {
    TForm2 &f = form(true);
    selectInReader(f, "天下");
    // The online form reads the table holding tianxiaOnline, so its explanation differs from the
    // offline one.
    f.rcMouseUp();
    EXPECT_EQ(f.jsedit->Text(), tianxiaOnlineSelected);
}

TEST_F(WordLookupTest, SelectionLookupSwallowsDatabaseErrors) {
    TForm2 &f = form();
    // A table name that does not exist makes the word query fail.
    f.cidiantable = "nosuchtable";
    selectInReader(f, "天下");
    EXPECT_NO_THROW(f.rcMouseUp());
    EXPECT_EQ(f.jsedit->Text(), kOld);

    // What the character lookup wrote before its error stays.
    f.usekangxi = true;
    // The Kangxi file is missing, so the failure comes after the short entry is already written.
    f.acc.Database = "missing/kxzd.dbx";
    selectInReader(f, "之");
    EXPECT_NO_THROW(f.rcMouseUp());
    EXPECT_EQ(f.jsedit->Text(), zhiShort);

    // Through the reader's own mouse release as well.
    f.jsedit->SetText(kOld);
    selectInReader(f, "天下");
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5),
                        textEdit(*f.rc).viewport()->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // The release goes to the reader's viewport, so the same lookup runs from a real event.
    QApplication::sendEvent(textEdit(*f.rc).viewport(), &release);
    QApplication::processEvents();
    EXPECT_EQ(f.jsedit->Text(), kOld);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(WordLookupTest, TypedWordIsLookedUpExactlyAsTyped) {
    struct Case {
        const char *name;
        std::optional<QString> answer;
        QString pane;
    } cases[] = {
        {"a word in the table", QStringLiteral("天下"), tianxiaTyped},
        {"untrimmed", QStringLiteral(" 天下"), kOld},
        {"a single character: no fall-back", QStringLiteral("乎"), kOld},
        {"a single character the word table holds", QStringLiteral("之"),
         QString::fromUtf8("==《汉语词典》==\n之\n\n单字词条")},
        {"a quote stays part of the word", QStringLiteral("天'下"), kOld},
        {"empty", QStringLiteral(""), kOld},
        {"cancelled", std::nullopt, kOld},
    };
    TForm2 &f = form();
    // Each handler offers the reader's selection 天下 as the initial value. Untrimmed text, a quote
    // or a character missing from the word table finds nothing, with no fall-back to a character
    // lookup. 之 has its own row in ncidian; its empty pinyin leaves a blank line.
    for (const char *handler : {"N8", "N13"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(handler) + ": " + c.name);
            f.jsedit->SetText(kOld);
            selectInReader(f, "天下");
            dialogs.inputPrompts.clear();
            dialogs.inputAnswers = {c.answer};
            f.action(handler)->trigger();
            EXPECT_EQ(dialogs.inputPrompts, QStringList{"输入要查询的词语|词语:|天下"});
            EXPECT_EQ(f.jsedit->Text(), c.pane);
        }
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(WordLookupTest, TypedWordPromptStartsFromThePaneWhenTheReaderHasNoSelection) {
    TForm2 &f = form();
    f.rc->SetText("前文");
    f.jsedit->SetText("释：天下大同");
    // The reader has no selection, so the initial value is the pane's selection 天下大同.
    f.jsedit->Select(2, 4);
    dialogs.inputAnswers = {QStringLiteral("天下")};
    f.N8Click();
    EXPECT_EQ(dialogs.inputPrompts, QStringList{"输入要查询的词语|词语:|天下大同"});
    EXPECT_EQ(f.jsedit->Text(), tianxiaTyped);
}

TEST_F(WordLookupTest, TypedWordLookupReportsDatabaseErrors) {
    TForm2 &f = form();
    f.cidiantable = "nosuchtable";
    dialogs.inputAnswers = {QStringLiteral("天下")};
    f.action("N13")->trigger();
    // On the typed path the failing query becomes one Error message, and the pane keeps kOld.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(f.jsedit->Text(), kOld);
}

} // namespace
