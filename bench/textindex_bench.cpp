// The full-text index on the full-size library (kelvaro-import --generate; KELVARO_FULLSIZE,
// default /work/fullsize, is only read), side by side with the scan in the same run.
//
// The working folder KELVARO_INDEX_DIR (default: a new one in the system's temporary folder,
// removed at the end) holds a copy of wxlb.dbx (searches write their result there), links to
// the other library files and the index. An index there that is fresh is reused; otherwise
// BM_Build writes it first. Build the index with its memory measured by the command itself:
//   /usr/bin/time -v build/kelvaro-import --index $KELVARO_INDEX_DIR
//
// Goals: a needle of 1-2 characters over the whole library: the ids in < 20 ms; the whole
// command < 200 ms for a rare needle, < 1 s for 之; 3+ characters: < 100 ms for a rare phrase,
// never slower than the scan. Every answer is compared with the scan's.
#include "app/program.h"
#include "platform/richedit.h"
#include "platform/sqlite_reader.h"
#include "platform/treeview.h"
#include "platform/widgets.h"
#include "search/fulltextscan.h"
#include "search/gaojiso.h"
#include "search/textindex.h"
#include "support/shownform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <ctime>
#include <random>
#include <thread>

namespace {

double secondsOf(const std::function<void()> &work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e9;
}

struct Workspace {
    QString from = qEnvironmentVariable("KELVARO_FULLSIZE", QStringLiteral("/work/fullsize"));
    QTemporaryDir temporary{QDir::tempPath() + QStringLiteral("/kelvaro-index-XXXXXX")};
    QString dir = qEnvironmentVariable("KELVARO_INDEX_DIR", temporary.path());

    Workspace() {
        if (!QFile::exists(from + "/wxlb.dbx"))
            qFatal("No full-size library in %s", qPrintable(from));
        QDir().mkpath(dir);
        if (!QFile::exists(path("wxlb.dbx"))) QFile::copy(from + "/wxlb.dbx", path("wxlb.dbx"));
        for (const char *name : {"kelva.dbx", "kelva2.dbx", "kxzd.dbx"})
            if (!QFileInfo(path(name)).exists()) QFile::link(from + "/" + name, path(name));
        QDir::setCurrent(dir);
    }
    QString path(const QString &name) const { return QDir(dir).filePath(name); }
    DatabaseFile first() const { return {path("kelva.dbx"), QString()}; }
    DatabaseFile second() const { return {path("kelva2.dbx"), Configuration().key2()}; }
    QString index() const { return textindex::pathBeside(path("kelva.dbx")); }
    bool fresh() const { return textindex::isFresh(index(), first(), second()); }
};

Workspace &workspace() {
    static Workspace w;
    return w;
}

// The process's CPU time (all its threads): beside the wall time, which a loaded machine
// stretches.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

FullTextRequest request(const QString &needle, const ScanScope &scope = {}, bool byVolume = false) {
    Workspace &w = workspace();
    FullTextRequest r;
    r.text = needle;
    r.scope = scope;
    r.byVolume = byVolume;
    r.nofodao = false;
    r.catalogue = {w.path("wxlb.dbx"), Configuration().key1()};
    r.first = w.first();
    r.second = w.second();
    r.threads = 2;
    return r;
}

std::vector<qint64> scan(FullTextRequest r) {
    r.useIndex = false;
    FullTextScan s(std::move(r), [] {});
    s.start();
    while (!s.finished())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (s.error()) qFatal("scan failed: %s", qPrintable(errorText(s.error())));
    return s.takeMatches();
}

qint64 peakRssKB() {
    QFile f("/proc/self/status");
    f.open(QIODevice::ReadOnly);
    const QByteArray s = f.readAll();
    const qsizetype at = s.indexOf("VmHWM:");
    return at < 0 ? 0 : s.mid(at + 6).trimmed().split(' ')[0].toLongLong();
}

// Writes the index when the working folder has none that is fresh.
void BM_Build(benchmark::State &state) {
    Workspace &w = workspace();
    for (auto _ : state) {
        if (w.fresh()) {
            state.SkipWithError("a fresh index is there already (reused)");
            return;
        }
        textindex::BuildStats stats;
        const double seconds =
            secondsOf([&] { stats = textindex::build(w.first(), w.second(), w.index()); });
        state.SetIterationTime(seconds);
        state.counters["index_GB"] = double(stats.indexBytes) / 1e9;
        state.counters["ratio_to_kelva"] =
            double(stats.indexBytes) / double(QFileInfo(w.path("kelva.dbx")).size());
        state.counters["batches"] = stats.batches;
        state.counters["lists"] = double(stats.grams);
        state.counters["process_peak_rss_MB"] = double(peakRssKB()) / 1024;
    }
}
BENCHMARK(BM_Build)->UseManualTime()->Iterations(1);

// One needle over the whole library, by category: the index's answer (its first search opens
// the index; then warm) against the scan (2 threads, warm), and the two answers compared.
void BM_Find(benchmark::State &state, const char *needle) {
    Workspace &w = workspace();
    if (!w.fresh()) qFatal("no fresh index in %s", qPrintable(w.dir));
    const FullTextRequest r = request(QString::fromUtf8(needle));
    for (auto _ : state) {
        textindex::forgetOpenIndex();
        std::optional<std::vector<qint64>> found;
        const double opening = secondsOf([&] { found = textindex::find(r); });
        double best = 1e9;
        for (int i = 0; i < 5; ++i)
            best = std::min(best, secondsOf([&] { found = textindex::find(r); }));
        scan(r); // warm
        std::vector<qint64> scanned;
        const double scanning = secondsOf([&] { scanned = scan(r); });
        state.SetIterationTime(best);
        state.counters["answered"] = found.has_value();
        state.counters["same_as_scan"] = found && *found == scanned;
        state.counters["matches"] = double(scanned.size());
        state.counters["first_search_ms"] = opening * 1e3;
        state.counters["index_ms"] = best * 1e3;
        state.counters["scan_ms"] = scanning * 1e3;
        state.counters["ratio_to_scan"] = best / scanning;
    }
}
BENCHMARK_CAPTURE(BM_Find, common_1, "之")->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Find, rare_1, "龘")->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Find, rare_2, "时习")->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Find, common_2, "之人")->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Find, rare_6, "人生自古誰無")->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Find, common_3, "不亦說")->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Find, brackets, "[[[")->UseManualTime()->Iterations(1);

// Random needles drawn from random bodies, random scopes and methods: index against scan.
void BM_Property(benchmark::State &state) {
    Workspace &w = workspace();
    if (!w.fresh()) qFatal("no fresh index in %s", qPrintable(w.dir));
    SqliteReader catalogue(w.path("wxlb.dbx"), Configuration().key1());
    SqliteReader first(w.path("kelva.dbx"), QString());
    std::vector<std::tuple<qint64, qint64, QString, QString, qint64>>
        chapters; // id fldb fl1 fl2 bid
    {
        SqliteRows rows(catalogue, "SELECT id,fldb,fl1,fl2,bid FROM zjlist");
        while (rows.step())
            chapters.emplace_back(rows.integer(0), rows.integer(1), rows.text(2), rows.text(3),
                                  rows.integer(4));
    }
    std::mt19937 random(42);
    for (auto _ : state) {
        int rounds = 0, same = 0, answered = 0;
        double indexSeconds = 0, scanSeconds = 0;
        while (rounds < int(state.range(0))) {
            const auto &[id, fldb, fl1, fl2, bid] = chapters[random() % chapters.size()];
            SqliteRows body(first,
                            QStringLiteral("SELECT body FROM wx%1 WHERE id=%2").arg(fldb).arg(id));
            if (!body.step()) continue;
            const QList<uint> text = body.text(0).toUcs4();
            if (text.isEmpty()) continue;
            const qsizetype start = qsizetype(random() % text.size());
            const qsizetype length =
                std::min<qsizetype>(1 + qsizetype(random() % 5), text.size() - start);
            const QString needle =
                QString::fromUcs4(reinterpret_cast<const char32_t *>(text.data() + start), length);
            ScanScope scope;
            scope.kind = ScanScopeKind(random() % 4);
            scope.section = fl1;
            scope.subcategory = fl2;
            scope.bookId = QString::number(bid);
            const FullTextRequest r = request(needle, scope, random() % 2);
            std::optional<std::vector<qint64>> found;
            indexSeconds += secondsOf([&] { found = textindex::find(r); });
            std::vector<qint64> scanned;
            scanSeconds += secondsOf([&] { scanned = scan(r); });
            ++rounds;
            answered += found.has_value();
            same += !found || *found == scanned;
            if (found && *found != scanned)
                qWarning("differs: \"%s\" scope %d %s/%s/%s: index %zu, scan %zu",
                         qPrintable(needle), int(scope.kind), qPrintable(fl1), qPrintable(fl2),
                         qPrintable(scope.bookId), found->size(), scanned.size());
        }
        state.SetIterationTime(indexSeconds);
        state.counters["rounds"] = rounds;
        state.counters["answered_by_index"] = answered;
        state.counters["same_as_scan"] = same;
        state.counters["index_s"] = indexSeconds;
        state.counters["scan_s"] = scanSeconds;
    }
}
BENCHMARK(BM_Property)->Arg(40)->UseManualTime()->Iterations(1);

// Answers the search dialog of the next full-text search: whole library, by category.
void answerDialog(TForm2 &f, const QString &text) {
    QTimer::singleShot(0, &f, [&f, text] {
        f.gjso->Edit1->setText(text);
        f.gjso->r1->setChecked(true);
        f.gjso->rr1->setChecked(true);
        f.gjso->Button1->click();
    });
}

struct WorkspaceFirst {
    WorkspaceFirst() { workspace(); }
};
struct Form : WorkspaceFirst, ShownForm {
    Form() { f.nofodao = false; }
};

// The whole command from OK to the result tree and count, with the index and, in the same
// iteration, without it (the index moved aside).
void BM_Command(benchmark::State &state, const char *needle) {
    Workspace &w = workspace();
    if (!w.fresh()) qFatal("no fresh index in %s", qPrintable(w.dir));
    Form shown;
    TForm2 &f = shown.f;
    const QString text = QString::fromUtf8(needle);
    double cpu = 0;
    const auto command = [&] {
        answerDialog(f, text);
        cpu = cpuSeconds();
        QElapsedTimer clock;
        const QMetaObject::Connection ok =
            QObject::connect(f.gjso, &QDialog::accepted, [&] { clock.start(); });
        f.N31Click();
        QApplication::processEvents();
        QObject::disconnect(ok);
        cpu = cpuSeconds() - cpu;
        return std::pair(double(clock.nsecsElapsed()) / 1e9, f.lwtxt->text());
    };
    command(); // warm, and the index opened
    for (auto _ : state) {
        const auto [indexed, indexedCount] = command();
        const double indexedCpu = cpu;
        const QString aside = w.index() + ".aside";
        QFile::rename(w.index(), aside);
        textindex::forgetOpenIndex();
        command(); // warm
        const auto [scanned, scannedCount] = command();
        QFile::rename(aside, w.index());
        state.SetIterationTime(indexed);
        state.counters["count"] = indexedCount.section(' ', 1, 1).toDouble();
        state.counters["same_count"] = indexedCount == scannedCount;
        state.counters["index_command_ms"] = indexed * 1e3;
        state.counters["index_command_cpu_ms"] = indexedCpu * 1e3;
        state.counters["scan_command_cpu_ms"] = cpu * 1e3;
        state.counters["scan_command_ms"] = scanned * 1e3;
        state.counters["ratio_to_scan"] = indexed / scanned;
    }
}
BENCHMARK_CAPTURE(BM_Command, rare, "时习")->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Command, common, "之")->UseManualTime()->Iterations(1);

} // namespace
