/*
 * Tests how the main window looks up one character and writes its entry into the jsedit pane.
 * chazi writes the modern or the Kangxi form depending on usekangxi; double-clicks in the pane
 * select a character and look it up; the menu prompts take one typed character; and lookups and
 * settings open and close the Kangxi connection acc. Each test gets a form whose pane starts at
 * kOld and compares the pane with the fixture's expected entries. dialogs and shell record
 * prompts, messages and opened targets for checking. The last tests run kangxiSql statements on a
 * real Jet file and are skipped when no sample exists.
 */
#include "dictionary/dictionary_fixture.h"
#include "support/jet_samples.h"

#include <QApplication>
#include <QTextBlock>

namespace {

class CharLookupTest : public DictionaryTest {};

// An expected pane of old means chazi left the pane untouched. In the Kangxi form the short entry
// and the Kangxi entry are joined by kx. When the character row is missing (兮), the Kangxi entry
// is appended to whatever the pane already held.
TEST_F(CharLookupTest, ChaziShowsTheModernOrTheKangxiForm) {
    const QString old = kOld;
    // Separator placed only when a Kangxi row exists; with no Kangxi row (也) the pane holds just
    // the short entry with no trailing breaks.
    const QString kx = QStringLiteral("\n\n");
    struct Case {
        const char *name;
        bool kangxi;
        QString zi;
        QString pane;
    } cases[] = {
        {"modern with a detailed explanation", false, "之", zhiModern},
        {"modern, blank detailed explanation", false, "乎", huModern},
        {"modern, detailed explanation with leading spaces", false, "也", yeModern},
        {"modern, beyond the BMP", false, "\U00020000", extBModern},
        {"modern, no character row", false, "兮", old},
        {"modern, a run of characters", false, "之乎", old},
        {"Kangxi", true, "之", zhiShort + kx + kxZhiEntry},
        {"Kangxi without pinyin and Unicode", true, "乎", huShort + kx + kxHuEntry},
        {"Kangxi, no Kangxi row", true, "也", yeShort},
        {"Kangxi appended after a missing character row", true, "兮", old + kx + kxXiEntry},
        {"Kangxi, in neither table", true, "无", old},
    };
    TForm2 &f = form();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting the pane for each case keeps an untouched pane distinguishable from the
        // previous case's output.
        f.jsedit->SetText(old);
        f.usekangxi = c.kangxi;
        f.chazi(c.zi);
        EXPECT_EQ(f.jsedit->Text(), c.pane);
    }
}

// Only the Kangxi form of chazi opens acc, and after such a lookup the connection is left open,
// unlike the N80 command later on.
TEST_F(CharLookupTest, TheKangxiConnectionOpensOnDemandAndStaysOpenAfterChazi) {
    TForm2 &f = form();
    f.chazi("之");
    EXPECT_FALSE(f.acc.Connected()); // the modern form never reads the Kangxi dictionary
    f.usekangxi = true;
    f.chazi("之");
    EXPECT_TRUE(f.acc.Connected());
}

// Dropping zizi makes the character query fail. Through the menu action the DbError becomes one
// Error message and the pane keeps kOld; a direct chazi call lets the DbError escape, so the
// catching belongs to the action handler.
TEST_F(CharLookupTest, DatabaseErrorsReachTheErrorReport) {
    TForm2 &f = form();
    library->exec("wxlb.dbx", "drop table zizi");
    dialogs.inputAnswers = {QStringLiteral("之")};
    f.action("N11")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(f.jsedit->Text(), kOld);
    EXPECT_THROW(f.chazi("之"), DbError);
}

// ---- double-click in the pane ----

TEST_F(CharLookupTest, DoubleClickLooksUpTheWholeTrimmedSelection) {
    TForm2 &f = form();
    f.jsedit->SetText("甲\n 之\t\n乙之乎");
    f.jsedit->Select(1, 4); // line break, space, 之, tab
    // The selected text is trimmed of line break, space and tab before the lookup, leaving 之,
    // whose modern entry replaces the whole pane.
    f.jseditDblClick();
    EXPECT_EQ(f.jsedit->Text(), zhiModern);

    f.jsedit->SetText("乙之乎");
    f.jsedit->Select(1, 2); // 之乎: passed whole, so nothing matches
    f.jseditDblClick();
    EXPECT_EQ(f.jsedit->Text(), "乙之乎");

    // A zero-length selection starts no lookup, so the pane keeps its text.
    f.jsedit->Select(1, 0);
    f.jseditDblClick();
    EXPECT_EQ(f.jsedit->Text(), "乙之乎");
}

// The middle of the character at `position` of the pane, in viewport coordinates.
QPoint pointAt(TMemo &memo, int position, int length = 1) {
    // Measures the cursor rectangles before and after the character and takes the middle of their
    // left edges at the first one's vertical centre. A character beyond the BMP needs length 2
    // because it spans two UTF-16 positions.
    QTextCursor c(memo.document());
    c.setPosition(position);
    const QRect left = memo.cursorRect(c);
    c.setPosition(position + length);
    const QRect right = memo.cursorRect(c);
    return QPoint((left.left() + right.left()) / 2, left.center().y());
}

void sendMouse(QWidget *viewport, QEvent::Type type, const QPoint &at) {
    // Press and double-click report the left button as both cause and held. A release reports it
    // as cause with nothing held. A move has no causing button but keeps the left button held, as
    // during a drag.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

// Press, release, double-click and, unless the button stays down, release.
void doubleClick(QWidget *viewport, const QPoint &at, bool release = true) {
    // Qt sends a double-click event in place of the second press, so the sequence is press,
    // release, double-click.
    sendMouse(viewport, QEvent::MouseButtonPress, at);
    sendMouse(viewport, QEvent::MouseButtonRelease, at);
    sendMouse(viewport, QEvent::MouseButtonDblClick, at);
    if (release) sendMouse(viewport, QEvent::MouseButtonRelease, at);
}

TEST(TMemoTest, DoubleClickSelectsOneChineseCharacterAndWholeWordsOtherwise) {
    TMemo memo;
    // Read-only and shown at a fixed size so cursorRect gives real positions; processEvents lets
    // layout finish before any point is measured.
    memo.setReadOnly(true);
    memo.resize(400, 200);
    memo.show();
    memo.SetText(QString::fromUtf8("学而时习之，不亦说乎\nabc define 之\U00020000乎"));
    QApplication::processEvents();
    // Second-line offsets in "abc define 之𠀀乎": 5 falls inside define, 之 is at 11, 𠀀 takes 12 and
    // 13, and 乎 is at 14.
    const int second = memo.document()->findBlockByNumber(1).position();
    struct Case {
        const char *name;
        int position, length;
        const char *selected;
    } cases[] = {
        {"a character inside a run of Chinese", 2, 1, "时"},
        {"the first character of a run", 0, 1, "学"},
        {"the last character before punctuation", 4, 1, "之"},
        {"an English word", second + 5, 1, "define"},
        {"a character beyond the BMP", second + 12, 2, "\U00020000"},
        {"the character after it", second + 14, 1, "乎"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the selection first ensures SelText reflects only this double-click.
        memo.Select(0, 0);
        doubleClick(memo.viewport(), pointAt(memo, c.position, c.length));
        EXPECT_EQ(memo.SelText(), QString::fromUtf8(c.selected));
    }
    // Moving the pointer with the button still down keeps the one character.
    doubleClick(memo.viewport(), pointAt(memo, 2), false);
    // Position 3 is 习; dragging onto it does not widen the selection to a word or a second
    // character.
    sendMouse(memo.viewport(), QEvent::MouseMove, pointAt(memo, 3));
    EXPECT_EQ(memo.SelText(), QString::fromUtf8("时"));
    sendMouse(memo.viewport(), QEvent::MouseButtonRelease, pointAt(memo, 3));
    EXPECT_EQ(memo.SelText(), QString::fromUtf8("时"));
    // Past the end of a line nothing is taken for a character, and the selection stays.
    EXPECT_FALSE(memo.SelectHanCharacterAt(QPoint(390, pointAt(memo, 2).y())));
    EXPECT_EQ(memo.SelText(), QString::fromUtf8("时"));
}

TEST_F(CharLookupTest, DoubleClickOnACharacterOfThePaneShowsItsEntry) {
    TForm2 &f = form();
    f.show();
    QApplication::processEvents();
    f.jsedit->SetText(QString::fromUtf8("学而时习之，不亦说乎"));
    QApplication::processEvents();
    // Position 4 of the pane text is 之, so a real double-click gives the same modern entry as
    // chazi(之).
    doubleClick(f.jsedit->viewport(), pointAt(*f.jsedit, 4));
    QApplication::processEvents(); // the handler runs after Qt's own handling
    EXPECT_EQ(f.jsedit->Text(), zhiModern);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// ---- typed-character prompts ----

struct PromptCase {
    const char *handler; // menu item
    bool fromPane;       // the initial value comes from the pane's selection, not the reader's
    // Whether the handler moves keyboard focus to jsedit; the test gives rc the focus before each
    // trigger so the change can be seen.
    bool focusesPane;
};
// The entries map of the next test ties N7 to the modern entry, N11 to the short one, N12 to the
// Xinhua one and N80 to the Kangxi one.
const PromptCase kPrompts[] = {
    {"N7", true, false}, {"N11", false, true}, {"N12", false, true}, {"N80", false, true}};

TEST_F(CharLookupTest, TypedCharacterPromptsUseOnlyTheFirstCharacter) {
    TForm2 &f = form();
    f.show();
    f.activateWindow();
    QApplication::processEvents();
    const QHash<QString, QString> entries{
        {"N7", zhiModern}, {"N11", zhiShort}, {"N12", zhiXinhua}, {"N80", kxZhiEntry}};
    for (const PromptCase &c : kPrompts) {
        SCOPED_TRACE(c.handler);
        f.jsedit->SetText(kOld);
        dialogs.inputPrompts.clear();
        // The selection's first character is the initial value; beyond the BMP it stays whole.
        if (c.fromPane) {
            // Select(1, 3) covers 𠀀, two UTF-16 units, and 乙; the prompt's initial value is only
            // 𠀀.
            f.jsedit->SetText(QString::fromUtf8("甲\U00020000乙") + kOld);
            f.jsedit->Select(1, 3);
            f.rc->SetText("");
        } else {
            selectInReader(f, QString::fromUtf8("\U00020000乙"));
        }
        // Two characters are typed but only 之 is looked up, so every handler shows an entry of 之.
        dialogs.inputAnswers = {QStringLiteral("之乎")};
        f.rc->setFocus();
        f.action(c.handler)->trigger();
        // Each prompt is recorded as title, label and initial value joined by "|".
        EXPECT_EQ(dialogs.inputPrompts,
                  QStringList{QString::fromUtf8("输入要查询的汉字|汉字:|\U00020000")});
        EXPECT_EQ(f.jsedit->hasFocus(), c.focusesPane);
        EXPECT_EQ(f.jsedit->Text(), entries[c.handler]);
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
}

// Each handler gets a cancelled prompt (an empty optional) and an empty answer. With nothing
// selected in the reader the initial value is empty; the pane keeps kOld and even N80 never opens
// acc.
TEST_F(CharLookupTest, CancelledOrEmptyPromptsChangeNothing) {
    TForm2 &f = form();
    for (const PromptCase &c : kPrompts) {
        for (const std::optional<QString> &answer :
             {std::optional<QString>(), std::optional<QString>("")}) {
            SCOPED_TRACE(std::string(c.handler) + (answer ? " empty" : " cancelled"));
            f.rc->SetText("");
            dialogs.inputPrompts.clear();
            dialogs.inputAnswers = {answer};
            f.action(c.handler)->trigger();
            EXPECT_EQ(dialogs.inputPrompts,
                      QStringList{QString::fromUtf8("输入要查询的汉字|汉字:|")});
            EXPECT_EQ(f.jsedit->Text(), kOld);
            EXPECT_FALSE(f.acc.Connected());
        }
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// 无 is in neither table, so no handler changes the pane or reports anything.
TEST_F(CharLookupTest, TypedLookupsWithoutARowLeaveThePane) {
    TForm2 &f = form();
    for (const PromptCase &c : kPrompts) {
        SCOPED_TRACE(c.handler);
        dialogs.inputAnswers = {QStringLiteral("无")};
        f.action(c.handler)->trigger();
        EXPECT_EQ(f.jsedit->Text(), kOld);
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(CharLookupTest, AncientAndModernLookupsIgnoreTheKangxiSetting) {
    TForm2 &f = form();
    f.usekangxi = true;
    // Answers are consumed in order, one per prompt, by N11 and then N12.
    dialogs.inputAnswers = {QStringLiteral("之"), QStringLiteral("之")};
    f.N11Click();
    EXPECT_EQ(f.jsedit->Text(), zhiShort);
    f.N12Click();
    EXPECT_EQ(f.jsedit->Text(), zhiXinhua);
    // Both commands read only zizi even with usekangxi set, so acc stays closed.
    EXPECT_FALSE(f.acc.Connected());
}

// ---- the Kangxi dictionary and its setting ----

TEST_F(CharLookupTest, KangxiCommandsLeaveTheConnectionAsDocumented) {
    TForm2 &f = form();
    dialogs.inputAnswers = {QStringLiteral("之")};
    // The command's handler connects, looks up and disconnects again.
    f.N80Click();
    EXPECT_EQ(f.jsedit->Text(), kxZhiEntry);
    EXPECT_FALSE(f.acc.Connected()); // 查康熙字典 closes it after the lookup

    f.N84Click();
    // Turning the Kangxi setting on does not connect; the next chazi does.
    EXPECT_FALSE(f.acc.Connected()); // opened by the next lookup, not by the setting
    f.chazi("之");
    EXPECT_TRUE(f.acc.Connected());
    f.N84Click();
    EXPECT_TRUE(f.acc.Connected());

    // N83 disconnects acc.
    f.N83Click();
    EXPECT_FALSE(f.acc.Connected());

    // 查康熙字典 works whatever the setting, and the catalogue lookups still work after it.
    dialogs.inputAnswers = {QStringLiteral("乎"), QStringLiteral("之")};
    f.N80Click();
    EXPECT_EQ(f.jsedit->Text(), kxHuEntry);
    f.N11Click();
    EXPECT_EQ(f.jsedit->Text(), zhiShort);
}

TEST_F(CharLookupTest, SettingCommandsTickTheirItemAndStoreTheSetting) {
    TForm2 &f = form();
    // N84 and N83 act as an exclusive pair. Choosing one checks it and unchecks the other, and the
    // choice is stored as "1" or "0" under the setting key.
    f.action("N84")->trigger();
    EXPECT_TRUE(f.usekangxi);
    EXPECT_TRUE(f.action("N84")->isChecked());
    EXPECT_FALSE(f.action("N83")->isChecked());
    EXPECT_EQ(f.ini().ReadString("Kelvaro", "康熙字典", ""), "1");
    f.chazi("之");
    // The Kangxi form carries no Xinhua section.
    EXPECT_FALSE(f.jsedit->Text().contains("==新华字典解释=="));

    // The next start reads it back.
    windows = {};
    // windows was emptied, so form() builds a new window that reads the stored setting.
    TForm2 &again = form();
    EXPECT_TRUE(again.usekangxi);
    EXPECT_TRUE(again.action("N84")->isChecked());
    EXPECT_FALSE(again.action("N83")->isChecked());

    again.action("N83")->trigger();
    EXPECT_FALSE(again.usekangxi);
    EXPECT_TRUE(again.action("N83")->isChecked());
    EXPECT_FALSE(again.action("N84")->isChecked());
    EXPECT_EQ(again.ini().ReadString("Kelvaro", "康熙字典", ""), "0");
    again.chazi("之");
    EXPECT_EQ(again.jsedit->Text(), zhiModern);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(CharLookupTest, TheOnlineEditionRefusesTheKangxiDictionary) {
    const QString refusal = QString::fromUtf8("联网版本地没有数据库，《康熙字典》不可用！\r\n\r\n"
                                              "《Kelvaro》离线版，可从官网下载离线版。");
    for (const char *handler : {"N80", "N84"}) {
        SCOPED_TRACE(handler);
        dialogs.messages.clear();
        // The recorders outlive each form, so they are cleared before each handler.
        shell.opened.clear();
        TForm2 &f = form(true);
        selectInReader(f, "之");
        dialogs.inputAnswers = {QStringLiteral("之")};
        f.action(handler)->trigger();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Warning);
        // A single Warning with this text is shown, the product site root is opened, and no
        // prompt, lookup, setting change or connection follows. The setting key stays unwritten,
        // so ReadString returns its default.
        EXPECT_EQ(dialogs.messages[0].text, refusal);
        ASSERT_EQ(shell.opened.size(), 1);
        EXPECT_EQ(shell.opened[0].verb, "Open");
        EXPECT_EQ(shell.opened[0].target, config.productSite + "/");
        EXPECT_TRUE(dialogs.inputPrompts.isEmpty());
        EXPECT_EQ(f.jsedit->Text(), kOld);
        EXPECT_FALSE(f.usekangxi);
        EXPECT_TRUE(f.action("N83")->isChecked());
        EXPECT_FALSE(f.action("N84")->isChecked());
        EXPECT_EQ(f.ini().ReadString("Kelvaro", "康熙字典", "unset"), "unset");
        EXPECT_FALSE(f.acc.Connected());
    }
    // Going back to the modern dictionary works in the online edition too.
    TForm2 &f = form(true);
    // Choosing the modern dictionary is still allowed online and stores "0".
    f.usekangxi = true;
    f.N83Click();
    EXPECT_FALSE(f.usekangxi);
    EXPECT_EQ(f.ini().ReadString("Kelvaro", "康熙字典", ""), "0");
}

// ---- user text and the Jet engine ----

// Every statement kangxiSql writes is read by the Jet engine with the literal it was given;
// a text the engine cannot quote gets no statement at all. Run on a real Jet file, whose
// table and column take the places of kxzd and a.
TEST(KangxiJetTest, EveryStatementKangxiSqlWritesIsReadByJetAsWritten) {
    const JetSample sample = jet3Sample();
    if (sample.path.isEmpty())
        GTEST_SKIP() << "Jet sample not available: " << sample.error.toStdString();
    TUniConnection jet;
    jet.ProviderName = QStringLiteral("Access");
    jet.Database = sample.path;
    // Every statement must begin with this prefix. The quoted literal after it is spliced onto a
    // query of FPdev.UserName, so Jet parses the same literal against a real table.
    const QString kxzd = QStringLiteral("select * from kxzd where a=");
    struct Case {
        QString typed;
        bool statement;
        QStringList ids; // rows of FPdev whose UserName is the typed text
    } cases[] = {
        {"之", true, {}},
        {"Carl-Eric Codere", true, {"3"}},
        {"\\", true, {}},
        {"\"", true, {}},
        {"a\"b\"", true, {}},
        {"%", true, {}},
        {"_", true, {}},
        {"x;--", true, {}},
        {"( ) = < >", true, {}},
        {"甲\r\n乙", true, {}},
        {"", true, {}},
        {"'", false, {}},
        {"O'Neil", false, {}},
        {"a' or 'x'='x", false, {}},
        {QString(QChar(u'\0')) + "x", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const std::optional<QString> sql = dictionary::kangxiSql(c.typed);
        ASSERT_EQ(sql.has_value(), c.statement);
        if (!sql) continue;
        ASSERT_TRUE(sql->startsWith(kxzd));
        TUniQuery q(&jet);
        q.SQL.Add(QStringLiteral("select * from FPdev where UserName=") + sql->mid(kxzd.size()));
        QStringList ids;
        // A statement Jet rejects becomes a test failure for that case, and the loop moves on to
        // the next one.
        try {
            for (q.Open(); !q.Eof(); q.Next())
                ids << q.FieldByName(QStringLiteral("ID")).AsString();
        } catch (const DbError &e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(CharLookupTest, AQuoteTypedForTheKangxiDictionaryOfAJetFileIsNoError) {
    const JetSample sample = jet3Sample();
    if (sample.path.isEmpty())
        GTEST_SKIP() << "Jet sample not available: " << sample.error.toStdString();
    // A real Jet file as kxzd.dbx. It has no table kxzd: a statement that reaches its engine
    // fails visibly.
    ASSERT_TRUE(QFile::remove("kxzd.dbx"));
    ASSERT_TRUE(QFile::copy(sample.path, "kxzd.dbx"));
    TForm2 &f = form();
    dialogs.inputAnswers = {QStringLiteral("之")};
    f.action("N80")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1);
    // 之 produces a statement that reaches the Jet engine, so the missing table surfaces as one
    // message.
    EXPECT_TRUE(dialogs.messages[0].text.contains("kxzd is not a table"));

    dialogs.messages.clear();
    // A quote produces no statement: nothing reaches the engine, no message appears, the pane
    // keeps kOld and acc stays closed.
    dialogs.inputAnswers = {QStringLiteral("'")};
    f.action("N80")->trigger();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(f.jsedit->Text(), kOld);
    EXPECT_FALSE(f.acc.Connected());

    // A double-click passes the whole run, quote and all, to the Kangxi form of chazi.
    f.usekangxi = true;
    f.jsedit->SetText(QStringLiteral("甲'乙"));
    // The whole run 甲'乙 is selected. Neither the character table nor the Kangxi form yields
    // anything, and no exception leaves the handler.
    f.jsedit->Select(0, 3);
    EXPECT_NO_THROW(f.jseditDblClick());
    EXPECT_EQ(f.jsedit->Text(), QStringLiteral("甲'乙"));
}

} // namespace
