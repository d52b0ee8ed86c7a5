/*
 * Tests how the main form TForm2 starts up: its defaults with no settings file, stored settings
 * that hide panes and tick menu items, the texts put in on first show, splitter drags that must
 * leave the reader readable, long captions cut short with an ellipsis, the client area under each
 * skin, and how a missing catalogue is handled. StartupTest builds a TestLibrary after the base
 * fixture's SetUp, and tests write settings through writeSetting before calling makeForm so the
 * form built next picks them up. The drag helper moves splitter handles with synthetic mouse
 * events. Free tests check the library-file check, its message and the Chinese text of Qt's own
 * dialogs.
 */
#include "platform/contrast.h"
#include "platform/richedit.h"
#include "platform/treeview.h"
#include "platform/widgets.h"
#include "support/fixture.h"
#include "support/richtext.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolTip>

namespace {

class StartupTest : public KelvaroTest {
  protected:
    // The base SetUp must run first; the library is then held as a member so one test can reset it
    // and take the catalogue away.
    void SetUp() override {
        KelvaroTest::SetUp();
        library = std::make_unique<TestLibrary>();
    }
    // Writes into the "Kelvaro" section of the settings file; it only takes effect for a form made
    // afterwards by makeForm.
    void writeSetting(const QString &key, const QString &value) {
        IniFile(settingsPath()).WriteString("Kelvaro", key, value);
    }
    std::unique_ptr<TestLibrary> library;
};

TEST_F(StartupTest, WithoutSettingsFileEveryDefaultHolds) {
    TForm2 &f = makeForm();
    EXPECT_FALSE(f.onlineedition);
    EXPECT_EQ(f.siteurl, config.productSite);
    EXPECT_EQ(f.curchapterid, 0);
    EXPECT_TRUE(f.jiase.isEmpty());
    EXPECT_TRUE(f.soci.isEmpty());
    EXPECT_TRUE(f.nofodao);
    EXPECT_FALSE(f.usekangxi);
    EXPECT_FALSE(f.applystyle);
    EXPECT_FALSE(f.firstshown);
    EXPECT_EQ(f.cidiantable, "ncidian");
    EXPECT_EQ(f.windowTitle(), "Kelvaro  (24亿字2万种图书28万卷)  V3.2");
    EXPECT_EQ(f.lwtxt->text(), "Kelvaro，24亿字2万种图书28万卷");
    EXPECT_TRUE(f.Timer1->isActive());
    // QTimer intervals are in milliseconds, so this is twenty seconds.
    EXPECT_EQ(f.Timer1->interval(), 20000);
    EXPECT_FALSE(f.Timer2->isActive());
    EXPECT_FALSE(f.Timer3->isActive());
    EXPECT_EQ(f.ac1.SpecificOptions.value("EncryptionKey").size(), 17);
    EXPECT_EQ(f.ac4.SpecificOptions.value("EncryptionKey").size(), 15);
    EXPECT_EQ(f.ac2.Database, "kelva.dbx");
    EXPECT_EQ(f.ac4.Database, "kelva2.dbx");
    EXPECT_FALSE(f.mysqla.Connected());
    EXPECT_FALSE(QFile::exists(settingsPath())); // reading creates nothing
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(StartupTest, StoredSettingsHidePanesAndTickTheirItems) {
    writeSetting("隐藏字典", "1");
    writeSetting("隐藏目录", "1");
    writeSetting("不查佛道", "0");
    writeSetting("康熙字典", "1");
    writeSetting("最后检索", "春江花月夜");
    TForm2 &f = makeForm();
    EXPECT_TRUE(f.Panel2->isHidden());
    EXPECT_TRUE(f.Panel4->isHidden());
    // Both hidden panes tick their items; "不查佛道" set to "0" clears nofodao and unticks N78, and
    // the "康熙字典" choice ticks N84 while N83 stays unticked.
    EXPECT_TRUE(f.action("N35")->isChecked());
    EXPECT_TRUE(f.action("N36")->isChecked());
    EXPECT_FALSE(f.nofodao);
    EXPECT_FALSE(f.action("N78")->isChecked());
    EXPECT_TRUE(f.usekangxi);
    EXPECT_TRUE(f.action("N84")->isChecked());
    EXPECT_FALSE(f.action("N83")->isChecked());
    EXPECT_EQ(f.soci, "春江花月夜");
}

TEST_F(StartupTest, FirstShowPutsHelpAndWelcomeTextsOnceAndColoursThePassages) {
    TForm2 &f = makeForm();
    f.show();
    EXPECT_TRUE(f.firstshown);
    EXPECT_TRUE(f.applystyle);
    EXPECT_TRUE(f.jsedit->Text().startsWith("\n在左边框内双击某个字"));
    const QString shown = f.rc->Text();
    EXPECT_TRUE(shown.startsWith(
        "《Kelvaro》集成古典图书2万种28万卷约24亿字，数据库大小6.5G纯文字，费时五年"));
    // No bracket marker may be left in the shown text, and the caret must be at the start with
    // nothing selected.
    EXPECT_FALSE(shown.contains("[[["));
    EXPECT_FALSE(shown.contains("]]]"));
    EXPECT_TRUE(shown.contains("官方网站： " + config.productSite));
    EXPECT_EQ(f.rc->SelStart(), 0);
    EXPECT_EQ(f.rc->SelLength(), 0);
    // The first passage is marked, readably, the text before it is not.
    const QColor mark = colorAt(*f.rc, int(shown.indexOf("2万种")));
    // Position 3 lies before the first marked passage, so it keeps the editor's plain colour,
    // while the passage differs from it and still reaches kTextContrast on the background.
    EXPECT_NE(mark, colorAt(*f.rc, 3));
    EXPECT_EQ(colorAt(*f.rc, 3), f.rc->TextColor());
    EXPECT_GE(contrastRatio(mark, f.rc->BackgroundColor()), kTextContrast);

    // Puts in other text and shows the form again: firstshown must stop the welcome text from
    // being written a second time.
    f.rc->SetText("读者正在读的文字");
    f.hide();
    f.show(); // a second show resets nothing
    EXPECT_EQ(f.rc->Text(), "读者正在读的文字");
    EXPECT_FALSE(f.Timer2->isActive()); // the offline edition shows no splash
}

// Drags a splitter's handle with the mouse, as the user does, to the window position `x`.
void drag(QSplitter *splitter, int index, int x) {
    QSplitterHandle *handle = splitter->handle(index);
    // The handle's centre, in the handle's own coordinates, is where the press and every move
    // happen.
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    const auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButton button,
                          Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, handle->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    const QWidget *window = handle->window();
    // Ten steps, each measured from the handle's current window x, so the moves close in on x;
    // e.g. from 400 towards 900, step 1 aims at 450, and if the handle followed, step 2 aims at
    // 450 + 450*2/10 = 540, and step 10 lands exactly on x.
    for (int step = 1; step <= 10; ++step) {
        const int from = handle->mapTo(window, grip).x();
        const QPoint to(from + (x - from) * step / 10, handle->mapTo(window, grip).y());
        send(QEvent::MouseMove, handle->mapFrom(window, to), Qt::NoButton, Qt::LeftButton);
    }
    // The release is sent at x, and processEvents lets the layout settle before the caller
    // measures widths.
    send(QEvent::MouseButtonRelease, handle->mapFrom(window, QPoint(x, 0)), Qt::LeftButton,
         Qt::NoButton);
    QCoreApplication::processEvents();
}

TEST_F(StartupTest, DraggingTheCatalogueWideLeavesTheReaderAReadableLine) {
    TForm2 &f = makeForm();
    f.show();
    QCoreApplication::processEvents();
    const QSize size = f.size();
    // Width of one CJK character (U+4E2D) in the reader's font; the reader's viewport must hold
    // kReaderLeastCharacters of them.
    const int character = QFontMetrics(f.rc->DefaultFont()).horizontalAdvance(QChar(0x4E2D));
    // After every drag, the dictionary pane must have the given width, the reader at least its
    // least line, and the window its first size.
    const auto check = [&](int dictionary) {
        EXPECT_EQ(f.Panel2->width(), dictionary);
        EXPECT_GE(textEdit(*f.rc).viewport()->width(), TForm2::kReaderLeastCharacters * character)
            << "reader " << f.rc->width() << " px, right-hand area " << f.Panel5->width();
        EXPECT_EQ(f.size(), size);
    };
    // The dictionary pane starts at 166 px, the width the first check expects to survive.
    ASSERT_EQ(f.Panel2->width(), 166);
    drag(f.Splitter3, 1, f.width() - 20);
    check(166);
    // Widened with its own splitter, the dictionary pane keeps that width too.
    drag(f.Splitter1, 1, f.Panel2->mapTo(&f, QPoint(0, 0)).x() - 100);
    const int widened = f.Panel2->width();
    EXPECT_GT(widened, 230);
    drag(f.Splitter3, 1, f.width() - 5);
    check(widened);
    // Back to the left, the reader has all the room again.
    drag(f.Splitter3, 1, 150);
    check(widened);
    EXPECT_GT(f.rc->width(), 350);
}

TEST_F(StartupTest, LongCaptionsAreElidedAndNeverWidenTheWindow) {
    // Thirty copies of a twelve-character title, far wider than any window, so every caption
    // showing it has to be cut short.
    const QString title = QStringLiteral("幼學瓊林增廣賢文文字蒙求").repeated(30);
    library->addBook({11, title, "", "", "儒部", "启蒙蒙学", 1, 1001, ""});
    library->addChapter(1001, 11, "全卷", 1, "儒部", "启蒙蒙学", "正文");
    TForm2 &f = makeForm();
    f.show();
    QCoreApplication::processEvents();
    const QSize size = f.size();
    f.chazz(1, 11);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.size(), size);
    const QRect window = f.rect();
    // The cast gives the initializer list a single element type.
    for (QWidget *w : {static_cast<QWidget *>(f.Label1), f.Panel2, static_cast<QWidget *>(f.rc)})
        EXPECT_TRUE(window.contains(QRect(w->mapTo(&f, QPoint(0, 0)), w->size())))
            << w->objectName().toStdString() << " is off the window";
    ASSERT_TRUE(f.GroupBox2->title().startsWith(title));

    // Each shows what fits, ending in "…", and the whole text in its tooltip.
    auto *frame = static_cast<TGroupBox *>(f.GroupBox2);
    // U+2026 is the ellipsis; the frame's shown title must be narrower than the frame, the status
    // label's text no wider than the label.
    EXPECT_TRUE(frame->shownTitle().endsWith(QChar(0x2026)));
    EXPECT_LT(frame->fontMetrics().horizontalAdvance(frame->shownTitle()), frame->width());
    EXPECT_TRUE(f.lwtxt->shownText().endsWith(QChar(0x2026)));
    EXPECT_LE(f.lwtxt->fontMetrics().horizontalAdvance(f.lwtxt->shownText()), f.lwtxt->width());
    // Sends a ToolTip help event at a point, as a hover would, and reads back what QToolTip then
    // shows.
    const auto tooltipOf = [](QWidget *w, QPoint at) {
        QHelpEvent help(QEvent::ToolTip, at, w->mapToGlobal(at));
        QCoreApplication::sendEvent(w, &help);
        return QToolTip::text();
    };
    EXPECT_EQ(tooltipOf(frame, QPoint(20, 3)), f.GroupBox2->title());
    EXPECT_EQ(tooltipOf(f.lwtxt, QPoint(5, 5)), f.lwtxt->text());
    // Closes the tooltip so it does not linger into later checks.
    QToolTip::hideText();

    // A short caption is shown whole.
    f.GroupBox2->setTitle(QStringLiteral("论语"));
    EXPECT_EQ(frame->shownTitle(), QStringLiteral("论语"));
}

TEST_F(StartupTest, TheClientAreaIsAsDesignedBelowTheMenuBarInEverySkin) {
    installSkinFiles();
    // Each pass stores the skin, builds a fresh form and clears windows at the end, so the next
    // pass starts from nothing.
    for (const char *skin : {"Cyan Night", "Metropolis UI Blue", "Iceberg Classico"}) {
        SCOPED_TRACE(skin);
        writeSetting("皮肤", skin);
        TForm2 &f = makeForm();
        f.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(StyleManager::instance().activeStyle(), skin);
        // The client area keeps one size whatever the skin, and starts on the pixel just below the
        // menu bar.
        EXPECT_EQ(f.centralWidget()->size(), QSize(928, 557));
        EXPECT_EQ(f.menuBar()->geometry().bottom() + 1, f.centralWidget()->geometry().top());
        windows = {};
    }
}

TEST(LibraryCheckTest, AFolderWithoutTheLibraryIsToldApart) {
    // Each case gives the files present, the online flag and the expected missing names in order:
    // online needs only wxlb.dbx, offline also kelva.dbx and kelva2.dbx, and kxzd.dbx stands in
    // for none of them.
    const struct {
        QStringList present;
        bool online;
        QStringList missing;
    } cases[] = {
        {{}, false, {"wxlb.dbx", "kelva.dbx", "kelva2.dbx"}},
        {{}, true, {"wxlb.dbx"}},
        {{"wxlb.dbx"}, false, {"kelva.dbx", "kelva2.dbx"}},
        {{"wxlb.dbx"}, true, {}},
        {{"wxlb.dbx", "kelva.dbx", "kelva2.dbx"}, false, {}},
        {{"kelva.dbx", "kelva2.dbx", "kxzd.dbx"}, false, {"wxlb.dbx"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.present.join(' ').toStdString() + (c.online ? " online" : " offline"));
        QTemporaryDir folder;
        for (const QString &name : c.present) {
            // Opening for writing creates an empty file, which closes when the QFile goes out of
            // scope at the end of the loop body.
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(missingLibraryFiles(folder.path(), c.online), c.missing);
    }
    // A folder of that name is no library file.
    QTemporaryDir folder;
    // A directory carrying the library file's name still counts as missing.
    ASSERT_TRUE(QDir(folder.path()).mkdir("wxlb.dbx"));
    EXPECT_EQ(missingLibraryFiles(folder.path(), true), QStringList{"wxlb.dbx"});

    // The message must name the searched folder, list the missing files joined by "、" and point to
    // the per-user library folder.
    const QString message = noLibraryMessage("/home/读者/书库", {"wxlb.dbx", "kelva.dbx"});
    EXPECT_TRUE(message.startsWith("没有找到Kelvaro的图书库。")) << message.toStdString();
    EXPECT_TRUE(message.contains("/home/读者/书库"));
    EXPECT_TRUE(message.contains("wxlb.dbx、kelva.dbx"));
    EXPECT_TRUE(message.contains("~/.local/share/Kelvaro/library"));
}

// The Yes and No buttons keep their mnemonics in the translated text.
TEST(TranslationTest, QtsOwnDialogsAndButtonsSpeakChinese) {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes |
                           QMessageBox::No);
    QStringList buttons;
    for (auto which : {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No})
        buttons << box.button(which)->text();
    EXPECT_EQ(buttons, QStringList({"确定", "取消", "是(&Y)", "否(&N)"}));

    // Without the native dialog Qt builds its own, so its labels exist as QLabel children to read.
    QFontDialog fonts;
    fonts.setOption(QFontDialog::DontUseNativeDialog);
    QStringList labels;
    for (QLabel *label : fonts.findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("字体(&F)")) << labels.join(" | ").toStdString();
    EXPECT_TRUE(labels.contains("大小(&S)")) << labels.join(" | ").toStdString();

    QColorDialog colours;
    colours.setOption(QColorDialog::DontUseNativeDialog);
    labels.clear();
    for (QLabel *label : colours.findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("基本颜色(&B)")) << labels.join(" | ").toStdString();
}

TEST_F(StartupTest, ToolWindowsAreCreatedHiddenWithTheirCaptions) {
    makeForm();
    ASSERT_NE(windows.Form3, nullptr);
    EXPECT_FALSE(windows.Form3->isVisible());
    EXPECT_EQ(windows.Form3->size(), QSize(271, 65));
    EXPECT_EQ(windows.ffjzh->windowTitle(), "繁简转换工具");
    EXPECT_EQ(windows.tts->windowTitle(), "《Kelvaro》朗读测试");
    EXPECT_EQ(windows.gjso->windowTitle(), "全文检索 (卷章节内容检索)");
    EXPECT_FALSE(windows.ffjzh->isVisible());
    EXPECT_FALSE(windows.tts->isVisible());
    EXPECT_FALSE(windows.gjso->isVisible());
}

TEST_F(StartupTest, AMissingCatalogueIsReportedAndStartUpGoesOn) {
    // Dropping the library and removing its file leaves makeForm without a catalogue: exactly one
    // error must be shown, and the tree must still be visible and filled.
    library.reset();
    QFile::remove("wxlb.dbx");
    TForm2 &f = makeForm();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains("unable to open database file"))
        << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(f.TreeViewa->Visible());
    EXPECT_EQ(f.TreeViewa->ItemsCount(), 225);
}

} // namespace
