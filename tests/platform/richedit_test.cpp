/*
 * Checks TRichEdit, a rich-text pane built on a text edit. It covers how line breaks are counted
 * in positions, how find and selection work, and how formats are applied to ranges and
 * replacements. It also covers which calls raise Change, and that relayout, font and colours
 * survive new text and a style-sheet switch. Further tests cover links and their clicks with any
 * mouse button, double-click selection of single Chinese characters, RTF round trips and their
 * errors, and HourglassCursor. colorAt, sizeAt and formatAt read the character format at one
 * position, and textEdit exposes the inner editor.
 */
#include "platform/richedit.h"
#include "platform/rtf.h"
#include "support/richtext.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 160);

TEST(RichEditTest, PositionsCountEachLineBreakAsOne) {
    TRichEdit rc;
    // CRLF, LF and CR each become one '\n', so 甲0 \n1 乙2 \n3 丙4 \n5 丁6 makes a length of 7.
    rc.SetText("甲\r\n乙\n丙\r丁");
    EXPECT_EQ(rc.Text(), "甲\n乙\n丙\n丁");
    EXPECT_EQ(rc.TextLength(), 7);
    // Positions 2 to 4 hold 乙, the break and 丙.
    rc.Select(2, 3);
    EXPECT_EQ(rc.SelStart(), 2);
    EXPECT_EQ(rc.SelLength(), 3);
    EXPECT_EQ(rc.SelText(), "乙\n丙");
    // The search runs forward from the start, and a match counts only if it ends within the bound
    // given as the third argument.
    EXPECT_EQ(rc.FindText("丁", 0, 7, true), 6);
    EXPECT_EQ(rc.FindText("丁", 0, 6, true), -1); // the match must end inside the range
    EXPECT_EQ(rc.FindText("乙", 3, 4, true), -1); // only forward from the start
    // From 5 the text has only 2 characters left, so the length of 100 is cut to 2.
    rc.Select(5, 100);
    EXPECT_EQ(rc.SelLength(), 2); // clamped to the text
}

TEST(RichEditTest, FindsWithOrWithoutCase) {
    TRichEdit rc;
    rc.SetText("Kelvaro kelvaro");
    // With case matching on, the capitalised word at 0 is skipped and the match is at 8. Without
    // it, the match is at 0. An empty pattern finds nothing.
    EXPECT_EQ(rc.FindText("kelvaro", 0, rc.TextLength(), true), 8);
    EXPECT_EQ(rc.FindText("kelvaro", 0, rc.TextLength(), false), 0);
    EXPECT_EQ(rc.FindText("", 0, rc.TextLength(), false), -1);
}

TEST(RichEditTest, NewTextDoesNotTakeTheFormatOfTheOldSelection) {
    TRichEdit rc;
    rc.SetText("红字在此");
    rc.Select(0, 2);
    rc.SetSelColor(kRed);
    rc.SetSelSize(16);
    EXPECT_EQ(colorAt(rc, 1), kRed);
    EXPECT_EQ(sizeAt(rc, 1), 16);
    // SetText clears every explicit colour and size and resets the selection to 0,0.
    rc.SetText("下一章的正文");
    for (int i = 0; i < rc.TextLength(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(formatAt(rc, i).hasProperty(QTextFormat::ForegroundBrush));
        EXPECT_FALSE(formatAt(rc, i).hasProperty(QTextFormat::FontPointSize));
    }
    EXPECT_EQ(rc.SelStart(), 0);
    EXPECT_EQ(rc.SelLength(), 0);
}

TEST(RichEditTest, ChangeIsRaisedForNewTextButNotForFormatting) {
    TRichEdit rc;
    int changes = 0;
    // Counts every Change emission so the steps below can show which calls count as new text.
    QObject::connect(&rc, &TRichEdit::Change, [&] { ++changes; });
    rc.SetText("之乎者也之");
    EXPECT_EQ(changes, 1);
    rc.ColorRanges({{0, 1}}, kRed);
    rc.Select(1, 1);
    rc.SetSelColor(kBlue);
    // Replacing a character with the same character only alters format, so Change stays at 1, as
    // it did for the colouring calls.
    rc.ReplaceRanges({{0, 1}, {4, 1}}, "之", QTextCharFormat()); // same text: format only
    EXPECT_EQ(changes, 1);
    rc.ReplaceRanges({{0, 1}}, "矣", QTextCharFormat());
    EXPECT_EQ(changes, 2);
    // Clear and LoadRtf each count as new text.
    rc.Clear();
    EXPECT_EQ(changes, 3);
    rc.LoadRtf("{\\rtf1 abc}");
    EXPECT_EQ(changes, 4);
}

TEST(RichEditTest, ReplacedRangesTakeTheFirstCharactersFormatWithTheMarkMerged) {
    TRichEdit rc;
    rc.SetText("之乎者也之乎");
    // Colours positions 4 and 5, the second 之乎.
    rc.ColorRanges({{4, 2}}, kBlue);
    QFont bold = rc.DefaultFont();
    QTextCharFormat boldFormat;
    boldFormat.setFontWeight(QFont::Bold);
    rc.FormatRanges({{0, 1}}, boldFormat);
    QTextCharFormat mark;
    mark.setForeground(kRed);
    mark.setFontPointSize(16);
    // Each one-character range grows to two. The second range starts at 5 after the first shift,
    // so the mark lands on 0, 1, 5 and 6, and the final 乎 moves to 7.
    rc.ReplaceRanges({{0, 1}, {4, 1}}, "矣哉", mark);
    EXPECT_EQ(rc.Text(), "矣哉乎者也矣哉乎");
    for (int pos : {0, 1, 5, 6}) {
        SCOPED_TRACE(pos);
        EXPECT_EQ(colorAt(rc, pos), kRed);
        EXPECT_EQ(sizeAt(rc, pos), 16);
    }
    // The bold came from the replaced 之 and was merged with the mark's colour and size.
    EXPECT_EQ(formatAt(rc, 0).fontWeight(), QFont::Bold); // taken from the replaced character
    EXPECT_EQ(colorAt(rc, 2), rc.TextColor());
    EXPECT_EQ(colorAt(rc, 7), kBlue); // the text after a range keeps its own format
}

TEST(RichEditTest, ManyRangesInATextLaidOutToItsEndAreFormattedAndLaidOutAgain) {
    TRichEdit rc;
    rc.resize(400, 300);
    rc.show();
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("第%1行之文字\n").arg(i, 3, 10, QChar('0'));
    rc.SetText(text);
    // Putting the caret at the end forces layout of the whole text, so the height below is the
    // full document height.
    rc.Select(rc.TextLength(), 0); // lays the whole text out
    rc.Select(0, 0);
    const QSizeF page = textEdit(rc).document()->pageSize();
    const qreal height = textEdit(rc).document()->documentLayout()->documentSize().height();
    std::vector<std::pair<int, int>> ranges;
    for (int i = 0; i < 400; ++i)
        ranges.emplace_back(i * 9 + 5, 1); // every 之
    QTextCharFormat mark;
    mark.setForeground(kRed);
    mark.setFontPointSize(16);
    rc.ReplaceRanges(ranges, "之", mark);
    // The text stays identical after 400 same-text replacements, and the page size is unchanged.
    EXPECT_EQ(rc.Text().toStdString(), text.toStdString());
    EXPECT_EQ(textEdit(rc).document()->pageSize(), page);
    for (int pos : {5, 14, 399 * 9 + 5}) {
        EXPECT_EQ(colorAt(rc, pos), kRed) << pos;
        EXPECT_EQ(sizeAt(rc, pos), 16) << pos;
    }
    EXPECT_EQ(colorAt(rc, 4), rc.TextColor());
    rc.Select(rc.TextLength(), 0);
    // The 16-point marks make the laid-out document taller, which shows it was laid out again, and
    // the caret at the end still has a visible rectangle.
    EXPECT_GT(textEdit(rc).document()->documentLayout()->documentSize().height(),
              height); // larger marks
    EXPECT_GT(textEdit(rc).cursorRect().bottom(), 0);
}

TEST(RichEditTest, FontAndColoursSurviveNewTextAndTheApplicationSkin) {
    const QString family = QStringLiteral("Noto Serif CJK SC");
    // The test needs this font family installed and stops here without it.
    ASSERT_TRUE(QFontDatabase::hasFamily(family));
    TRichEdit rc;
    EXPECT_EQ(paintedBackground(rc), QColor(Qt::white)); // the design background, under the skin
    QFont font(family);
    font.setPointSize(20);
    font.setBold(true);
    rc.SetDefaultFont(font);
    rc.SetTextColor(QColor(0, 128, 0));
    rc.SetBackgroundColor(kRed);
    rc.SetText("新的一章");
    // A skin switch re-polishes every widget; a skin may even style text panes.
    const QString skin = qApp->styleSheet();
    // Appends a rule to the current style sheet to mimic a skin switch; the old sheet is put back
    // at the end so later tests are unaffected.
    qApp->setStyleSheet(
        skin + "\nQTextEdit { background-color: #101010; color: #eeeeee; font-size: 9pt; }");
    // New text after the switch still shows the font, text colour and background set through
    // TRichEdit, not the skin's.
    rc.SetText("又一章");
    EXPECT_EQ(rc.DefaultFont().family(), family);
    EXPECT_EQ(rc.DefaultFont().pointSize(), 20);
    EXPECT_TRUE(rc.DefaultFont().bold());
    EXPECT_EQ(rc.palette().color(QPalette::Text), QColor(0, 128, 0));
    EXPECT_EQ(paintedBackground(rc), kRed);
    qApp->setStyleSheet(skin);
}

// Centre of the caret rectangle at pos, moved 3 pixels right so the point falls inside the
// character that starts there rather than on its edge.
QPoint pointOf(TRichEdit &rc, int pos) {
    QTextCursor c(textEdit(rc).document());
    c.setPosition(pos);
    return textEdit(rc).cursorRect(c).center() + QPoint(3, 0);
}

TEST(RichEditTest, AddressesBecomeLinksThatAnyMouseButtonClicks) {
    TRichEdit rc;
    rc.resize(500, 300);
    rc.show();
    rc.SetText(
        "官方网站： https://www.kelvaro.example\n联系 www.abc.example。见http://a.example/x.");
    const QString text = rc.Text();
    const int first = int(text.indexOf("https://"));
    const int second = int(text.indexOf("www.abc"));
    const int third = int(text.indexOf("http://a"));
    EXPECT_EQ(formatAt(rc, first).anchorHref(), "https://www.kelvaro.example");
    EXPECT_TRUE(formatAt(rc, first).fontUnderline());
    // A bare www name keeps its text as written, with no scheme added.
    EXPECT_EQ(formatAt(rc, second).anchorHref(), "www.abc.example");
    EXPECT_EQ(formatAt(rc, third + 17).anchorHref(), "http://a.example/x");
    EXPECT_FALSE(formatAt(rc, third + 18).isAnchor()); // the closing full stop is no part
    EXPECT_FALSE(formatAt(rc, 0).isAnchor());

    QList<std::pair<QString, Qt::MouseButton>> clicks;
    QObject::connect(&rc, &TRichEdit::URLClick, [&](const QString &url, Qt::MouseButton button) {
        clicks.append({url, button});
    });
    // A press and release at the same spot on the link gives one URLClick with its address and
    // button, whatever the button.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        const QPoint at = pointOf(rc, second + 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, textEdit(rc).viewport()->mapToGlobal(at),
                          button, button, Qt::NoModifier);
        QApplication::sendEvent(textEdit(rc).viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at,
                            textEdit(rc).viewport()->mapToGlobal(at), button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(textEdit(rc).viewport(), &release);
    }
    ASSERT_EQ(clicks.size(), 3);
    EXPECT_EQ(clicks[0].first, "www.abc.example");
    EXPECT_EQ(clicks[1].second, Qt::RightButton);
    EXPECT_EQ(clicks[2].second, Qt::MiddleButton);

    // Position 1 lies in the plain heading before the first link, so a press there raises no
    // URLClick.
    const QPoint plain = pointOf(rc, 1);
    QMouseEvent press(QEvent::MouseButtonPress, plain, textEdit(rc).viewport()->mapToGlobal(plain),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(textEdit(rc).viewport(), &press);
    EXPECT_EQ(clicks.size(), 3); // plain text is no link
}

// A double-click as the window system delivers it: press, release, double-click, release.
void doubleClick(TRichEdit &rc, QPoint at) {
    // Events go to the viewport, where the editor receives mouse input.
    QWidget *viewport = textEdit(rc).viewport();
    const QPoint global = viewport->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // Buttons held during the event: none on a release, the left button otherwise.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
}

// selected is the UTF-8 text expected both after the double-click and at its second release.
struct DoubleClickCase {
    const char *name;
    const char *text;
    int at;        // the character double-clicked (UTF-16 position)
    double across; // where across its width: 0.25 its left part, 0.75 its right part
    const char *selected;
};

// Lets gtest print the case name instead of the struct's bytes.
void PrintTo(const DoubleClickCase &c, std::ostream *os) {
    *os << c.name;
}

class RichEditDoubleClick : public ::testing::TestWithParam<DoubleClickCase> {};

// A Chinese character is selected alone, whichever half is clicked, so the lookup on the
// release explains the character clicked and not the first of its sentence; other text keeps
// the word selection.
TEST_P(RichEditDoubleClick, SelectsTheCharacterOrWordPointedAt) {
    const DoubleClickCase &c = GetParam();
    TRichEdit rc;
    rc.resize(500, 300);
    rc.show();
    rc.SetText(QString::fromUtf8(c.text));
    QStringList seenAtRelease;
    // MouseUp fires on each release, twice in a double-click; the last one must already see the
    // final selection.
    QObject::connect(&rc, &TRichEdit::MouseUp, [&] { seenAtRelease.append(rc.SelText()); });
    QTextCursor from(textEdit(rc).document());
    from.setPosition(c.at);
    QTextCursor to(textEdit(rc).document());
    // The end cursor steps over two UTF-16 units when the character is a surrogate pair.
    to.setPosition(c.at +
                   (QChar(textEdit(rc).document()->characterAt(c.at)).isHighSurrogate() ? 2 : 1));
    const QRect left = textEdit(rc).cursorRect(from);
    const QRect right = textEdit(rc).cursorRect(to);
    ASSERT_EQ(left.top(), right.top()); // one line
    // across places the click between the character's left and right edges, for example 0.25 is a
    // quarter of the way in.
    const QPoint at(left.left() + int((right.left() - left.left()) * c.across), left.center().y());
    doubleClick(rc, at);
    EXPECT_EQ(rc.SelText(), QString::fromUtf8(c.selected));
    ASSERT_EQ(seenAtRelease.size(), 2);
    EXPECT_EQ(seenAtRelease.last(), QString::fromUtf8(c.selected));
}

// Each case is named after its name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichEditDoubleClick,
    ::testing::Values(
        DoubleClickCase{"MiddleOfASentenceLeftPart", "读经宜冬，其神专也", 3, 0.25, "冬"},
        DoubleClickCase{"MiddleOfASentenceRightPart", "读经宜冬，其神专也", 3, 0.75, "冬"},
        DoubleClickCase{"FirstCharacter", "读经宜冬，其神专也", 0, 0.5, "读"},
        DoubleClickCase{"LastBeforePunctuation", "读经宜冬，其神专也", 2, 0.75, "宜"},
        DoubleClickCase{"OutsideTheBasicPlane", "甲\xf0\xa0\x80\x80乙", 1, 0.5, "\xf0\xa0\x80\x80"},
        DoubleClickCase{"LatinWordKeepsWordSelection", "Kelvaro reader 读书", 10, 0.5, "reader"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RichEditTest, RtfFileKeepsTextColoursAndSizes) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("810005.dbx");
    TRichEdit source;
    source.SetText("黄帝者\r\n少典之子");
    // After line-break normalisation 帝 and 者 sit at 1 and 2 and get the colour, while 典 at 5 gets
    // the mark.
    source.ColorRanges({{1, 2}}, kBlue);
    QTextCharFormat mark;
    mark.setForeground(kRed);
    mark.setFontPointSize(16);
    source.FormatRanges({{5, 1}}, mark);
    source.SaveToFile(path);

    TRichEdit loaded;
    // The loaded pane starts with the source's default font, so both panes are compared from the
    // same base.
    loaded.SetDefaultFont(source.DefaultFont());
    loaded.LoadFromFile(path);
    ASSERT_EQ(loaded.Text(), source.Text());
    for (int i = 0; i < source.TextLength(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(colorAt(loaded, i), colorAt(source, i));
        EXPECT_EQ(sizeAt(loaded, i), sizeAt(source, i));
    }
}

TEST(RichEditTest, UnwritableAndUnreadableFilesRaiseErrorsAndKeepTheText) {
    QTemporaryDir dir;
    TRichEdit rc;
    rc.SetText("原有的文字");
    const QString missingFolder = QDir(dir.path()).filePath("no/such/folder/1.dbx");
    // Saving into a missing folder throws and leaves no file behind.
    EXPECT_THROW(rc.SaveToFile(missingFolder), std::runtime_error);
    EXPECT_FALSE(QFile::exists(missingFolder));
    EXPECT_THROW(rc.LoadFromFile(QDir(dir.path()).filePath("absent.dbx")), std::runtime_error);

    const QString garbage = QDir(dir.path()).filePath("garbage.dbx");
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x01\x02 not rtf at all {\\");
    file.close();
    // Input that is not RTF raises RtfError, and the text and selection already in the pane stay
    // usable.
    EXPECT_THROW(rc.LoadFromFile(garbage), RtfError);
    EXPECT_EQ(rc.Text(), "原有的文字");
    rc.Select(1, 2);
    EXPECT_EQ(rc.SelText(), "有的"); // the caret still works
}

// HourglassCursor sets the wait cursor as the override cursor for its lifetime and leaves none
// once its scope ends.
TEST(RichEditTest, HourglassLastsAsLongAsItsScope) {
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        const HourglassCursor hourglass;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
