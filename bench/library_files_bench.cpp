// Reading every chapter text of a library as a full-text search does (a search for a text
// that occurs nowhere, table by table), to compare libraries written in different ways side
// by side in one run - with and without the final VACUUM, say. "cold" first drops the files
// from the system's cache (only these files), "warm" reads them from memory.
//
// The libraries are named in KELVARO_BENCH_LIBRARIES, folders separated by ':'; without it
// there is nothing to run. bench/fullsize-check.sh makes two full-size libraries and runs this.
#include "dataaccess/configuration.h"
#include "dataaccess/schema.h"
#include "platform/dataaccess.h"

#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

// Asks the system to forget the cached pages of `path`, so the next read comes from the disk.
void dropFromCache(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void connect(TUniConnection &connection, const QString &path, const QString &key) {
    connection.ProviderName = QStringLiteral("SQLite");
    connection.Database = path;
    if (!key.isEmpty()) connection.SpecificOptions.insert(QStringLiteral("EncryptionKey"), key);
}

qint64 countMatches(TUniConnection &connection, const QString &table) {
    TUniQuery q(&connection);
    // Three of a character no text has: every body is read to its end.
    q.SQL.SetText(
        QStringLiteral("select count(*) from %1 where instr(body, '龘龘龘') > 0").arg(table));
    q.Open();
    return q.Field(0).AsLargeInt();
}

void BM_ScanAllTexts(benchmark::State &state, const QString &dir, bool cold) {
    const Configuration config;
    const QDir library(dir);
    qint64 bytes = QFileInfo(library.filePath(QStringLiteral("kelva.dbx"))).size() +
                   QFileInfo(library.filePath(QStringLiteral("kelva2.dbx"))).size();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            for (const char *file : {"wxlb.dbx", "kelva.dbx", "kelva2.dbx"})
                dropFromCache(library.filePath(QString::fromLatin1(file)));
            state.ResumeTiming();
        }
        TUniConnection catalogue, text, second;
        connect(catalogue, library.filePath(QStringLiteral("wxlb.dbx")), config.key1());
        connect(text, library.filePath(QStringLiteral("kelva.dbx")), QString());
        connect(second, library.filePath(QStringLiteral("kelva2.dbx")), config.key2());
        TUniQuery tables(&catalogue);
        tables.SQL.SetText(QStringLiteral("select id from fldb order by id"));
        qint64 found = 0;
        for (tables.Open(); !tables.Eof(); tables.Next())
            found += countMatches(text, schema::bodyTableName(tables.Field(0).AsInteger()));
        found += countMatches(second, QStringLiteral("wx"));
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

const bool registered = [] {
    const QString list = qEnvironmentVariable("KELVARO_BENCH_LIBRARIES");
    for (const QString &dir : list.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        for (const bool cold : {true, false})
            benchmark::RegisterBenchmark(
                QStringLiteral("BM_ScanAllTexts/%1/%2")
                    .arg(dir, cold ? QStringLiteral("cold") : QStringLiteral("warm"))
                    .toUtf8()
                    .constData(),
                [dir, cold](benchmark::State &state) { BM_ScanAllTexts(state, dir, cold); })
                ->Unit(benchmark::kSecond)
                ->UseRealTime()
                ->Iterations(1)
                ->Repetitions(3)
                ->ReportAggregatesOnly(false);
    return true;
}();

} // namespace
