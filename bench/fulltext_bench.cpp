// Searches on the full-size library (kelvaro-import --generate; KELVARO_FULLSIZE, default
// /work/fullsize, is only read): the full-text scan against `LC_ALL=C grep -F -c` over the
// same bodies exported to one file (one body per line, its line breaks made spaces, so grep's
// count is the number of matching chapters), with the page cache warm and, once, cold; the
// scan on one core and on two, by volume, of the encrypted second database alone, and as a
// straightforward port would do it; writing the result of a search for 之; the whole command
// with the window's longest stall and the scan's memory; and the three catalogue searches.
//
// Goals: one core ≤ 1.0 × grep (rare needle), two cores ≤ 0.65 × grep, 之 ≤ 0.6 × grep,
// kelva2.dbx ≥ 0.35 GB/s, the result of 之 (tmpid, both chaxun, loadtree) < 1 s, by volume
// ≤ 1.8 × by category, each catalogue search < 200 ms.
//
// The working folder (a copy of wxlb.dbx, links to the text databases, the export) lives in
// KELVARO_BENCH_DIR (default: the system's temporary folder) and is removed at the end. With
// KELVARO_BENCH_EXPORT the export is kept in that file and reused by later runs.
#include "app/program.h"
#include "catalogue/nodedata.h"
#include "platform/richedit.h"
#include "platform/sqlite_reader.h"
#include "platform/treeview.h"
#include "platform/widgets.h"
#include "search/fulltextscan.h"
#include "search/gaojiso.h"
#include "search/searchsql.h"
#include "support/eventloop.h"
#include "support/shownform.h"
#include "tools/chineseconversion.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

const char *const kRare = "时习";                  // about 170 chapters
const char *const kCommon = "之";                  // nearly every chapter
const char *const kSixCharacters = "人生自古誰無"; // about 100 chapters

QString sourceDir() {
    return qEnvironmentVariable("KELVARO_FULLSIZE", QStringLiteral("/work/fullsize"));
}

double secondsOf(const std::function<void()> &work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e9;
}

// The process's CPU time: beside the wall time, which a loaded machine stretches.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Drops a file's pages from the page cache (only this file's).
void evict(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

struct Workspace {
    QTemporaryDir dir{qEnvironmentVariable("KELVARO_BENCH_DIR", QDir::tempPath()) +
                      QStringLiteral("/kelvaro-fulltext-XXXXXX")};
    QString exportPath;
    qint64 exportBytes = 0;

    Workspace() {
        const QString from = sourceDir();
        if (!QFile::exists(from + "/wxlb.dbx"))
            qFatal("No full-size library in %s", qPrintable(from));
        QFile::copy(from + "/wxlb.dbx", path("wxlb.dbx"));
        for (const char *name : {"kelva.dbx", "kelva2.dbx", "kxzd.dbx"})
            QFile::link(from + "/" + name, path(name));
        QDir::setCurrent(dir.path());
    }
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    // Every body of both text databases, one per line.
    void exportBodies() {
        if (!exportPath.isEmpty()) return;
        exportPath = qEnvironmentVariable("KELVARO_BENCH_EXPORT", path("bodies.txt"));
        if (QFileInfo(exportPath).size() > 0) {
            QFile in(exportPath);
            in.open(QIODevice::ReadOnly);
            exportBytes = in.size();
            return;
        }
        QFile out(exportPath);
        out.open(QIODevice::WriteOnly);
        const auto write = [&](SqliteReader &db, const QString &table) {
            SqliteRows rows(db, "SELECT body FROM " + table);
            while (rows.step()) {
                QByteArray body(rows.bytes(0).data(), qsizetype(rows.bytes(0).size()));
                body.replace('\n', ' ');
                body.append('\n');
                out.write(body);
                exportBytes += body.size();
            }
        };
        SqliteReader first(path("kelva.dbx"), QString());
        QStringList tables;
        {
            SqliteRows names(first, "SELECT name FROM sqlite_master WHERE type='table' AND name "
                                    "LIKE 'wx%' ORDER BY name");
            while (names.step())
                tables << names.text(0);
        }
        for (const QString &table : tables)
            write(first, table);
        SqliteReader second(path("kelva2.dbx"), Configuration().key2());
        write(second, "wx");
        out.close();
    }
};

Workspace &workspace() {
    static Workspace w;
    return w;
}

struct GrepResult {
    double seconds = 0;
    qint64 count = 0;
};

GrepResult grep(const QString &needle) {
    Workspace &w = workspace();
    w.exportBodies();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    process.setProcessEnvironment(env);
    GrepResult r;
    r.seconds = secondsOf([&] {
        process.start("grep", {"-F", "-c", needle, w.exportPath});
        process.waitForFinished(-1);
    });
    r.count = process.readAllStandardOutput().trimmed().toLongLong();
    return r;
}

struct ScanResult {
    double seconds = 0;
    double cpuSeconds = 0; // of the whole process, all threads: what the load leaves aside
    size_t matches = 0;
    FullTextScan::Stats stats;
};

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The machine's load over the last minute: the numbers mean little without it.
double loadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

FullTextRequest request(const QString &needle, bool byVolume, int threads) {
    Workspace &w = workspace();
    const Configuration config;
    FullTextRequest r;
    r.text = needle;
    r.byVolume = byVolume;
    r.nofodao = false; // the whole library, as grep reads it
    r.catalogue = {w.path("wxlb.dbx"), config.key1()};
    r.first = {w.path("kelva.dbx"), QString()};
    r.second = {w.path("kelva2.dbx"), config.key2()};
    r.threads = threads;
    return r;
}

ScanResult scan(FullTextRequest r) {
    ScanResult result;
    std::unique_ptr<FullTextScan> s;
    const double cpuBefore = processCpuSeconds();
    result.seconds = secondsOf([&] {
        s = std::make_unique<FullTextScan>(std::move(r), [] {});
        s->start();
        while (!s->finished())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    result.cpuSeconds = processCpuSeconds() - cpuBefore;
    if (s->error()) qFatal("scan failed: %s", qPrintable(errorText(s->error())));
    result.matches = s->takeMatches().size();
    result.stats = s->stats();
    return result;
}

void report(benchmark::State &state, const ScanResult &r) {
    const auto &st = r.stats;
    state.counters["matches"] = double(r.matches);
    state.counters["GB"] = double(st.bytes[0] + st.bytes[1]) / 1e9;
    state.counters["GB/s"] = double(st.bytes[0] + st.bytes[1]) / 1e9 / r.seconds;
    state.counters["cpu_s"] = r.cpuSeconds;
    state.counters["load1"] = loadAverage();
    state.counters["plan_s"] = double(st.planNanos) / 1e9;
    state.counters["read1_cpu_s"] = double(st.readNanos[0]) / 1e9;
    state.counters["match1_cpu_s"] = double(st.matchNanos[0]) / 1e9;
    state.counters["read2_cpu_s"] = double(st.readNanos[1]) / 1e9;
    state.counters["match2_cpu_s"] = double(st.matchNanos[1]) / 1e9;
}

std::map<std::string, double> g_oneCore; // needle -> seconds, from BM_ScanByCategory/1

// The scan against grep, in the same iteration, warm.
void BM_ScanByCategory(benchmark::State &state, const char *needle, int threads) {
    const QString text = QString::fromUtf8(needle);
    grep(text); // the export exists and both files are in the page cache
    scan(request(text, false, threads));
    for (auto _ : state) {
        const GrepResult g = grep(text);
        const ScanResult r = scan(request(text, false, threads));
        state.SetIterationTime(r.seconds);
        report(state, r);
        state.counters["grep_s"] = g.seconds;
        state.counters["grep_count"] = double(g.count);
        state.counters["ratio_to_grep"] = r.seconds / g.seconds;
        if (threads == 1) g_oneCore[needle] = r.seconds;
        if (threads == 2 && g_oneCore.count(needle))
            state.counters["ratio_to_one_core"] = r.seconds / g_oneCore[needle];
    }
}
BENCHMARK_CAPTURE(BM_ScanByCategory, rare_one_core, kRare, 1)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ScanByCategory, rare_two_cores, kRare, 2)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ScanByCategory, common_two_cores, kCommon, 2)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ScanByCategory, six_two_cores, kSixCharacters, 2)
    ->UseManualTime()
    ->Iterations(1);

// One statement per chapter against the by-category scan, same needle, same run.
void BM_ScanByVolume(benchmark::State &state) {
    const QString text = QString::fromUtf8(kRare);
    for (auto _ : state) {
        const ScanResult byCategory = scan(request(text, false, 2));
        const ScanResult r = scan(request(text, true, 2));
        state.SetIterationTime(r.seconds);
        report(state, r);
        state.counters["by_category_s"] = byCategory.seconds;
        state.counters["ratio_to_by_category"] = r.seconds / byCategory.seconds;
    }
}
BENCHMARK(BM_ScanByVolume)->UseManualTime()->Iterations(1);

// The encrypted second database alone (a catalogue without body tables), against a plain
// copy of it: the difference is the decryption.
void BM_SecondDatabase(benchmark::State &state) {
    Workspace &w = workspace();
    const Configuration config;
    const QString catalogue = w.path("second-only.dbx");
    const QString plain = w.path("kelva2-plain.dbx");
    if (!QFile::exists(catalogue)) {
        QFile::copy(w.path("wxlb.dbx"), catalogue);
        TUniConnection c;
        c.ProviderName = "SQLite";
        c.Database = catalogue;
        c.SpecificOptions.insert("EncryptionKey", config.key1());
        c.session().execute("delete from fldb");
        // The connection may not create files; an empty file is an empty database.
        QFile(plain).open(QIODevice::WriteOnly);
        TUniConnection second;
        second.ProviderName = "SQLite";
        second.Database = w.path("kelva2.dbx");
        second.SpecificOptions.insert("EncryptionKey", config.key2());
        second.session().execute("ATTACH DATABASE '" + plain +
                                 "' AS plain KEY ''; SELECT sqlcipher_export('plain'); "
                                 "DETACH DATABASE plain;");
    }
    for (auto _ : state) {
        FullTextRequest r = request(QString::fromUtf8(kRare), false, 2);
        r.catalogue.path = catalogue;
        scan(r); // warm
        const ScanResult encrypted = scan(r);
        r.second = {plain, QString()};
        scan(r);
        const ScanResult decrypted = scan(r);
        state.SetIterationTime(encrypted.seconds);
        report(state, encrypted);
        state.counters["plain_copy_s"] = decrypted.seconds;
        state.counters["plain_copy_GB/s"] =
            double(decrypted.stats.bytes[1]) / 1e9 / decrypted.seconds;
        state.counters["decryption_share"] = 1.0 - decrypted.seconds / encrypted.seconds;
        state.counters["plain_copy_cpu_s"] = decrypted.cpuSeconds;
        // Body bytes per second of processor time, which the machine's load does not change.
        state.counters["GB_per_cpu_s"] =
            double(encrypted.stats.bytes[1]) / 1e9 / encrypted.cpuSeconds;
        // The same run's baselines: the scan of the whole library (nearly all of it the plain
        // kelva.dbx) and grep over the exported bodies.
        const QString text = QString::fromUtf8(kRare);
        const ScanResult whole = scan(request(text, false, 2));
        const GrepResult g = grep(text);
        state.counters["whole_library_GB/s"] =
            double(whole.stats.bytes[0] + whole.stats.bytes[1]) / 1e9 / whole.seconds;
        state.counters["grep_GB/s"] = double(w.exportBytes) / 1e9 / g.seconds;
    }
}
BENCHMARK(BM_SecondDatabase)->UseManualTime()->Iterations(1);

// How a straightforward port reads: every body as a QString through the shared query, the
// text's contains(), messages pumped after every row. One core, against the scan on one.
void BM_StraightforwardPort(benchmark::State &state) {
    Workspace &w = workspace();
    const QString text = QString::fromUtf8(kRare);
    for (auto _ : state) {
        const ScanResult ours = scan(request(text, false, 1));
        size_t matches = 0;
        const double seconds = secondsOf([&] {
            TUniConnection catalogue, first, second;
            for (auto [c, file, key] :
                 {std::tuple{&catalogue, "wxlb.dbx", Configuration().key1()},
                  std::tuple{&first, "kelva.dbx", QString()},
                  std::tuple{&second, "kelva2.dbx", Configuration().key2()}}) {
                c->ProviderName = "SQLite";
                c->Database = w.path(file);
                if (!key.isEmpty()) c->SpecificOptions.insert("EncryptionKey", key);
            }
            TUniQuery b(&catalogue), a(&first);
            b.SQL.Add("SELECT * FROM fldb ");
            for (b.Open(); !b.Eof(); b.Next()) {
                a.SQL.Clear();
                a.SQL.Add("SELECT id,body,bid FROM wx" + b.FieldByName("id").AsString());
                for (a.Open(); !a.Eof(); a.Next()) {
                    if (a.FieldByName("body").AsString().contains(text)) ++matches;
                    QApplication::processEvents();
                }
            }
            TUniQuery s(&second);
            s.SQL.Add("SELECT id,body,bid FROM wx");
            for (s.Open(); !s.Eof(); s.Next()) {
                if (s.FieldByName("body").AsString().contains(text)) ++matches;
                QApplication::processEvents();
            }
        });
        state.SetIterationTime(seconds);
        state.counters["matches"] = double(matches);
        state.counters["our_scan_s"] = ours.seconds;
        state.counters["ratio_to_our_scan"] = seconds / ours.seconds;
    }
}
BENCHMARK(BM_StraightforwardPort)->UseManualTime()->Iterations(1);

// Answers the search dialog of the next full-text search: whole library, by category.
void answerDialog(TForm2 &f, const QString &text) {
    QTimer::singleShot(0, &f, [&f, text] {
        f.gjso->Edit1->setText(text);
        f.gjso->r1->setChecked(true);
        f.gjso->rr1->setChecked(true);
        f.gjso->Button1->click();
    });
}

// The windows, opened in the working folder, searching the whole library.
struct WorkspaceFirst {
    WorkspaceFirst() { workspace(); }
};
struct Form : WorkspaceFirst, ShownForm {
    Form() { f.nofodao = false; }
};

// Peak memory of the process while `work` runs, sampled every 2 ms: anonymous memory (the
// heap) and file pages mapped in, in MB above what they were before.
struct MemoryPeak {
    double anonymousMB = 0, fileMB = 0;
};
qint64 statusKB(const QByteArray &status, const char *key) {
    const qsizetype at = status.indexOf(key);
    return at < 0 ? 0
                  : status.mid(at + qsizetype(strlen(key))).trimmed().split(' ')[0].toLongLong();
}
MemoryPeak memoryDuring(const std::function<void()> &work) {
    const auto read = [] {
        QFile f("/proc/self/status");
        f.open(QIODevice::ReadOnly);
        const QByteArray s = f.readAll();
        return std::pair{statusKB(s, "RssAnon:"), statusKB(s, "RssFile:")};
    };
    const auto before = read();
    std::atomic<bool> done{false};
    MemoryPeak peak;
    std::thread sampler([&] {
        while (!done) {
            const auto now = read();
            peak.anonymousMB = std::max(peak.anonymousMB, double(now.first - before.first) / 1024);
            peak.fileMB = std::max(peak.fileMB, double(now.second - before.second) / 1024);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    work();
    done = true;
    sampler.join();
    return peak;
}

// The whole command, from OK to the result tree and count shown, with the longest time the
// window's event loop went without running (a 5 ms timer's longest gap) and the memory.
void BM_Command(benchmark::State &state, const char *needle) {
    Form shown;
    TForm2 &f = shown.f;
    const QString text = QString::fromUtf8(needle);
    answerDialog(f, text);
    f.N31Click(); // warm
    for (auto _ : state) {
        std::optional<LoopWatch> watch;
        answerDialog(f, text);
        double seconds = 0;
        const MemoryPeak peak = memoryDuring([&] {
            // The watch starts when the dialog is answered: from OK on.
            QTimer::singleShot(0, &f, [&] { watch.emplace(); });
            QElapsedTimer clock;
            const QMetaObject::Connection ok =
                QObject::connect(f.gjso, &QDialog::accepted, [&] { clock.start(); });
            f.N31Click();
            QApplication::processEvents();
            seconds = double(clock.nsecsElapsed()) / 1e9;
            QObject::disconnect(ok);
        });
        state.SetIterationTime(seconds);
        state.counters["count"] = f.lwtxt->text().section(' ', 1, 1).toDouble();
        state.counters["longest_stall_ms"] = double(watch->longestGap().count());
        state.counters["timer_ticks"] = double(watch->ticks());
        state.counters["peak_heap_MB"] = peak.anonymousMB;
        state.counters["peak_mapped_file_MB"] = peak.fileMB;
    }
}
BENCHMARK_CAPTURE(BM_Command, rare, kRare)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Command, common, kCommon)->UseManualTime()->Iterations(1);

// Writing the result of 之 (about 280,000 ids), step by step: the ids into tmpid, both
// chaxun, loadtree and the count. The baseline, in the same iteration, writes as the
// statements read one after another: each in a transaction of its own, the books through
// the join of the chapters with wxlb (a book replaced once per chapter found), on a
// connection with the engine's default page cache. Ours: one transaction, the books each
// once, the catalogue connection's own cache, first right after the baseline's connection
// wrote (the cache then starts empty), then once more (as after a search of our own).
void BM_WriteResult(benchmark::State &state) {
    Form shown;
    TForm2 &f = shown.f;
    answerDialog(f, QString::fromUtf8(kCommon));
    f.N31Click();
    std::vector<qint64> ids;
    {
        TUniQuery q(&f.ac1);
        q.SQL.Add("select id from tmpid");
        for (q.Open(); !q.Eof(); q.Next())
            ids.push_back(q.Field(0).AsLargeInt());
    }
    TUniConnection baseline;
    baseline.ProviderName = "SQLite";
    baseline.Database = f.ac1.Database;
    baseline.SpecificOptions.insert("EncryptionKey", Configuration().key1());
    DbSession &db = baseline.session();
    const auto treeAndCount = [&](double &tree, double &count, qint64 &rows) {
        tree = secondsOf([&] {
            f.loadtree();
            QApplication::processEvents();
        });
        count = secondsOf([&] {
            TUniQuery q(&f.ac1);
            q.SQL.Add("select count(id) as cnt from tmpzjlist");
            q.Open();
            rows = q.Field(0).AsLargeInt();
        });
    };
    const auto tableSizes = [&] {
        TUniQuery q(&f.ac1);
        q.SQL.Add("select (select count(*) from tmpid), (select count(*) from tmpzjlist), "
                  "(select count(*) from tmpwxlb), (select sum(id) from tmpwxlb)");
        q.Open();
        return std::tuple(q.Field(0).AsLargeInt(), q.Field(1).AsLargeInt(), q.Field(2).AsLargeInt(),
                          q.Field(3).AsLargeInt());
    };
    for (auto _ : state) {
        const double baseCpu = cpuSeconds();
        std::optional<LoopWatch> watch(std::in_place);
        const double baseTmpid = secondsOf([&] {
            db.execute("begin;");
            db.execute("delete from tmpid");
            db.executeForEach("replace INTO tmpid(id) VALUES (?1);", ids);
            db.execute("Commit;");
        });
        const auto chaxun = [&](const QString &sql, const QString &table) {
            db.execute("delete from " + table);
            db.execute(sql);
        };
        const double baseChapters = secondsOf([&] {
            chaxun("replace into tmpzjlist select zjlist.* from zjlist,tmpid where "
                   "tmpid.id=zjlist.id",
                   "tmpzjlist");
        });
        const double baseBooks = secondsOf([&] {
            chaxun("replace into tmpwxlb select wxlb.* from tmpzjlist,wxlb where "
                   "tmpzjlist.bid=wxlb.id",
                   "tmpwxlb");
        });
        watch->finish();
        const qint64 baseLongest = watch->longestGap().count();
        double baseTree = 0, baseCount = 0;
        qint64 baseRows = 0;
        treeAndCount(baseTree, baseCount, baseRows);
        const double baseCpuSeconds = cpuSeconds() - baseCpu;
        const auto baseTables = tableSizes();
        const double baseTotal = baseTmpid + baseChapters + baseBooks + baseTree + baseCount;

        double tables[2] = {}, tree[2] = {}, count[2] = {};
        qint64 rows = 0;
        double cpu = 0;
        qint64 writeLongest = 0;
        for (int round = 0; round < 2; ++round) {
            cpu = cpuSeconds();
            watch.emplace();
            tables[round] = secondsOf([&] { f.writeFullTextResult(ids); });
            watch->finish();
            writeLongest = watch->longestGap().count();
            treeAndCount(tree[round], count[round], rows);
            cpu = cpuSeconds() - cpu;
        }
        const double total = tables[1] + tree[1] + count[1];
        state.SetIterationTime(total);
        state.counters["ids"] = double(ids.size());
        state.counters["books"] = double(f.TreeViewb->RootCount());
        state.counters["same_tables_as_baseline"] = tableSizes() == baseTables;
        state.counters["same_count"] = rows == baseRows;
        state.counters["base_tmpid_s"] = baseTmpid;
        state.counters["base_chaxun_tmpzjlist_s"] = baseChapters;
        state.counters["base_chaxun_tmpwxlb_s"] = baseBooks;
        state.counters["base_loadtree_s"] = baseTree;
        state.counters["base_count_s"] = baseCount;
        state.counters["base_total_s"] = baseTotal;
        state.counters["base_cpu_s"] = baseCpuSeconds;
        state.counters["cpu_s"] = cpu;
        state.counters["tables_s"] = tables[1];
        state.counters["write_longest_stall_ms"] = double(writeLongest);
        state.counters["base_write_longest_stall_ms"] = double(baseLongest);
        state.counters["loadtree_s"] = tree[1];
        state.counters["count_s"] = count[1];
        state.counters["total_s"] = total;
        state.counters["total_after_other_writer_s"] = tables[0] + tree[0] + count[0];
        state.counters["ratio_to_baseline"] = total / baseTotal;
    }
}
BENCHMARK(BM_WriteResult)->UseManualTime()->Iterations(1);

// The catalogue searches, from OK in the input box to the result tree shown, against the
// bare LIKE over the same table (what no search can go below) and, in the same iteration,
// the baseline: the same statements each in a transaction of its own, the books of the
// chapters found through the join (a book replaced once per chapter), on a connection with
// the engine's default page cache, then loadtree.
void BM_CatalogueSearch(benchmark::State &state, const char *item, const char *needle) {
    Form shown;
    TForm2 &f = shown.f;
    const QString text = QString::fromUtf8(needle);
    const QString item_ = QString::fromLatin1(item);
    const QString floor = item_ == "X1" ? "select count(*) from wxlb where a1 like '%" + text + "%'"
                          : item_ == "Y1"
                              ? "select count(*) from wxlb where a3 like '%" + text + "%'"
                              : "select count(*) from zjlist where zj like '%" + text + "%'";
    const QString chaptersOfBooks = "replace into tmpzjlist select zjlist.* from zjlist,tmpwxlb "
                                    "where zjlist.bid=tmpwxlb.id";
    const QString booksOfChapters = "replace into tmpwxlb select wxlb.* from tmpzjlist,wxlb where "
                                    "tmpzjlist.bid=wxlb.id";
    const QString search = item_ == "X1"   ? searchsql::titleSearch(text, zhuanfan(text), false)
                           : item_ == "Y1" ? searchsql::authorSearch(text, false)
                                           : searchsql::chapterTitleSearch(text, false);
    TUniConnection baseline;
    baseline.ProviderName = "SQLite";
    baseline.Database = f.ac1.Database;
    baseline.SpecificOptions.insert("EncryptionKey", Configuration().key1());
    DbSession &db = baseline.session();
    const auto tables = [&] {
        TUniQuery q(&f.ac1);
        q.SQL.Add("select (select count(*) from tmpwxlb), (select count(*) from tmpzjlist)");
        q.Open();
        return std::pair(q.Field(0).AsInteger(), q.Field(1).AsInteger());
    };
    for (auto _ : state) {
        const double baseCpu = cpuSeconds();
        std::optional<LoopWatch> watch(std::in_place);
        const double base = secondsOf([&] {
            const auto chaxun = [&](const QString &sql, const QString &table) {
                db.execute("delete from " + table);
                db.execute(sql);
            };
            if (item_ == "Z1") {
                chaxun(search, "tmpzjlist");
                chaxun(booksOfChapters, "tmpwxlb");
            } else {
                chaxun(search, "tmpwxlb");
                chaxun(chaptersOfBooks, "tmpzjlist");
            }
            f.loadtree();
            QApplication::processEvents();
        });
        const double baseCpuSeconds = cpuSeconds() - baseCpu;
        watch->finish();
        const qint64 baseLongest = watch->longestGap().count();
        const auto baseTables = tables();
        shown.dialogs.inputAnswers = {text};
        const double cpu = cpuSeconds();
        watch.emplace();
        const double seconds = secondsOf([&] {
            f.action(item_)->trigger();
            QApplication::processEvents();
        });
        watch->finish();
        const qint64 longest = watch->longestGap().count();
        const double cpuUsed = cpuSeconds() - cpu;
        const double bare = secondsOf([&] {
            TUniQuery q(&f.ac1);
            q.SQL.Add(floor);
            q.Open();
        });
        // The same two statements into result tables held in memory, on the search's own
        // connection (its cache warm): no file, no encryption, no journal. What is left is
        // the engine's own work on the rows, which no way of storing the results avoids.
        DbSession &own = f.ac1.session();
        own.execute("ATTACH ':memory:' AS m; CREATE TABLE m.tmpwxlb AS SELECT * FROM tmpwxlb "
                    "WHERE 0; CREATE TABLE m.tmpzjlist AS SELECT * FROM tmpzjlist WHERE 0; "
                    "CREATE INDEX m.tmpzjlist_bid ON tmpzjlist(bid)");
        const auto inMemory = [](QString sql) {
            // The tables, not the columns they qualify ("tmpwxlb.id").
            return sql.replace(QRegularExpression("(?<![.\\w])(tmpwxlb|tmpzjlist)(?![.\\w])"),
                               "m.\\1");
        };
        const double memory = secondsOf([&] {
            own.execute(inMemory(search));
            own.execute(inMemory(item_ == "Z1" ? booksOfChapters : chaptersOfBooks));
        });
        own.execute("DETACH m");
        state.SetIterationTime(seconds);
        const auto [books, chapters] = tables();
        state.counters["books"] = books;
        state.counters["chapters"] = chapters;
        state.counters["same_as_baseline"] = baseTables == tables();
        state.counters["cpu_s"] = cpuUsed;
        state.counters["bare_like_s"] = bare;
        state.counters["in_memory_tables_s"] = memory;
        state.counters["longest_stall_ms"] = double(longest);
        state.counters["base_longest_stall_ms"] = double(baseLongest);
        state.counters["base_s"] = base;
        state.counters["base_cpu_s"] = baseCpuSeconds;
        state.counters["ratio_to_baseline"] = seconds / base;
    }
}
BENCHMARK_CAPTURE(BM_CatalogueSearch, title_common, "X1", "詩")->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_CatalogueSearch, title_rare, "X1", "春秋")->UseManualTime()->Iterations(3);
// About a tenth of the books, and (nearly) every book with all its chapters.
BENCHMARK_CAPTURE(BM_CatalogueSearch, title_tenth, "X1", "词")->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_CatalogueSearch, title_every_book, "X1", "集")->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_CatalogueSearch, author, "Y1", "李")->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_CatalogueSearch, chapter_title_rare, "Z1", "春")
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_CatalogueSearch, chapter_title_every_chapter, "Z1", "卷")
    ->UseManualTime()
    ->Iterations(3);

// Once with a cold page cache: the files of the library (and, for grep, the export) dropped
// from the cache first. The disk bound is the files' size at the disk's rate, which grep's
// cold read of the export shows.
void BM_Cold(benchmark::State &state) {
    Workspace &w = workspace();
    const QString text = QString::fromUtf8(kRare);
    w.exportBodies();
    for (auto _ : state) {
        for (const char *name : {"wxlb.dbx", "kelva.dbx", "kelva2.dbx"})
            evict(QFile::symLinkTarget(w.path(name)).isEmpty()
                      ? w.path(name)
                      : QFile::symLinkTarget(w.path(name)));
        const ScanResult r = scan(request(text, false, 2));
        evict(w.exportPath);
        const GrepResult g = grep(text);
        const qint64 files = QFileInfo(sourceDir() + "/kelva.dbx").size() +
                             QFileInfo(sourceDir() + "/kelva2.dbx").size();
        state.SetIterationTime(r.seconds);
        report(state, r);
        state.counters["grep_cold_s"] = g.seconds;
        state.counters["grep_disk_GB/s"] = double(w.exportBytes) / 1e9 / g.seconds;
        state.counters["files_GB"] = double(files) / 1e9;
        state.counters["disk_bound_s"] = double(files) / (double(w.exportBytes) / g.seconds);
        state.counters["ratio_to_disk_bound"] =
            r.seconds / (double(files) / (double(w.exportBytes) / g.seconds));
    }
}
BENCHMARK(BM_Cold)->UseManualTime()->Iterations(1);

} // namespace
