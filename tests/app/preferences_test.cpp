/*
 * Checks how reader preferences pass between the settings file, the form and the font and colour
 * dialogs. Tests write keys under the "Kelvaro" section with IniFile before the form is made. The
 * form applies them to rc once, when the first real text replaces the welcome text, which
 * applystyle tracks. Later file changes are not read during the run. The font (N33) and background
 * (N37) commands take their answers from the scripted dialogs' queues, where a missing or empty
 * answer means cancel. One test instead drives the real Qt dialogs through AcceptEveryDialog.
 */
#include "app/colors.h"
#include "platform/contrast.h"
#include "platform/fonts.h"
#include "support/fixture.h"
#include "support/richtext.h"
#include "support/trees.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QSplitter>
#include <QTimer>

namespace {

// Stored colours keep red in the low byte, so the stored value 255 (0x0000FF) must paint as this
// pure red.
const QColor kRed(255, 0, 0);

class PreferencesTest : public KelvaroTest {
  protected:
    void SetUp() override {
        KelvaroTest::SetUp();
        library = std::make_unique<TestLibrary>();
        // Each test gets one book, 11, under 集部/别集, holding chapter 1001 with the short poem that
        // reload checks expect back.
        library->addBook({11, "诗集甲", "", "", "集部", "别集", 1, 1001, ""});
        library->addChapter(1001, 11, "全卷", 1, "集部", "别集", "床前明月光，疑是地上霜。");
    }
    void writeSetting(const QString &key, const QString &value) {
        // Each call opens the file anew, so successive calls build it key by key. Tests call it
        // before makeForm, so the form reads the values when it starts.
        IniFile(settingsPath()).WriteString("Kelvaro", key, value);
    }
    QString setting(const QString &key) const {
        return IniFile(settingsPath()).ReadString("Kelvaro", key, "<none>");
    }
    // The form shown with its welcome text, then the first real chapter opened.
    TForm2 &formWithChapter() {
        TForm2 &f = makeForm();
        f.show();
        // Expanding the subcategory and clicking its first child shows real text, which ends the
        // welcome state and applies the stored look.
        TTreeNode *sub = subcategoryNode(f, "集部", "别集");
        sub->Expand();
        clickNode(f.TreeViewa, sub->Item(0));
        return f;
    }
    std::unique_ptr<TestLibrary> library;
};

TEST_F(PreferencesTest, WithoutSettingsTheFirstChapterShowsTheDefaults) {
    TForm2 &f = makeForm();
    f.show();
    // applystyle is true while the welcome text is shown and false once real text has been styled.
    EXPECT_TRUE(f.applystyle); // the welcome text carries the website's address
    // The welcome text uses a pixel-sized font of 13. After the chapter, the font has a point size
    // of 14 instead.
    EXPECT_EQ(f.rc->DefaultFont().pixelSize(), 13);
    TTreeNode *sub = subcategoryNode(f, "集部", "别集");
    sub->Expand();
    clickNode(f.TreeViewa, sub->Item(0));
    EXPECT_FALSE(f.applystyle);

    // The default's stand-in, spelt as the font database spells it (the font dialog matches
    // names exactly).
    const QString family = f.rc->DefaultFont().family();
    EXPECT_EQ(family, "Noto Sans CJK TC");
    EXPECT_EQ(QFontInfo(f.rc->DefaultFont()).family(), family);
    // The chosen default family must support traditional Chinese script.
    EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::TraditionalChinese));
    EXPECT_EQ(f.rc->DefaultFont().pointSize(), 14);
    EXPECT_FALSE(f.rc->DefaultFont().bold());
    // The system's text colour, which Cyan Night makes light for its dark panes, is black on
    // the reader's white page.
    EXPECT_EQ(f.rc->TextColor(), QColor(Qt::black));
    // A ratio under 2 against white shows the system text colour is light, which is why the reader
    // must use black and not that colour.
    EXPECT_LT(contrastRatio(systemColor(kWindowText), Qt::white), 2.0);
    EXPECT_EQ(f.rc->BackgroundColor(), QColor(Qt::white));
    // paintedBackground reads what was actually drawn, not just the stored colour property.
    EXPECT_EQ(paintedBackground(*f.rc), QColor(Qt::white));
    EXPECT_EQ(f.FontDialog1.font.family(), family);
    EXPECT_EQ(f.FontDialog1.font.pointSize(), 14);
    // FontDialog1 mirrors the reader, so opening the font dialog offers the current look.
    EXPECT_EQ(f.FontDialog1.color, f.rc->TextColor());
    EXPECT_FALSE(QFile::exists(settingsPath())); // reading writes nothing
}

TEST_F(PreferencesTest, SavedPreferencesAreAppliedOnceAndSurviveTheNextChapters) {
    const QString family = QStringLiteral("Noto Serif CJK SC");
    writeSetting("文字大小", "20");
    writeSetting("文字颜色", "32768"); // 0x008000: green
    writeSetting("文字字体", family);
    writeSetting("文字样式", ",fsItalic,fsBold"); // the order of the pieces does not matter
    writeSetting("背景颜色", "255");              // 0x0000FF: red
    TForm2 &f = formWithChapter();
    // check runs twice, once after the first chapter and once after two more displays, to prove
    // the look is not reset.
    const auto check = [&] {
        EXPECT_EQ(f.rc->DefaultFont().family(), family);
        EXPECT_EQ(f.rc->DefaultFont().pointSize(), 20);
        EXPECT_TRUE(f.rc->DefaultFont().bold());
        EXPECT_TRUE(f.rc->DefaultFont().italic());
        EXPECT_FALSE(f.rc->DefaultFont().underline());
        EXPECT_EQ(f.rc->TextColor(), QColor(0, 128, 0));
        EXPECT_EQ(f.rc->BackgroundColor(), kRed);
        EXPECT_EQ(paintedBackground(*f.rc), kRed);
    };
    check();
    EXPECT_EQ(f.FontDialog1.font.family(), family);
    EXPECT_TRUE(f.FontDialog1.font.italic());
    EXPECT_EQ(f.FontDialog1.color, QColor(0, 128, 0));

    // Applied once per run: later changes of the file are not read, the next chapter keeps
    // the look.
    writeSetting("文字大小", "9");
    f.N25Click();
    f.chazz(1, 11);
    check();
}

// The style text is a comma list of fs names, matched piece by piece. A leading comma and the
// order of the pieces make no difference, and an empty text gives a plain font.
TEST_F(PreferencesTest, StyleTextsAreReadPieceByPiece) {
    const struct {
        const char *style;
        bool bold, italic, underline, strike;
    } cases[] = {
        {"", false, false, false, false},
        {",fsBold", true, false, false, false},
        {",fsUnderline,fsStrikeOut", false, false, true, true},
        {"fsStrikeOut,fsItalic", false, true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.style);
        writeSetting("文字样式", c.style);
        TForm2 &f = formWithChapter();
        const QFont font = f.rc->DefaultFont();
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_EQ(font.italic(), c.italic);
        EXPECT_EQ(font.underline(), c.underline);
        EXPECT_EQ(font.strikeOut(), c.strike);
        // Destroying the windows lets the next case's form read the newly written style.
        windows = {};
    }
}

// An unknown family falls back to a family that really exists and supports simplified Chinese.
TEST_F(PreferencesTest, AMissingFontGivesWayToAnInstalledChineseFont) {
    writeSetting("文字字体", "No Such Font 字体");
    TForm2 &f = formWithChapter();
    const QString family = f.rc->DefaultFont().family();
    EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString();
    EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese));
}

TEST_F(PreferencesTest, TextsWithTheWebsiteDomainWaitForTheFirstRealText) {
    writeSetting("文字大小", "22");
    TForm2 &f = makeForm();
    f.show();
    // Text containing the product domain counts as welcome text. applystyle stays true and size 22
    // is held back until chazz shows real text.
    f.rc->SetText("请访问 " + config.productDomain() + " 获取更多");
    EXPECT_TRUE(f.applystyle);
    EXPECT_NE(f.rc->DefaultFont().pointSize(), 22);
    f.chazz(1, 11);
    EXPECT_FALSE(f.applystyle);
    EXPECT_EQ(f.rc->DefaultFont().pointSize(), 22);
}

// Reads the file raw and drops CR, so CRLF and LF files split alike. Blank lines are skipped, and
// an unopenable file gives an empty list.
QStringList settingsLines(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(file.readAll());
    text.remove('\r');
    return text.split('\n', Qt::SkipEmptyParts);
}

TEST_F(PreferencesTest, FontCommandStoresTheFourKeysInOrderAndShowsTheContentAgain) {
    TForm2 &f = formWithChapter();
    QFont chosen("Noto Serif CJK SC");
    chosen.setPointSize(18);
    chosen.setBold(true);
    chosen.setUnderline(true);
    // The next font dialog answers with this font and blue.
    dialogs.fontAnswers.push_back(FontChoice{chosen, QColor(0, 0, 255)});
    // This text is set so that the later Text() check shows the command reloaded the stored
    // chapter.
    f.rc->SetText("转换后的文字"); // "查看原文" shows the stored text again
    f.action("N33")->trigger();

    ASSERT_EQ(dialogs.fontDialogs, 1);
    EXPECT_EQ(dialogs.lastFontInitial->font.pointSize(), 14); // opened with the saved choice
    // The keys follow the section header as colour, family, size, style. Blue (0,0,255) is stored
    // as 0xFF0000 = 16711680, red in the low byte. The style appends each set flag after a comma.
    EXPECT_EQ(settingsLines(settingsPath()).join(" | ").toStdString(),
              "[Kelvaro] | 文字颜色=16711680 | 文字字体=Noto Serif CJK SC | 文字大小=18 | "
              "文字样式=,fsBold,fsUnderline");
    EXPECT_EQ(f.rc->Text(), "床前明月光，疑是地上霜。");
    EXPECT_EQ(f.rc->DefaultFont().family(), "Noto Serif CJK SC");
    EXPECT_EQ(f.rc->DefaultFont().pointSize(), 18);
    EXPECT_TRUE(f.rc->DefaultFont().underline());
    EXPECT_EQ(f.rc->TextColor(), QColor(0, 0, 255));
    EXPECT_EQ(f.FontDialog1.font.pointSize(), 18);
}

TEST_F(PreferencesTest, AnUnchangedSystemColourStaysASystemColourAndCancelChangesNothing) {
    TForm2 &f = formWithChapter();
    // Answering with FontDialog1 changed only in size writes the system colour value back
    // untouched and keeps the empty style.
    FontChoice same = f.FontDialog1;
    same.font.setPointSize(16);
    dialogs.fontAnswers.push_back(same);
    f.N33Click();
    EXPECT_EQ(setting("文字颜色"), "-16777208");
    EXPECT_EQ(setting("文字样式"), "");
    EXPECT_EQ(setting("文字大小"), "16");

    // A null answer means cancel: text, font size and stored size all stay.
    dialogs.fontAnswers.push_back(std::nullopt);
    f.rc->SetText("不变");
    f.N33Click();
    EXPECT_EQ(f.rc->Text(), "不变"); // nothing reloaded either
    EXPECT_EQ(f.rc->DefaultFont().pointSize(), 16);
    EXPECT_EQ(setting("文字大小"), "16");
}

TEST_F(PreferencesTest, BackgroundCommandPaintsAndStoresTheColour) {
    TForm2 &f = formWithChapter();
    dialogs.colorAnswers.push_back(QColor(0x12, 0x34, 0x56));
    f.action("N37")->trigger();
    // Colour (0x12,0x34,0x56) is stored with red in the low byte, as 0x563412 = 5649426.
    EXPECT_EQ(setting("背景颜色"), QString::number(0x563412));
    EXPECT_EQ(paintedBackground(*f.rc), QColor(0x12, 0x34, 0x56));
    f.rc->SetText("下一章");
    // New text keeps the painted background.
    EXPECT_EQ(paintedBackground(*f.rc), QColor(0x12, 0x34, 0x56));

    dialogs.colorAnswers.push_back(std::nullopt);
    f.N37Click();
    // Both dialogs opened. The second was cancelled, so the stored and shown colours kept the
    // first choice.
    EXPECT_EQ(dialogs.colorDialogs, 2);
    EXPECT_EQ(setting("背景颜色"), QString::number(0x563412));
    EXPECT_EQ(f.rc->BackgroundColor(), QColor(0x12, 0x34, 0x56));
}

TEST_F(PreferencesTest, FontNoteTellsAndOpensTheFontPage) {
    TForm2 &f = makeForm();
    // N76 shows one information message, then opens the font page under productSite.
    f.action("N76")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Information);
    EXPECT_EQ(dialogs.messages[0].text,
              "软件正文默认字体为：【微软正黑体】。\r\n\r\n如果系统无此字体的话，请手动下载安装。");
    ASSERT_EQ(shell.opened.size(), 1);
    EXPECT_EQ(shell.opened[0].verb, "Open");
    EXPECT_EQ(shell.opened[0].target, config.productSite + "/roll/go2.php?f=fonts");
}

TEST_F(PreferencesTest, RestoringDefaultsAsksThenDeletesTheFileAndStartsANewInstance) {
    writeSetting("文字大小", "20");
    TForm2 &f = makeForm();
    // With no queued answer the confirmation counts as No: the file stays and nothing is started.
    f.action("N75")->trigger(); // answered No
    ASSERT_EQ(dialogs.confirmations, QStringList({"确定要将所有设置恢复到默认状态？　"}));
    EXPECT_TRUE(QFile::exists(settingsPath()));
    EXPECT_TRUE(shell.started.isEmpty());

    dialogs.confirmAnswers.push_back(true);
    f.N75Click();
    // Yes deletes the settings file and starts the program's own executable with no arguments.
    EXPECT_FALSE(QFile::exists(settingsPath()));
    ASSERT_EQ(shell.started.size(), 1);
    EXPECT_EQ(shell.started[0].target, QCoreApplication::applicationFilePath());
    EXPECT_TRUE(shell.started[0].arguments.isEmpty());

    dialogs.confirmAnswers.push_back(true);
    f.N75Click(); // no file any more: the new instance is started all the same
    EXPECT_EQ(shell.started.size(), 2);
}

TEST_F(PreferencesTest, HidingTheDictionaryTwiceShowsItAgainRightOfItsSplitter) {
    TForm2 &f = makeForm();
    f.show();
    f.N35Click();
    EXPECT_TRUE(f.Panel2->isHidden());
    EXPECT_EQ(setting("隐藏字典"), "1");
    f.N35Click();
    EXPECT_FALSE(f.Panel2->isHidden());
    EXPECT_EQ(setting("隐藏字典"), "0");
    // After hiding and showing, Panel2 is back at index 1 of Splitter1, to the right of its first
    // widget.
    EXPECT_EQ(f.Splitter1->indexOf(f.Panel2), 1);
    EXPECT_FALSE(f.action("N35")->isChecked());
}

// Accepts every modal dialog as it opens, the way a user presses OK without changing anything,
// and notes what the font dialog proposed.
class AcceptEveryDialog {
  public:
    // Polls every 20 ms, which still runs inside a modal dialog's event loop. Each modal dialog
    // found is recorded by class name and accepted. For a font dialog, its current font is kept
    // first.
    AcceptEveryDialog() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // No modal dialog open yet: wait for the next tick.
            if (!dialog) return;
            if (auto *fonts = qobject_cast<QFontDialog *>(dialog)) proposed = fonts->currentFont();
            accepted << dialog->metaObject()->className();
            dialog->accept();
        });
        timer_.start();
    }
    // Class names of the accepted dialogs, in the order they opened.
    QStringList accepted;
    QFont proposed;

  private:
    QTimer timer_;
};

// The real font and colour dialogs, with Qt speaking Chinese as it does in the program.
TEST_F(PreferencesTest, TheFontDialogOpensOnTheReadersFontAndOkUnchangedChangesNothing) {
    // Null fields mean no settings file. shownFamily is what QFontInfo resolves, so an uninstalled
    // saved family is expected to resolve to an installed one.
    const struct {
        const char *family, *style, *size;
        const char *shownFamily, *shownStyle;
    } cases[] = {
        {nullptr, nullptr, nullptr, "Noto Sans CJK TC", "Regular"}, // no settings file
        {"microsoft jhenghei", "", "16", "Noto Sans CJK TC", "Regular"},
        {"Noto Serif CJK SC", ",fsBold", "20", "Noto Serif CJK SC", "Bold"},
        {"DejaVu Sans", "", "12", "DejaVu Sans", "Book"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.family ? c.family : "no settings");
        // Each case starts from its own file, or from none.
        QFile::remove(settingsPath());
        if (c.family) {
            writeSetting("文字颜色", "-16777208");
            writeSetting("文字字体", c.family);
            writeSetting("文字大小", c.size);
            writeSetting("文字样式", c.style);
        }
        FormOptions o = options();
        QtDialogs real;
        o.dialogs = &real;
        windows = createWindows(o);
        TForm2 &f = *windows.Form2;
        f.show();
        TTreeNode *sub = subcategoryNode(f, "集部", "别集");
        sub->Expand();
        clickNode(f.TreeViewa, sub->Item(0));
        const QFont before = f.rc->DefaultFont();
        const QColor colour = f.rc->TextColor();
        EXPECT_EQ(QFontInfo(before).family(), c.shownFamily);

        AcceptEveryDialog ok;
        f.N33Click();
        // Accepting the font dialog leads on to the colour dialog, and both are accepted
        // unchanged.
        EXPECT_EQ(ok.accepted, QStringList({"QFontDialog", "QColorDialog"}));
        // The dialog proposed what the reader shows...
        EXPECT_EQ(ok.proposed.family(), c.shownFamily);
        EXPECT_EQ(ok.proposed.styleName(), c.shownStyle);
        EXPECT_EQ(ok.proposed.bold(), before.bold());
        EXPECT_FALSE(ok.proposed.italic());
        EXPECT_EQ(ok.proposed.pointSize(), before.pointSize());
        // ...and OK left the reader and the settings as they were.
        EXPECT_EQ(f.rc->DefaultFont().family(), before.family());
        EXPECT_EQ(f.rc->DefaultFont().italic(), before.italic());
        EXPECT_EQ(f.rc->DefaultFont().bold(), before.bold());
        EXPECT_EQ(f.rc->DefaultFont().pointSize(), before.pointSize());
        EXPECT_EQ(f.rc->TextColor(), colour);
        EXPECT_EQ(setting("文字颜色"), "-16777208");
        // Without a settings file, OK stores the default family name, size "14" and an empty
        // style.
        EXPECT_EQ(setting("文字字体"), c.family ? c.family : "Microsoft JhengHei");
        EXPECT_EQ(setting("文字大小"), c.size ? c.size : "14");
        EXPECT_EQ(setting("文字样式"), c.style ? c.style : "");
        // The windows are destroyed before the next case builds its own form.
        windows = {};
    }
}

TEST_F(PreferencesTest, BeforeTheFirstChapterTheFontDialogStillOffersTheSavedChoice) {
    writeSetting("文字大小", "18");
    TForm2 &f = makeForm();
    f.show(); // the welcome text keeps the design font
    f.N33Click();
    // lastFontInitial holds what the dialog was opened with. Size 18 comes from the file, though
    // the welcome text keeps its design font.
    ASSERT_TRUE(dialogs.lastFontInitial);
    EXPECT_EQ(dialogs.lastFontInitial->font.family(), "Noto Sans CJK TC");
    EXPECT_EQ(dialogs.lastFontInitial->font.pointSize(), 18);
    // No answer was queued, so the dialog counts as cancelled and no family is written.
    EXPECT_EQ(setting("文字字体"), "<none>"); // cancelled: nothing stored
}

} // namespace
