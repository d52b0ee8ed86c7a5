// The longest time the window cannot answer while the online edition fetches a chapter from a
// server whose replies arrive 2 s late (a delaying proxy in front of the private test server):
// the program's fetch, on the server connection's worker thread, against the same fetch made
// on the user-interface thread as the reader made it before (the baseline). The chapters are
// real ones of the full-size library (/work/fullsize, or the folder in KELVARO_FULLSIZE): one
// of the library's average length and the longest of the same body table. Goal: < 50 ms.
#include "app/program.h"
#include "platform/richedit.h"
#include "support/eventloop.h"
#include "support/library.h"
#include "support/mariadb_server.h"
#include "support/scripted.h"
#include "support/tcp_proxy.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace std::chrono_literals;

constexpr auto kServerDelay = 2000ms;
constexpr int kTypical = 810000; // served from wxhao
constexpr int kLongest = 810001; // served from wx5

struct Chapter {
    int sourceId = 0;
    QString body;
};

QString fullSizeFolder() {
    const QString chosen = qEnvironmentVariable("KELVARO_FULLSIZE");
    return chosen.isEmpty() ? QStringLiteral("/work/fullsize") : chosen;
}

// One chapter of the full-size library's first body table, chosen by `order`.
Chapter fullSizeChapter(const QString &order) {
    TUniConnection text;
    text.ProviderName = QStringLiteral("SQLite");
    text.Database = QDir(fullSizeFolder()).filePath(QStringLiteral("kelva.dbx"));
    TUniQuery q(&text);
    q.SQL.Add(QStringLiteral("select id, body from wx1 order by ") + order + " limit 1");
    q.Open();
    if (q.Eof()) return {};
    return {q.FieldByName(QStringLiteral("id")).AsInteger(),
            q.FieldByName(QStringLiteral("body")).AsString()};
}

// The private server with the two chapters, the proxy in front of it, and the online edition
// shown over a one-book catalogue, connected.
struct Setup {
    QTemporaryDir dir;
    Chapter typical, longest;
    Configuration config;
    std::unique_ptr<TcpProxy> proxy;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    KelvaroWindows windows;
    QString error;

    Setup() {
        if (!QFile::exists(QDir(fullSizeFolder()).filePath(QStringLiteral("kelva.dbx")))) {
            error = QStringLiteral("no full-size library in ") + fullSizeFolder();
            return;
        }
        typical = fullSizeChapter(
            QStringLiteral("abs(length(body) - (select avg(length(body)) from wx1))"));
        longest = fullSizeChapter(QStringLiteral("length(body) desc"));
        QDir::setCurrent(dir.path());
        TestLibrary library;
        library.addBook({81, "联网书", "", "", "集部", "别集", 2, 0, ""});
        library.addChapter(kTypical, 81, "平常的一卷", 5, "集部", "别集");
        library.addChapter(kLongest, 81, "最长的一卷", 5, "集部", "别集");

        MariaDbServer &server = MariaDbServer::shared();
        server.prepareProgramDatabase(config);
        auto root = server.root(config.serverDatabase());
        DbSession &s = root->session();
        s.execute(QStringLiteral("REPLACE INTO wxhao (id, body) VALUES (%1, '%2')")
                      .arg(kTypical)
                      .arg(s.escapeText(typical.body)));
        s.execute(QStringLiteral("REPLACE INTO wx5 (id, body) VALUES (%1, '%2')")
                      .arg(kLongest)
                      .arg(s.escapeText(longest.body)));
        proxy = std::make_unique<TcpProxy>(server.port());
        config = server.configuration(config);
        config.serverPort = proxy->port();

        FormOptions o;
        o.onlineedition = true;
        o.config = config;
        o.settingsPath = QDir::current().filePath(QStringLiteral("Kelvaro.ini"));
        o.dialogs = &dialogs;
        o.shell = &shell;
        windows = createWindows(o);
        windows.Form2->show();
        // The splash closes once the background connect has reported.
        if (!runEventsUntil(
                [&] {
                    return windows.Form3->st->text() == QLatin1String("OK") &&
                           !windows.Form3->isVisible();
                },
                30s))
            error = QStringLiteral("the server connect did not succeed");
        proxy->setDelay(kServerDelay); // from now on every reply is late
    }
    ~Setup() {
        windows = {};
        stopSharedMariaDbServer();
    }
};

std::unique_ptr<Setup> &setupSlot() {
    static std::unique_ptr<Setup> s;
    return s;
}

// Built at the first use; the windows and the server go while the application still exists.
Setup &setup() {
    auto &s = setupSlot();
    if (!s) {
        s = std::make_unique<Setup>();
        qAddPostRoutine([] { setupSlot().reset(); });
    }
    return *s;
}

// The reader's former fetch, on the user-interface thread: its own query on mysqla, the
// statement run where the window's messages wait, the text set and marked and cached.
void fetchOnTheWindowThread(TForm2 &f, int id) {
    TUniQuery q3(&f.mysqla);
    q3.SQL.Add(QStringLiteral("select * from %1 where id='%2' limit 1")
                   .arg(id > 810000 ? QStringLiteral("wx5") : QStringLiteral("wxhao"))
                   .arg(id));
    QCoreApplication::processEvents();
    q3.Open();
    QCoreApplication::processEvents();
    if (!q3.Eof()) {
        f.rc->Clear();
        f.curchapterid = q3.FieldByName(QStringLiteral("id")).AsInteger();
        f.rc->SetText(q3.FieldByName(QStringLiteral("body")).AsString());
        QCoreApplication::processEvents();
        f.jialanse();
        QDir().mkpath(QStringLiteral("data"));
        f.rc->SaveToFile(QStringLiteral("data/%1.dbx").arg(id));
    }
}

void BM_OnlineFetch(benchmark::State &state) {
    Setup &s = setup();
    if (!s.error.isEmpty()) {
        state.SkipWithError(s.error.toUtf8().constData());
        return;
    }
    TForm2 &f = *s.windows.Form2;
    const bool onWorker = state.range(0) == 1;
    const int id = state.range(1) == 0 ? kTypical : kLongest;
    const Chapter &chapter = id == kTypical ? s.typical : s.longest;
    std::chrono::milliseconds longestStall{0};
    for (auto _ : state) {
        QFile::remove(QStringLiteral("data/%1.dbx").arg(id)); // fetched, not read from the cache
        f.rc->SetText(QStringLiteral("别的"));
        f.curchapterid = 0;
        QApplication::processEvents();
        bool asked = false;
        bool done = false;
        LoopWatch watch(1ms);
        const auto started = std::chrono::steady_clock::now();
        QTimer::singleShot(0, [&] {
            asked = true;
            if (onWorker) {
                f.chanrlw(1, id);
            } else {
                fetchOnTheWindowThread(f, id);
                done = true;
            }
        });
        const bool finished = runEventsUntil(
            [&] { return asked && (onWorker ? !f.chapterFetchRunning() : done); }, 60s);
        watch.finish();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        if (!finished || f.curchapterid != id || f.rc->TextLength() < chapter.body.size() / 2) {
            state.SkipWithError("the chapter was not shown");
            return;
        }
        longestStall = std::max(longestStall, watch.longestGap());
    }
    state.counters["longest_stall_ms"] = double(longestStall.count());
    state.counters["chars"] = double(chapter.body.size());
    state.SetLabel(
        (onWorker ? std::string("worker thread, ") : std::string("baseline: window thread, ")) +
        (id == kTypical ? "average chapter" : "longest chapter"));
}

} // namespace

// {0: the former fetch on the window thread, 1: the program's}, {0: average, 1: longest}.
BENCHMARK(BM_OnlineFetch)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
