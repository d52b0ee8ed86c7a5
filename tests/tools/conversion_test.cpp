/*
 * Tests zhuanfan and zhuanjian first as plain functions: fixed input pairs, length kept around
 * surrogate pairs, and a text holding every UTF-16 code unit. ConversionCommandsTest then drives
 * them through the reader's N26 and N27 actions. It also drives the Tffjzh window opened by N70,
 * checking its fixed layout, its buttons, and that closing it keeps its text.
 */
#include "platform/richedit.h"
#include "platform/widgets.h"
#include "support/fixture.h"
#include "support/richtext.h"
#include "tools/chineseconversion.h"
#include "tools/fanjian.h"

#include <QApplication>
#include <QPushButton>

namespace {

// Each input goes through both functions. The table pins down that a character gets the same
// counterpart whatever its neighbours: "后" becomes "後" even in "皇后", and "干" becomes "幹" even in
// "若干".
TEST(ChineseConversion, KnownPairsInBothDirections) {
    struct Case {
        const char *in;
        const char *traditional;
        const char *simplified;
    } cases[] = {
        // Context free: the first counterpart, whatever the neighbours say.
        {"皇后", "皇後", "皇后"},
        {"后来", "後來", "后来"},
        {"干净", "幹淨", "干净"},
        {"若干", "若幹", "若干"},
        {"乾坤", "乾坤", "干坤"},
        {"頭髮", "頭髮", "头发"},
        {"发展", "發展", "发展"},
        {"國家", "國家", "国家"},
        {"学而时习之", "學而時習之", "学而时习之"},
        {"學而時習之", "學而時習之", "学而时习之"},
        // Nothing to convert: Latin letters, digits, punctuation, shared characters.
        {"abc 123, XYZ!", "abc 123, XYZ!", "abc 123, XYZ!"},
        {"之乎者也。「」", "之乎者也。「」", "之乎者也。「」"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        // Labels a failure with its input, since every case fails on the same source lines.
        SCOPED_TRACE(c.in);
        EXPECT_EQ(zhuanfan(QString::fromUtf8(c.in)), QString::fromUtf8(c.traditional));
        EXPECT_EQ(zhuanjian(QString::fromUtf8(c.in)), QString::fromUtf8(c.simplified));
    }
}

TEST(ChineseConversion, LengthAndSurrogatePairsAreKept) {
    struct Case {
        const char *name;
        QString in;
        QString traditional;
        QString simplified;
    } cases[] = {
        {"an Extension B character between converted ones", QStringLiteral("后\U00020000发"),
         QStringLiteral("後\U00020000發"), QStringLiteral("后\U00020000发")},
        {"line breaks stay in place", QStringLiteral("国\r\n后\n"), QStringLiteral("國\r\n後\n"),
         QStringLiteral("国\r\n后\n")},
        // OpenCC's first counterparts of these lie outside the plane: converting them would
        // change the length, so they stay.
        {"a counterpart outside the plane", QStringLiteral("䑽䂎"), QStringLiteral("䑽䂎"),
         QStringLiteral("䑽䂎")},
        // Characters outside the plane with counterparts of their own stay as well.
        {"a pair that OpenCC maps", QStringLiteral("\U000312DC"), QStringLiteral("\U000312DC"),
         QStringLiteral("\U000312DC")},
        {"lone surrogates", QString(QChar(0xD840)) + QStringLiteral("后") + QChar(0xDC00),
         QString(QChar(0xD840)) + QStringLiteral("後") + QChar(0xDC00),
         QString(QChar(0xD840)) + QStringLiteral("后") + QChar(0xDC00)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString t = zhuanfan(c.in), s = zhuanjian(c.in);
        EXPECT_EQ(t, c.traditional);
        EXPECT_EQ(s, c.simplified);
        // QString::size counts UTF-16 code units. A character replaced by one outside the plane
        // would add a unit and fail here, even if the text looked right.
        EXPECT_EQ(t.size(), c.in.size());
        EXPECT_EQ(s.size(), c.in.size());
    }
}

TEST(ChineseConversion, EveryCodeUnitMapsToOneAndTheArgumentStays) {
    // All 65,536 code units in one text: one out for each one in, surrogates untouched.
    QString all(0x10000, Qt::Uninitialized);
    // Index i holds code unit i, so each output unit can be compared with its own index. The
    // checks below cover the 2,048 surrogates from 0xD800 to 0xDFFF and ASCII from 0 to 0x7F.
    for (int i = 0; i < 0x10000; ++i)
        all[i] = QChar(char16_t(i));
    // Compared with all at the end, so any change the functions made to their argument would show.
    const QString copy = all;
    for (const QString &out : {zhuanfan(all), zhuanjian(all)}) {
        // ASSERT stops at the first wrong unit instead of reporting up to 65,536 failures.
        ASSERT_EQ(out.size(), all.size());
        for (int i = 0xD800; i <= 0xDFFF; ++i)
            ASSERT_EQ(out[i].unicode(), i);
        for (int i = 0; i < 0x80; ++i)
            ASSERT_EQ(out[i].unicode(), i);
    }
    EXPECT_EQ(all, copy);
    // Not one to one: converting there and back need not give the text again.
    EXPECT_EQ(zhuanfan(zhuanjian(QStringLiteral("乾"))), QStringLiteral("幹"));
}

class ConversionCommandsTest : public KelvaroTest {
  protected:
    void SetUp() override {
        KelvaroTest::SetUp();
        library = std::make_unique<TestLibrary>();
    }
    std::unique_ptr<TestLibrary> library;
};

TEST_F(ConversionCommandsTest, ReaderTextIsConvertedAsPlainText) {
    TForm2 &f = makeForm();
    f.rc->SetText(QStringLiteral("皇后[[[国家]]]若干"));
    f.jialanse(); // colours the passage and removes its marks
    // Asserted because the later checks assume the marks are gone and that position 2, the "国",
    // carries the highlight colour.
    ASSERT_EQ(f.rc->Text(), QStringLiteral("皇后国家若干"));
    ASSERT_EQ(colorAt(*f.rc, 2), TRichEdit::HighlightColor());
    // Arbitrary values that the round trip must leave as they are; they are checked after N27.
    f.siteurl = QStringLiteral("https://example/x");
    f.curchapterid = 42;
    int changes = 0;
    QObject::connect(f.rc, &TRichEdit::Change, [&] { ++changes; });

    f.action("N26")->trigger();
    EXPECT_EQ(f.rc->Text(), QStringLiteral("皇後國家若幹"));
    // The converted text comes back without the highlight colour.
    EXPECT_NE(colorAt(*f.rc, 2), TRichEdit::HighlightColor());
    EXPECT_GE(changes, 1);
    // N27 gives back the exact starting text here, though not for every text, as the "乾" case
    // above shows.
    f.action("N27")->trigger();
    EXPECT_EQ(f.rc->Text(), QStringLiteral("皇后国家若干"));
    EXPECT_EQ(f.siteurl, QStringLiteral("https://example/x"));
    EXPECT_EQ(f.curchapterid, 42);

    // An empty pane stays empty, without a message.
    f.rc->SetText(QString());
    f.action("N26")->trigger();
    EXPECT_EQ(f.rc->Text(), QString());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ConversionCommandsTest, ToolWindowLayoutAndButtons) {
    TForm2 &f = makeForm();
    f.show();
    Tffjzh &tool = *f.ffjzh;
    EXPECT_TRUE(tool.isHidden());
    f.action("N70")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(tool.isVisible());
    EXPECT_FALSE(tool.isModal());
    EXPECT_TRUE(f.isEnabled());
    EXPECT_EQ(tool.windowTitle(), QStringLiteral("繁简转换工具"));
    EXPECT_EQ(tool.size(), QSize(598, 253));
    // Equal minimum and maximum sizes keep the window at 598 by 253.
    EXPECT_EQ(tool.minimumSize(), tool.maximumSize()); // fixed border
    EXPECT_FALSE(tool.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(tool.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(tool.Memo1->geometry(), QRect(8, 16, 233, 217));
    EXPECT_EQ(tool.Memo2->geometry(), QRect(348, 16, 233, 217));
    EXPECT_EQ(tool.Button1->geometry(), QRect(256, 56, 80, 33));
    EXPECT_EQ(tool.Button2->geometry(), QRect(256, 136, 80, 33));
    EXPECT_EQ(tool.Button1->text(), QStringLiteral("转成繁体>>"));
    EXPECT_EQ(tool.Button2->text(), QStringLiteral("转成简体>>"));
    EXPECT_EQ(tool.Memo1->Text(), QStringLiteral("转换前"));
    EXPECT_EQ(tool.Memo2->Text(), QStringLiteral("转换后"));
    // Centred over the main window.
    EXPECT_LE((tool.frameGeometry().center() - f.frameGeometry().center()).manhattanLength(), 4);

    tool.Memo1->SetText(QStringLiteral("皇后\n发展 abc"));
    // A second click gives the same Memo2 text, so a click replaces Memo2's content rather than
    // adding to it.
    for (int i = 0; i < 2; ++i) {
        tool.Button1->click();
        EXPECT_EQ(tool.Memo2->Text(), QStringLiteral("皇後\n發展 abc"));
    }
    tool.Button2->click();
    EXPECT_EQ(tool.Memo2->Text(), QStringLiteral("皇后\n发展 abc"));
    // Converting leaves the source box unchanged.
    EXPECT_EQ(tool.Memo1->Text(), QStringLiteral("皇后\n发展 abc"));
    tool.Memo1->SetText(QString());
    // An empty source clears the previous result in Memo2.
    tool.Button1->click();
    EXPECT_EQ(tool.Memo2->Text(), QString());

    // Closing only hides it; both boxes keep their text for the next showing.
    tool.Memo1->SetText(QStringLiteral("国"));
    tool.Button1->click();
    // close() only hides the tool; triggering N70 again shows the same instance.
    tool.close();
    EXPECT_TRUE(tool.isHidden());
    f.action("N70")->trigger();
    EXPECT_TRUE(tool.isVisible());
    EXPECT_EQ(tool.Memo1->Text(), QStringLiteral("国"));
    EXPECT_EQ(tool.Memo2->Text(), QStringLiteral("國"));
}

} // namespace
