#include "app/settings.h"
#include "bookmarks/bookmark_fixture.h"
#include "platform/inifile.h"
#include "support/child.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSessionManager>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <iterator>

namespace {

const QString kRowColumns = "id||':'||bid||':'||zj||':'||fl2||':'||shu||':'||selsart||':'||t";

class LastReadTest : public BookmarkTest {
  protected:
    QString stored(const QString &key) {
        return IniFile(settingsPath()).ReadString(kSettingsSection, key, "(none)");
    }
    QString lastReadRows() {
        return catalogueValue("select group_concat(" + kRowColumns + ", ' ') from bookmark2");
    }
};

TEST_F(LastReadTest, TheChapterReadLastReopensAfterTwoRestarts) {
    TForm2 &f = start();
    openChapter(f, "甲", "卷一");
    f.rc->Select(300, 0);
    f.soci = "甲";
    quit();
    EXPECT_EQ(lastReadRows(), "12345:1:卷一:别集:甲:300:1709280000");
    EXPECT_EQ(stored("最后浏览"), "12345");
    EXPECT_EQ(stored("最后检索"), "甲");

    // A run that reads nothing and searches nothing keeps what the first one stored.
    now = now.addDays(1);
    TForm2 &g = start();
    EXPECT_EQ(g.soci, "甲");
    g.soci.clear();
    quit();
    EXPECT_EQ(lastReadRows(), "12345:1:卷一:别集:甲:300:1709280000");
    EXPECT_EQ(stored("最后浏览"), "12345");
    EXPECT_EQ(stored("最后检索"), "甲");

    TForm2 &h = start();
    const int itemsBefore = int(h.menu("N89")->actions().size());
    h.action("lastsee")->trigger(); // "末次浏览", through the menu
    EXPECT_EQ(selectedPath(h), QStringList({"集部", "别集", "甲", "卷一"}));
    EXPECT_EQ(h.rc->Text(), shownVolumeOne());
    EXPECT_EQ(h.rc->SelStart(), 300);
    EXPECT_EQ(h.rc->Text().mid(300, 2), shownVolumeOne().mid(300, 2));
    EXPECT_TRUE(keyboardIn(h, h.TreeViewa));
    // The item that did it is gone again.
    EXPECT_EQ(h.menu("N89")->actions().size(), itemsBefore);
    EXPECT_EQ(h.findChild<QAction *>("lastsee12345"), nullptr);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(LastReadTest, AHeaderShownAfterTheChapterKeepsTheChapterWithTheHeadersCaret) {
    TForm2 &f = start();
    openChapter(f, "甲", "卷二");
    clickNode(f.TreeViewa, childNode(subcategoryNode(f, "集部", "别集"), "乙"));
    ASSERT_EQ(f.rc->Text(), "乙");
    f.rc->Select(1, 0);
    quit();
    EXPECT_EQ(lastReadRows(), "12346:1:卷二:别集:甲:1:1709280000");
    EXPECT_EQ(stored("最后浏览"), "12346");
    EXPECT_EQ(stored("最后检索"), "(none)");
}

TEST_F(LastReadTest, NothingHappensWhenTheStoredIdNamesNoRow) {
    library->exec("wxlb.dbx", "insert into bookmark2 (id,bid,zj,fl2,shu,selsart,t) values "
                              "(12361,2,'下','别集','乙',1,1)");
    const std::optional<QString> values[] = {
        std::nullopt, "", "99999", "12361 or 1=1", "12361;drop table bookmark2", "-12361",
    };
    for (const std::optional<QString> &value : values) {
        SCOPED_TRACE(value.value_or("(no key)").toStdString());
        QFile::remove(settingsPath());
        if (value) IniFile(settingsPath()).WriteString(kSettingsSection, "最后浏览", *value);
        TForm2 &f = start();
        openChapter(f, "甲", "卷二");
        f.lastseeClick();
        EXPECT_EQ(f.rc->Text(), "卷二正文");
        EXPECT_EQ(selectedPath(f), QStringList({"集部", "别集", "甲", "卷二"}));
        EXPECT_TRUE(dialogs.messages.isEmpty());
        f.curchapterid = 0; // so that this run's exit stores nothing
    }
    EXPECT_EQ(lastReadRows(), "12361:2:下:别集:乙:1:1");
}

TEST_F(LastReadTest, AnErrorWhileSavingSkipsTheRestAndTheProgramStillEnds) {
    TForm2 &f = start();
    openChapter(f, "甲", "卷二");
    f.soci = "乙";
    library->exec("wxlb.dbx", "alter table bookmark2 rename to bookmark2_gone");
    quit();
    EXPECT_EQ(stored("最后浏览"), "(none)");
    EXPECT_EQ(stored("最后检索"), "(none)");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(LastReadTest, TheCatalogueIsOpenedWithARollbackJournalAndFullSync) {
    // What keeps the bookmark tables whole when the program is killed or the power fails
    // mid-write: SQLite's rollback journal, synced before and after each change.
    TForm2 &f = start();
    openChapter(f, "甲", "卷二");
    TUniQuery pragma(&f.ac1);
    const auto value = [&](const QString &sql) {
        pragma.SQL.SetText(sql);
        pragma.Open();
        const QString v = pragma.Field(0).AsString();
        pragma.Close();
        return v;
    };
    EXPECT_EQ(value("PRAGMA journal_mode"), "delete");
    EXPECT_EQ(value("PRAGMA synchronous"), "2"); // FULL
}

TEST_F(LastReadTest, TheEndOfTheDesktopSessionSavesWhileTheWindowStillLives) {
    auto *session = qApp->findChild<QSessionManager *>();
    ASSERT_NE(session, nullptr) << "the application has no session manager";
    TForm2 &f = start();
    openChapter(f, "甲", "卷一");
    f.rc->Select(7, 0);
    emit qApp->commitDataRequest(*session);
    EXPECT_EQ(lastReadRows(), "12345:1:卷一:别集:甲:7:1709280000");
    EXPECT_EQ(stored("最后浏览"), "12345");
}

// ---- the program ended from outside, in a process of its own ----

// Reads 卷一 of 甲 with the caret at the given position, then runs the program's loop. With
// "modal", a confirmation box ("清空书签") is open when the signal comes.
int readThenWait(const QStringList &arguments) {
    ScriptedDialogs scripted;
    QtDialogs real;
    RecordingShell shell;
    const bool modal = arguments.value(1) == "modal";
    FormOptions options;
    options.dialogs = modal ? static_cast<Dialogs *>(&real) : &scripted;
    options.shell = &shell;
    options.settingsPath = QDir::current().filePath(kSettingsFileName);
    KelvaroWindows windows = createWindows(options);
    TForm2 &f = *windows.Form2;
    f.show(); // the first show puts the welcome text up: the chapter comes after it
    TTreeNode *sub = subcategoryNode(f, "集部", "别集");
    sub->Expand();
    TTreeNode *book = childNode(sub, "甲");
    book->Expand();
    clickNode(f.TreeViewa, childNode(book, "卷一"));
    f.rc->Select(arguments.value(0).toInt(), 0);
    f.soci = "乙";
    const auto ready = [] {
        std::puts("ready");
        std::fflush(stdout);
    };
    QTimer::singleShot(0, &f, [&f, modal, ready] {
        if (!modal) return ready();
        QTimer::singleShot(0, ready); // runs inside the confirmation's own loop
        f.N93Click();
    });
    return runWindows(windows);
}
const ChildEntry readThenWaitEntry("read-then-wait", &readThenWait);

TEST_F(LastReadTest, EndedBySignalTheProgramStillSavesThePosition) {
    library->exec("wxlb.dbx", "insert into bookmark (id,bid,zj,fl2,shu,selsart,t) values "
                              "(12361,2,'下','别集','乙',1,1)");
    const struct {
        const char *name;
        int signal;
        bool modal;
    } cases[] = {
        {"SIGTERM (logout, shutdown)", SIGTERM, false},
        {"SIGHUP", SIGHUP, false},
        {"SIGINT", SIGINT, false},
        {"SIGTERM with a confirmation open", SIGTERM, true},
    };
    int caret = 70;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++caret;
        QFile::remove(settingsPath());
        const auto child = startChild("read-then-wait", dir.path(),
                                      {QString::number(caret), c.modal ? "modal" : ""});
        ASSERT_TRUE(waitForLine(*child, "ready")) << child->readAllStandardError().toStdString();
        ::kill(pid_t(child->processId()), c.signal);
        ASSERT_TRUE(child->waitForFinished(30000));
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child->exitCode(), 0);
        EXPECT_EQ(catalogueValue("select id||':'||selsart from bookmark2"),
                  "12345:" + QString::number(caret));
        EXPECT_EQ(stored("最后浏览"), "12345");
        EXPECT_EQ(stored("最后检索"), "乙");
        // The confirmation was never answered: the bookmarks are all there.
        EXPECT_EQ(catalogueValue("select count(*) from bookmark"), "1");
    }
}

// Adds bookmarks for one chapter after another, as fast as it can, until it is killed.
int addBookmarksForever(const QStringList &) {
    ScriptedDialogs dialogs;
    RecordingShell shell;
    FormOptions options;
    options.dialogs = &dialogs;
    options.shell = &shell;
    options.settingsPath = QDir::current().filePath(kSettingsFileName);
    KelvaroWindows windows = createWindows(options);
    TForm2 &f = *windows.Form2;
    f.rc->SetText(QString(200, QChar(0x6587)));
    const int chapters[] = {12345, 12346, 12347, 12360, 12361, 12370, 12381, 12382, 12391};
    for (int i = 0;; ++i) {
        f.curchapterid = chapters[i % std::size(chapters)];
        f.rc->Select(i % 200, 0);
        f.N90Click();
        if (i == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
const ChildEntry addBookmarksForeverEntry("add-bookmarks-forever", &addBookmarksForever);

TEST_F(LastReadTest, AKillWhileAddingBookmarksLeavesTheTableSound) {
    const QString journal = file("wxlb.dbx-journal");
    int killedMidWrite = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const auto child = startChild("add-bookmarks-forever", dir.path());
        ASSERT_TRUE(waitForLine(*child, "ready")) << child->readAllStandardError().toStdString();
        QThread::usleep(QRandomGenerator::global()->bounded(1000, 40000));
        ::kill(pid_t(child->processId()), SIGKILL);
        ASSERT_TRUE(child->waitForFinished(30000));
        ASSERT_EQ(child->exitStatus(), QProcess::CrashExit);
        if (QFile(journal).size() > 0) ++killedMidWrite; // a hot journal: mid-transaction

        // Opening rolls a half-written change back; what remains is whole.
        auto catalogue = openSqlite(file("wxlb.dbx"), config.key1());
        EXPECT_EQ(scalar(*catalogue, "PRAGMA integrity_check"), "ok");
        const QString rows = scalar(*catalogue, "select count(*) from bookmark");
        EXPECT_GE(rows.toInt(), 1);
        EXPECT_LE(rows.toInt(), 9);
        // Every row is a complete copy of its chapter's catalogue row and its book's title.
        EXPECT_EQ(scalar(*catalogue,
                         "select count(*) from bookmark b join zjlist z on z.id=b.id "
                         "join wxlb w on w.id=z.bid where b.bid=z.bid and b.zj=z.zj and "
                         "b.fldb=z.fldb and b.fl1=z.fl1 and b.fl2=z.fl2 and b.shu=w.a1 and "
                         "b.selsart between 0 and 199 and b.t>0"),
                  rows);
    }
    // Not a condition of soundness, but the test means something only if some kills landed
    // in the middle of a write.
    std::printf("killed mid-write in %d of 12 rounds\n", killedMidWrite);
    EXPECT_GT(killedMidWrite, 0);
}

} // namespace
