// The online chapter load: the cache file in "data", the server's tables, the failure text.
#include "catalogue/nodedata.h"
#include "platform/mysql_provider.h"
#include "platform/richedit.h"
#include "platform/rtf.h"
#include "platform/widgets.h"
#include "support/eventloop.h"
#include "support/fixture.h"
#include "support/mariadb_server.h"
#include "support/ports.h"
#include "support/resolver.h"
#include "support/richtext.h"
#include "support/tcp_proxy.h"
#include "support/trees.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>

namespace {

using namespace std::chrono_literals;

const QColor kBlue(0, 0, 200);

class OnlineReaderTest : public KelvaroTest {
  protected:
    void SetUp() override {
        KelvaroTest::SetUp();
        library = std::make_unique<TestLibrary>();
        library->addBook({81, "联网书", "", "", "集部", "别集", 2, 0, ""});
        library->addChapter(810000, 81, "上卷", 5, "集部", "别集");
        library->addChapter(810001, 81, "下卷", 5, "集部", "别集");
        library->addBook({82, "结果", "", "", "集部", "别集", 2, 0, ""}, "tmpwxlb");
        library->addChapter(810001, 82, "下卷", 5, "集部", "别集", QString(), "tmpzjlist");
    }
    // The online edition with a server that cannot be reached: any query fails.
    TForm2 &onlineForm() {
        config.serverHost = QStringLiteral("127.0.0.1");
        config.serverPort = closed.port();
        return makeForm(true);
    }
    TTreeNode *chapterNode(TForm2 &f, const QString &title) {
        TTreeNode *sub = subcategoryNode(f, "集部", "别集");
        sub->Expand();
        TTreeNode *book = childNode(sub, "联网书");
        book->Expand();
        return childNode(book, title);
    }
    // Writes the cache file of `id` as the reader saves it: `text` with `passage` in blue.
    void writeCache(int id, const QString &text, std::pair<int, int> passage) {
        TRichEdit pane;
        pane.SetText(text);
        pane.ColorRanges({passage}, kBlue);
        QDir().mkpath("data");
        pane.SaveToFile(QStringLiteral("data/%1.dbx").arg(id));
    }
    // The text a cache file holds, as the reader would show it; empty when there is no file.
    static QString cachedText(int id) {
        QFile file(QStringLiteral("data/%1.dbx").arg(id));
        if (!file.open(QIODevice::ReadOnly)) return QString();
        TRichEdit pane;
        pane.LoadRtf(file.readAll());
        return pane.Text();
    }
    // The fetch a click started has ended (the event loop runs meanwhile).
    static void waitForFetch(TForm2 &f) {
        ASSERT_TRUE(runEventsUntil([&] { return !f.chapterFetchRunning(); }, 30s));
    }
    QString failureText() const {
        return "\n  网络故障：无法连接服务器，建议下载离线版Kelvaro！\n\n  请到官方网站 ( " +
               config.productHost() +
               " ) 下载离线版。\n\n  或者点击左侧列表重新尝试连接服务器。\n\n  "
               "或点击左下角进行联网查看：";
    }
    std::unique_ptr<TestLibrary> library;
    const ClosedPort closed;
};

TEST_F(OnlineReaderTest, ACachedChapterOpensFromItsFileWithoutAskingTheServer) {
    writeCache(810001, "缓存的下卷\r\n第二行", {2, 3});
    TForm2 &f = onlineForm();
    clickNode(f.TreeViewa, chapterNode(f, "下卷"));
    waitForFetch(f);
    EXPECT_EQ(f.rc->Text(), "缓存的下卷\n第二行"); // a query would have failed
    EXPECT_EQ(colorAt(*f.rc, 2), kBlue);
    EXPECT_EQ(colorAt(*f.rc, 4), kBlue);
    EXPECT_EQ(colorAt(*f.rc, 1), f.rc->TextColor());
    EXPECT_EQ(f.curchapterid, 810001);
    EXPECT_EQ(f.GroupBox2->title(), "联网书　下卷");
    EXPECT_EQ(f.lwtxt->text(), "联网:联网书　下卷");
    EXPECT_EQ(f.siteurl, config.productSite + "/roll/go.php?ver=3&t=810001");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(OnlineReaderTest, AFailedFetchTellsSoInTheReaderWithTheSelectedResultNode) {
    ASSERT_NE(closed.port(), 0);
    TForm2 &f = onlineForm();
    writeCache(810000, "上卷", {0, 1});
    clickNode(f.TreeViewa, chapterNode(f, "上卷"));
    waitForFetch(f);
    ASSERT_EQ(f.curchapterid, 810000);

    f.StaticText1Click();
    TTreeNode *result = f.TreeViewb->Root(0);
    result->Expand();
    clickNode(f.TreeViewb, result->Item(0));
    waitForFetch(f);
    EXPECT_EQ(f.rc->Text(), failureText() + "下卷");
    EXPECT_EQ(f.curchapterid, 810000); // no row was read
    EXPECT_EQ(f.GroupBox2->title(), "结果　下卷");
    EXPECT_FALSE(QFile::exists("data/810001.dbx")); // nothing cached
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // The failure text carries the website's address: it does not take the preferences.
    TForm2 &g = onlineForm();
    g.applystyle = true; // as after the first show
    g.TreeViewa->SetSelected(nullptr);
    g.chanrlw(1, 810001); // nothing selected: nothing appended
    waitForFetch(g);
    EXPECT_EQ(g.rc->Text().toStdString(), failureText().toStdString());
    EXPECT_TRUE(g.applystyle);
}

TEST_F(OnlineReaderTest, AnUnreadableOrCutShortCacheFileIsFetchedAgain) {
    const QByteArray files[] = {
        "half a file",
        "{\\rtf1\\ansi \\u29579?",                                 // 王, and the file ends there
        "{\\rtf1\\ansi {\\fonttbl{\\f0 SimSun;}}\\f0 \\u29579?}}", // one brace too many
    };
    for (const QByteArray &content : files) {
        SCOPED_TRACE(content.toStdString());
        QDir().mkpath("data");
        QFile bad("data/810001.dbx");
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(content);
        bad.close();
        TForm2 &f = onlineForm();
        f.chanrlw(1, 810001);
        waitForFetch(f);
        EXPECT_EQ(f.rc->Text(), failureText()); // the server was asked
        EXPECT_EQ(f.curchapterid, 0);
    }
}

// A server that cannot be reached in time: the click ends in the failure text while the
// window goes on, and the name is looked up once.
TEST_F(OnlineReaderTest, ASilentPeerOrANameServerWithoutAnswerEndsInTheFailureText) {
    const SilentPeer silent;
    TestResolver resolver;
    resolver.hang(QStringLiteral("db.kelvaro.test"));
    struct Case {
        const char *name;
        QString host;
        int port;
    } cases[] = {
        {"silent peer", QStringLiteral("127.0.0.1"), silent.port()},
        {"resolver without answer", QStringLiteral("db.kelvaro.test"), 3306},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        config.serverHost = c.host;
        config.serverPort = c.port;
        TForm2 &f = makeForm(true);
        f.mysqla.SpecificOptions.insert(QStringLiteral("MySQL.ConnectionTimeout"), "1");
        LoopWatch watch;
        clickNode(f.TreeViewa, chapterNode(f, "上卷"));
        EXPECT_TRUE(f.chapterFetchRunning());
        waitForFetch(f);
        EXPECT_EQ(f.rc->Text(), failureText() + "上卷");
        EXPECT_GT(watch.ticks(), 20); // the window went on during the second's wait
        EXPECT_FALSE(QFile::exists("data/810000.dbx"));
    }
    EXPECT_EQ(resolver.calls(QStringLiteral("db.kelvaro.test")), 1);
}

TEST_F(OnlineReaderTest, TheEmptyResultNodeStillLooksForChapterZero) {
    library->exec("wxlb.dbx", "delete from tmpwxlb; delete from tmpzjlist");
    TForm2 &f = onlineForm();
    f.StaticText1Click();
    clickNode(f.TreeViewb, f.TreeViewb->Root(0)); // "无检索结果..."
    waitForFetch(f);
    EXPECT_EQ(f.siteurl, config.productSite + "/roll/go.php?ver=3&t=0");
    EXPECT_EQ(f.rc->Text(), failureText() + "无检索结果...");
    EXPECT_EQ(f.curchapterid, 0);
}

// ---- against the real server ----

class ServerReaderTest : public OnlineReaderTest {
  protected:
    void SetUp() override {
        OnlineReaderTest::SetUp();
        server = &MariaDbServer::shared();
        server->prepareProgramDatabase(config);
        server->exec("DELETE FROM wxhao; DELETE FROM wx5", config.serverDatabase());
        config = server->configuration(config);
    }
    void serverRow(const QString &table, int id, const QString &body) {
        server->exec(QStringLiteral("REPLACE INTO %1 (id, body) VALUES (%2, '%3')")
                         .arg(table)
                         .arg(id)
                         .arg(QString(body).replace("'", "''")),
                     config.serverDatabase());
    }
    // What the reader shows, character by character.
    struct Look {
        QString text;
        std::vector<std::tuple<QRgb, double, QString>> chars;
        bool operator==(const Look &) const = default;
    };
    static Look look(const TRichEdit &rc) {
        Look l{rc.Text(), {}};
        for (int i = 0; i < rc.TextLength(); ++i)
            l.chars.emplace_back(colorAt(rc, i).rgb(), sizeAt(rc, i), familyAt(rc, i));
        return l;
    }
    MariaDbServer *server = nullptr;
};

TEST_F(ServerReaderTest, ChaptersUpTo810000ComeFromWxhaoTheOthersFromWx5) {
    serverRow("wxhao", 810000, "上卷正文");
    serverRow("wx5", 810000, "错的");
    serverRow("wx5", 810001, "下卷正文");
    serverRow("wxhao", 810001, "错的");
    library->exec("wxlb.dbx", "insert into zmf (id,z) values (810000,'r'),(810001,'s')");
    TForm2 &f = makeForm(true);
    clickNode(f.TreeViewa, chapterNode(f, "上卷"));
    waitForFetch(f);
    EXPECT_EQ(f.rc->Text(), "上卷正文");
    EXPECT_EQ(f.curchapterid, 810000);
    EXPECT_EQ(f.siteurl, config.productSite + "/roll/go.php?ver=3&t=810000_r");
    clickNode(f.TreeViewa, chapterNode(f, "下卷"));
    waitForFetch(f);
    EXPECT_EQ(f.rc->Text(), "下卷正文");
    EXPECT_EQ(f.curchapterid, 810001);
    EXPECT_EQ(f.siteurl, config.productSite + "/roll/go.php?ver=3&t=810001");
    EXPECT_EQ(f.GroupBox2->title(), "联网书　下卷");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ServerReaderTest, AFetchedChapterIsCachedAndOpensLaterExactlyAsFetchedWithoutTheServer) {
    serverRow("wx5", 810001, "甲[[[乙丙]]]丁\r\n𠀀之[[[戊]]]");
    ASSERT_FALSE(QFileInfo::exists("data"));
    TForm2 &f = makeForm(true);
    f.jiase = "之";      // the online edition never marks in red
    f.applystyle = true; // as after the first show: the first text takes the preferences
    clickNode(f.TreeViewa, chapterNode(f, "下卷"));
    waitForFetch(f);
    ASSERT_EQ(f.rc->Text(), "甲乙丙丁\n𠀀之戊");
    EXPECT_EQ(colorAt(*f.rc, 1), TRichEdit::HighlightColor());
    EXPECT_EQ(colorAt(*f.rc, 8), TRichEdit::HighlightColor());
    EXPECT_EQ(colorAt(*f.rc, 7), f.rc->TextColor()); // 之 stays as it is
    EXPECT_EQ(sizeAt(*f.rc, 7), 14);
    ASSERT_TRUE(QFileInfo::exists("data/810001.dbx")); // the folder is made when missing
    const Look fetched = look(*f.rc);

    // The server has lost the row and cannot be reached: the file is all there is.
    server->exec("DELETE FROM wx5", config.serverDatabase());
    f.mysqla.Disconnect();
    f.mysqla.Port = closed.port();
    f.rc->SetText("别的");
    clickNode(f.TreeViewa, chapterNode(f, "下卷"));
    waitForFetch(f);
    EXPECT_EQ(look(*f.rc), fetched);
    EXPECT_EQ(f.curchapterid, 810001);

    // The same file serves the result tree.
    f.rc->SetText("别的");
    f.StaticText1Click();
    TTreeNode *result = f.TreeViewb->Root(0);
    result->Expand();
    clickNode(f.TreeViewb, result->Item(0));
    waitForFetch(f);
    EXPECT_EQ(look(*f.rc), fetched);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ServerReaderTest, ACacheThatCannotBeWrittenCostsOnlyTheCaching) {
    QFile blocker("data"); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    serverRow("wxhao", 810000, "第一次");
    TForm2 &f = makeForm(true);
    clickNode(f.TreeViewa, chapterNode(f, "上卷"));
    waitForFetch(f);
    EXPECT_EQ(f.rc->Text(), "第一次");
    EXPECT_EQ(f.curchapterid, 810000);
    serverRow("wxhao", 810000, "第二次");
    clickNode(f.TreeViewa, chapterNode(f, "上卷"));
    waitForFetch(f);
    EXPECT_EQ(f.rc->Text(), "第二次"); // fetched again
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ServerReaderTest, AMissingRowLeavesTheReaderAsItWasAndCachesNothing) {
    TForm2 &f = makeForm(true);
    f.rc->SetText("原来的");
    clickNode(f.TreeViewa, chapterNode(f, "上卷"));
    waitForFetch(f);
    EXPECT_EQ(f.rc->Text(), "原来的");
    EXPECT_EQ(f.curchapterid, 0);
    EXPECT_EQ(f.GroupBox2->title(), "联网书　上卷"); // set before the fetch
    EXPECT_FALSE(QFileInfo::exists("data/810000.dbx"));
}

TEST_F(ServerReaderTest, QuickClicksOnADelayedServerCacheEveryChapterUnderItsOwnIdAndShowTheLast) {
    const QStringList titles = {"上卷", "下卷", "卷三", "卷四", "卷五"};
    for (int i = 2; i < titles.size(); ++i)
        library->addChapter(810000 + i, 81, titles[i], 5, "集部", "别集");
    const auto body = [](int id) { return QStringLiteral("第%1章正文，之乎者也。").arg(id); };
    serverRow("wxhao", 810000, body(810000));
    for (int id = 810001; id < 810000 + titles.size(); ++id)
        serverRow("wx5", id, body(id));
    // Replies arrive 0.3 to 1.5 s late.
    TcpProxy proxy(server->port());
    proxy.setDelay(300ms, 1500ms, 7);
    config.serverPort = proxy.port();
    TForm2 &f = makeForm(true);

    // Clicks 0.2 to 0.3 s apart, some twice, while the event loop runs.
    const QStringList clicks = {"上卷", "下卷", "卷三", "上卷", "卷四", "卷五", "卷三"};
    int clicked = 0;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        clicker.setInterval(clicked % 2 ? 200 : 300);
        clickNode(f.TreeViewa, chapterNode(f, clicks[clicked]));
        if (++clicked == clicks.size()) clicker.stop();
    });
    clicker.start(0);
    ASSERT_TRUE(
        runEventsUntil([&] { return clicked == clicks.size() && !f.chapterFetchRunning(); }, 60s));

    // The reader shows the last click's chapter, under its caption.
    const int last = 810000 + int(titles.indexOf(clicks.last()));
    EXPECT_EQ(f.rc->Text(), body(last));
    EXPECT_EQ(f.curchapterid, last);
    EXPECT_EQ(f.GroupBox2->title(), "联网书　" + clicks.last());
    // Every cache file holds its own chapter, whole.
    ASSERT_TRUE(QFile::exists(QStringLiteral("data/%1.dbx").arg(last)));
    for (int id = 810000; id < 810000 + titles.size(); ++id) {
        SCOPED_TRACE(id);
        QFile file(QStringLiteral("data/%1.dbx").arg(id));
        if (!file.open(QIODevice::ReadOnly)) continue;
        EXPECT_TRUE(rtfIsWhole(file.readAll()));
        EXPECT_EQ(cachedText(id), body(id));
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ServerReaderTest, ACacheFileCutShortIsReplacedByTheWholeChapter) {
    serverRow("wx5", 810001, "下卷正文");
    QDir().mkpath("data");
    QFile cut("data/810001.dbx");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write("{\\rtf1\\ansi \\u29579?");
    cut.close();
    TForm2 &f = makeForm(true);
    clickNode(f.TreeViewa, chapterNode(f, "下卷"));
    waitForFetch(f);
    EXPECT_EQ(f.rc->Text(), "下卷正文");
    EXPECT_EQ(cachedText(810001), "下卷正文");
    QFile again("data/810001.dbx");
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_TRUE(rtfIsWhole(again.readAll()));
}

TEST_F(ServerReaderTest, AServerThatStopsAnsweringLeavesTheWindowFreeAndCanBeLeftAtOnce) {
    serverRow("wxhao", 810000, "上卷正文");
    writeCache(810001, "缓存的下卷", {0, 1});
    TForm2 &f = makeForm(true);
    clickNode(f.TreeViewa, chapterNode(f, "上卷"));
    waitForFetch(f);
    ASSERT_EQ(f.rc->Text(), "上卷正文"); // connected and fetched once
    ASSERT_TRUE(QFile::remove("data/810000.dbx"));

    {
        const ServerPause paused(*server);
        clickNode(f.TreeViewa, chapterNode(f, "上卷"));
        LoopWatch watch(10ms);
        EXPECT_TRUE(runEventsUntil([&] { return watch.ticks() >= 30; }, 20s));
        EXPECT_TRUE(f.chapterFetchRunning()); // the server still does not answer
        // What the user sees meanwhile: the hourglass, and what is being fetched.
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_TRUE(f.fetchStatus->isVisibleTo(&f));
        EXPECT_TRUE(f.fetchStatus->text().contains("上卷"));
        EXPECT_EQ(f.rc->Text(), "上卷正文"); // unchanged until the answer

        // A cached chapter opens meanwhile, and replaces the one under way.
        clickNode(f.TreeViewa, chapterNode(f, "下卷"));
        EXPECT_EQ(f.rc->Text(), "缓存的下卷");
        EXPECT_FALSE(f.chapterFetchRunning());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(f.fetchStatus->isVisibleTo(&f));

        clickNode(f.TreeViewa, chapterNode(f, "上卷"));
        EXPECT_TRUE(f.chapterFetchRunning());
    }
    // The server goes on: the first request's late answer is dropped, the last one shown.
    waitForFetch(f);
    EXPECT_EQ(f.rc->Text(), "上卷正文");
    EXPECT_EQ(f.GroupBox2->title(), "联网书　上卷");
    EXPECT_EQ(f.curchapterid, 810000);
    EXPECT_EQ(cachedText(810000), "上卷正文");

    // Stopped again with a fetch under way: the program closes at once, not after the
    // statement's read time-out.
    ASSERT_TRUE(QFile::remove("data/810000.dbx"));
    const ServerPause paused(*server);
    clickNode(f.TreeViewa, chapterNode(f, "上卷"));
    runEventsUntil([] { return false; }, 100ms);
    ASSERT_TRUE(f.chapterFetchRunning());
    const auto closing = std::chrono::steady_clock::now();
    windows = {};
    EXPECT_LT(std::chrono::steady_clock::now() - closing,
              std::chrono::seconds(kMySqlReadWriteTimeout));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ServerReaderTest, AfterTheServerRestartsTheFirstClickShowsTheChapter) {
    serverRow("wxhao", 810000, "上卷正文");
    serverRow("wx5", 810001, "下卷正文");
    TForm2 &f = makeForm(true);
    clickNode(f.TreeViewa, chapterNode(f, "上卷"));
    waitForFetch(f);
    ASSERT_EQ(f.rc->Text(), "上卷正文");

    server->restart(); // every session it had is gone
    clickNode(f.TreeViewa, chapterNode(f, "下卷"));
    waitForFetch(f);
    EXPECT_EQ(f.rc->Text(), "下卷正文");
    EXPECT_EQ(f.curchapterid, 810001);
}

} // namespace
