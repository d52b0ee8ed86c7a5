/*
 * Tests the program's web links: fixed menu items, the online view, comment and correction pages
 * that follow what the reader shows, disk search with URL-encoded text, the about box, the change
 * log's location and links inside the reader's text. The LinksTest fixture gives each site a
 * distinct test host and a library of one book with one chapter, so a link on the wrong site or to
 * the wrong page shows in the recorded shell calls. Pure address rules are checked directly
 * through weblinks functions; the rest triggers actions and reads shell.opened and the scripted
 * dialogs.
 */
#include "platform/richedit.h"
#include "platform/widgets.h"
#include "support/clicks.h"
#include "support/fixture.h"
#include "support/paths.h"
#include "support/richtext.h"
#include "support/trees.h"
#include "web/weblinks.h"

#include <QAction>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace {

// Records, with each address opened, how many messages had been shown before it.
class OrderedShell : public RecordingShell {
  public:
    explicit OrderedShell(const ScriptedDialogs &dialogs) : dialogs_(dialogs) {}
    QList<qsizetype> messagesBefore;
    void open(const QString &verb, const QString &target) override {
        // The count taken at each open lets a test prove that a message was shown before a page
        // opened, which the separate lists of messages and opens cannot show.
        messagesBefore << dialogs_.messages.size();
        RecordingShell::open(verb, target);
    }

  private:
    // Held by reference, so the dialogs object must outlive this shell.
    const ScriptedDialogs &dialogs_;
};

class LinksTest : public KelvaroTest {
  protected:
    void SetUp() override {
        KelvaroTest::SetUp();
        // Five distinct bases, so a link on the wrong site shows.
        config.productSite = "https://product.test";
        config.forumSite = "https://forum.test";
        config.diskSearchSite = "https://disk.test";
        config.variantDictionarySite = "https://variant.test";
        config.imageEditionSite = "https://image.test";
        library = std::make_unique<TestLibrary>(QStringLiteral("."), config);
        library->addBook({31, "甲", "", "", "集部", "别集", 1, 41, ""});
        // Chapter 41 of book 31 in 集部/别集; its text has 张三 at positions 5 and 6, which the
        // disk-search test selects.
        library->addChapter(41, 31, "卷一", 1, "集部", "别集", "卷一正文，张三李四");
    }
    TForm2 &form() {
        TForm2 &f = makeForm();
        // Clearing after makeForm drops any shell calls made while the windows start, so tests see
        // only their own.
        shell.opened.clear();
        return f;
    }
    // Shows chapter 41 (甲 / 卷一) as a click in the catalogue does.
    void showChapter(TForm2 &f) {
        // Clicking the book node as a user would loads chapter 41 into the reader; the assert
        // confirms it before any link is checked.
        TTreeNode *sub = subcategoryNode(f, "集部", "别集");
        sub->Expand();
        clickNode(f.TreeViewa, childNode(sub, "甲"));
        ASSERT_EQ(f.rc->Text(), "卷一正文，张三李四");
    }
    QString opened() const {
        // "(nothing)" is returned when no address was opened, so a failed comparison shows that
        // instead of an empty string.
        return shell.opened.isEmpty() ? QStringLiteral("(nothing)") : shell.opened.back().target;
    }
    std::unique_ptr<TestLibrary> library;
};

TEST_F(LinksTest, EveryFixedLinkOpensItsPageOnItsSite) {
    const struct {
        const char *item;
        const char *address;
    } cases[] = {
        {"N130", "https://image.test/guji/"},
        {"PDF1", "https://product.test/guji/"},
        {"N132", "https://product.test/SiKuQuanShu/"},
        {"N99", "https://product.test/guji/?id=1"},
        {"N100", "https://product.test/guji/?id=2"},
        {"N101", "https://product.test/guji/?id=3"},
        {"N102", "https://product.test/guji/?id=4"},
        {"N104", "https://product.test/guji/?id=5"},
        {"N112", "https://disk.test/"},
        {"N87", "https://product.test/zidian/"},
        {"N118", "https://product.test/hydcd/"},
        {"N119", "https://product.test/chengyu/"},
        {"N120", "https://product.test/kangxi/"},
        {"N124", "https://product.test/ShuoWenJieZi/"},
        {"N125", "https://variant.test/"},
        {"N64", "https://forum.test/"},
        {"N69", "https://forum.test/"},
        {"N73", "https://product.test/roll/go2.php?f=supportme"},
        {"N96", "https://product.test/roll/go2.php?f=help"},
        {"N45", "https://product.test/"},
        {"N43", "https://product.test/"},
        {"N62", "https://forum.test/"},
        {"N61", "https://product.test/roll/go2.php?f=tts"},
    };
    TForm2 &f = form();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        // Clearing before each item and expecting exactly one call catches an item that opens two
        // pages or none.
        shell.opened.clear();
        QAction *item = f.action(c.item);
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_EQ(shell.opened.size(), 1);
        EXPECT_EQ(shell.opened[0].verb, "Open");
        EXPECT_EQ(shell.opened[0].target, c.address);
    }
    // The blue label at the right of the status strip, and the speech window's repair hint.
    shell.opened.clear();
    clickWidget(f.Label1);
    EXPECT_EQ(opened(), "https://product.test/");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST(ItemPageAddress, CommentAndCorrectionPagesTakeTheirSuffixOnlyOnAnItemsPage) {
    // The bare site, with or without its trailing slash, comes back unchanged; a go.php page for a
    // chapter (t=) or a book (f=) gets the suffix appended.
    const struct {
        const char *name;
        QString siteurl, comment, correction;
    } cases[] = {
        {"at start", "https://product.test", "https://product.test", "https://product.test"},
        {"after a full-text search", "https://product.test/", "https://product.test/",
         "https://product.test/"},
        {"a chapter", "https://product.test/roll/go.php?ver=3&t=41",
         "https://product.test/roll/go.php?ver=3&t=41&a=pinglun",
         "https://product.test/roll/go.php?ver=3&t=41&a=jiuzheng"},
        {"a book", "https://product.test/roll/go.php?ver=3&f=31_k",
         "https://product.test/roll/go.php?ver=3&f=31_k&a=pinglun",
         "https://product.test/roll/go.php?ver=3&f=31_k&a=jiuzheng"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(weblinks::itemPageAddress(c.siteurl, "https://product.test", "&a=pinglun"),
                  c.comment);
        EXPECT_EQ(weblinks::itemPageAddress(c.siteurl, "https://product.test", "&a=jiuzheng"),
                  c.correction);
    }
}

TEST_F(LinksTest, TheOnlineViewCommandsFollowWhatTheReaderShows) {
    TForm2 &f = form();
    // Right after start: the site itself, no suffix anywhere.
    for (const char *item : {"N65", "N121", "N5"}) {
        SCOPED_TRACE(item);
        f.action(item)->trigger();
        EXPECT_EQ(opened(), "https://product.test");
    }
    clickWidget(f.lwtxt);
    EXPECT_EQ(opened(), "https://product.test");

    showChapter(f);
    // After chapter 41 is shown the page is its go.php address: N121 adds the comment suffix, N65
    // the correction suffix, and N5 and lwtxt open it plain.
    const QString page = "https://product.test/roll/go.php?ver=3&t=41";
    f.action("N121")->trigger();
    EXPECT_EQ(opened(), page + "&a=pinglun");
    f.action("N65")->trigger();
    EXPECT_EQ(opened(), page + "&a=jiuzheng");
    f.action("N5")->trigger();
    EXPECT_EQ(opened(), page);
    clickWidget(f.lwtxt);
    EXPECT_EQ(opened(), page);
    for (const ShellCall &call : shell.opened)
        EXPECT_EQ(call.verb, "Open");
}

TEST_F(LinksTest, DiskSearchEncodesTheTextAfterTheSiteCode) {
    const struct {
        const char *item;
        const char *code;
    } sites[] = {{"N106", "1"}, {"N107", "2"}, {"N108", "3"}, {"N109", "4"}, {"N110", "5"}};
    TForm2 &f = form();
    for (const auto &s : sites) {
        SCOPED_TRACE(s.item);
        // One answer is queued per item; the text holds a space and an ampersand to test the
        // encoding.
        dialogs.inputAnswers.push_back(QStringLiteral("史记 a&b"));
        f.action(s.item)->trigger();
        // The query is UTF-8 percent-encoded, with the space as + and & as %26 so it cannot end
        // the q parameter; t carries each item's site code, 1 to 5.
        EXPECT_EQ(opened(),
                  QStringLiteral("https://disk.test/so.php?q=%E5%8F%B2%E8%AE%B0+a%26b&t=") +
                      s.code + "&p=0&");
    }
    EXPECT_EQ(dialogs.inputPrompts.size(), 5);
    // Prompts are recorded as title, label and proposed text joined by |; the first proposes
    // nothing.
    EXPECT_EQ(dialogs.inputPrompts[0], "输入要网盘搜索的内容|搜索内容:|");
    // The searched text is kept in soci after the searches.
    EXPECT_EQ(f.soci, "史记 a&b");
}

TEST_F(LinksTest, DiskSearchProposesTheSelectionElseTheLastSearchAndHandsItsTextOn) {
    TForm2 &f = form();
    // soci is set by hand to an earlier search before the chapter is shown.
    f.soci = "旧文";
    showChapter(f);

    // Without a selection the last search is proposed; cancelling keeps everything.
    f.action("N106")->trigger();
    EXPECT_EQ(dialogs.inputPrompts.back(), "输入要网盘搜索的内容|搜索内容:|旧文");
    EXPECT_TRUE(shell.opened.isEmpty());
    // An empty text opens nothing either and keeps the last search.
    dialogs.inputAnswers.push_back(QString());
    f.action("N106")->trigger();
    EXPECT_TRUE(shell.opened.isEmpty());
    EXPECT_EQ(f.soci, "旧文");

    // A selection is proposed instead.
    f.rc->Select(5, 2);
    dialogs.inputAnswers.push_back(QStringLiteral("张三"));
    f.action("N110")->trigger();
    // The selection, characters 5 and 6 of the chapter, is proposed instead of soci.
    EXPECT_EQ(dialogs.inputPrompts.back(), "输入要网盘搜索的内容|搜索内容:|张三");
    // N110 sends site code 5.
    EXPECT_EQ(opened(), "https://disk.test/so.php?q=%E5%BC%A0%E4%B8%89&t=5&p=0&");

    // The text searched becomes what the catalogue searches propose without a selection.
    f.rc->Select(0, 0);
    dialogs.inputAnswers.push_back(QStringLiteral("李四"));
    f.action("N107")->trigger();
    EXPECT_EQ(f.soci, "李四");
    // X1 proposes soci when nothing is selected; only section 2 of its prompt, the proposed text,
    // is compared.
    f.action("X1")->trigger(); // cancelled: only its proposal matters
    EXPECT_EQ(dialogs.inputPrompts.back().section('|', 2), "李四");
}

TEST_F(LinksTest, TheAboutBoxNamesVersionAndLicencesThenTheHomePageOpens) {
    OrderedShell ordered(dialogs);
    // The recording shell must be in place before the windows exist, so this test builds them
    // itself through createWindows instead of makeForm.
    FormOptions o = options();
    o.shell = &ordered;
    windows = createWindows(o);
    TForm2 &f = *windows.Form2;
    // Messages from start-up are cleared so the about box is message 0.
    dialogs.messages.clear();
    f.action("N40")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Information);
    const QString text = dialogs.messages[0].text;
    for (const char *piece : {"Kelvaro 3.2.5.0", "古典图书", "MIT", "CC BY-SA 4.0", "Unicode"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(piece)))
            << piece << " in " << text.toStdString();
    ASSERT_EQ(ordered.opened.size(), 1);
    EXPECT_EQ(ordered.opened[0].verb, "Open");
    EXPECT_EQ(ordered.opened[0].target, "https://product.test/");
    EXPECT_EQ(ordered.messagesBefore, QList<qsizetype>{1}); // the page after the box
}

TEST_F(LinksTest, TheChangeLogIsFoundBesideTheLibraryElseWhereTheProgramIsInstalled) {
    const QString name = QString::fromUtf8(weblinks::kChangeLogName);
    QTemporaryDir installed, empty;
    // A void lambda, so ASSERT_TRUE can return from it on failure.
    const auto write = [](const QString &path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("V3.2.5.0\n");
    };
    write(QDir(installed.path()).filePath(name));
    // Only the installed copy: that one, by its full path.
    EXPECT_EQ(weblinks::changeLogPath(dir.path(), {empty.path(), installed.path()}),
              QDir(installed.path()).filePath(name));
    // None at all: the bare name, for the shell to report.
    EXPECT_EQ(weblinks::changeLogPath(dir.path(), {empty.path()}), name);
    // One beside the library wins, passed as the bare name.
    write(file(name));
    EXPECT_EQ(weblinks::changeLogPath(dir.path(), {installed.path()}), name);

    // The menu item passes the same lookup's result to the shell: here the bare name, since a copy
    // now lies beside the library.
    TForm2 &f = form();
    f.action("N67")->trigger();
    ASSERT_EQ(shell.opened.size(), 1);
    EXPECT_EQ(shell.opened[0].verb, "Open");
    EXPECT_EQ(shell.opened[0].target, name);
}

TEST_F(LinksTest, TheChangeLogShipsWithTheProgram) {
    // The copy kept under data/ in the source tree must mention kFileVersion, tying the shipped
    // log to the version constant.
    QFile log(sourcePath(QStringLiteral("data/")) + QString::fromUtf8(weblinks::kChangeLogName));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QLatin1String(weblinks::kFileVersion)));
}

// A link in the reader opens with any mouse button, through the default action.
TEST_F(LinksTest, ALinkInTheReaderOpensWithAnyButton) {
    TForm2 &f = form();
    f.show(); // the welcome text ends with the website's address
    // Showing and sizing the pane lays the text out, so cursorRect gives a point inside the link
    // on screen.
    f.rc->resize(600, 400);
    const QString text = f.rc->Text();
    const int at = int(text.indexOf("https://product.test"));
    ASSERT_GE(at, 0);
    // The caret three characters into the address sits inside the link, away from its edges.
    f.rc->Select(at + 3, 0);
    f.rc->ScrollCaret();
    const QPointF point = textEdit(*f.rc).cursorRect().center();
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(int(button));
        shell.opened.clear();
        clickWidget(textEdit(*f.rc).viewport(), button, point);
        ASSERT_EQ(shell.opened.size(), 1);
        // A link in the reader is opened with an empty verb, unlike the "Open" of the menu items.
        EXPECT_EQ(shell.opened[0].verb, "");
        EXPECT_EQ(shell.opened[0].target, "https://product.test");
    }
    // Plain text is no link.
    shell.opened.clear();
    // Position 2 lies in plain text, so the click must open nothing.
    f.rc->Select(2, 0);
    clickWidget(textEdit(*f.rc).viewport(), Qt::LeftButton, textEdit(*f.rc).cursorRect().center());
    EXPECT_TRUE(shell.opened.isEmpty());
}

} // namespace
