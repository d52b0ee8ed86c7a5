#include "search/fulltextscan.h"

#include "dataaccess/schema.h"
#include "platform/sqlite_reader.h"
#include "search/substring.h"
#include "search/textindex.h"

#include <algorithm>
#include <chrono>
#include <map>

namespace {

// Chapters per part of a by-volume scan: small enough to share out evenly, large enough that
// handing parts over costs nothing.
constexpr size_t kVolumesPerPart = 2048;
// Parts per thread that the body tables of a by-category scan are cut into, in proportion
// to their id spans, so that no thread is left with a long last table while the other waits.
constexpr int kPartsPerThread = 32;

QString progressLine(const QString &what) {
    return QStringLiteral("已经检索 ") + what + QStringLiteral(" ...");
}

// Whether `text` holds only complete surrogate pairs: a lone surrogate matches no text.
bool isWellFormed(const QString &text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

std::pair<qint64, qint64> idSpan(SqliteReader &reader, const QString &table) {
    SqliteRows rows(reader, fulltext::idSpanSql(table));
    if (!rows.step() || rows.isNull(0)) return {0, -1};
    return {rows.integer(0), rows.integer(1)};
}

qint64 nanosNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int threadCount(int wanted) {
    if (wanted > 0) return wanted;
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

} // namespace

struct FullTextScan::Part {
    enum Kind { Rows, Volumes } kind = Rows;
    bool second = false;       // Rows: of the second text database
    QString table;             // Rows: the body table
    QString sql;               // Rows: the ids of the rows to test, in the table's order
    size_t begin = 0, end = 0; // Volumes: the slice of volumes_
    QStringList linesAfter;    // progress lines due once this part is done
    std::vector<qint64> matches;
    FullTextScan::Stats stats;
    bool done = false;
};

// What one thread keeps between parts: its handles and the body statements by table.
struct ScanThread {
    std::unique_ptr<SqliteReader> first, second;
    std::map<qint64, std::unique_ptr<SqliteRows>> volumeBodies;
    std::string piece; // the piece of a body being tested
};

FullTextScan::FullTextScan(FullTextRequest request, std::function<void()> wake)
    : request_(std::move(request)), wake_(std::move(wake)),
      finder_(request_.text.toUtf8().toStdString()), matchable_(isWellFormed(request_.text)) {}

FullTextScan::~FullTextScan() {
    cancel();
    if (thread_.joinable()) thread_.join();
}

void FullTextScan::start() {
    thread_ = std::jthread([this] { run(); });
}

void FullTextScan::cancel() {
    cancelled_.store(true, std::memory_order_relaxed);
}

bool FullTextScan::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

QStringList FullTextScan::takeProgress() {
    std::lock_guard lock(mutex_);
    return std::exchange(progress_, {});
}

std::exception_ptr FullTextScan::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

FullTextScan::Stats FullTextScan::stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

std::vector<qint64> FullTextScan::takeMatches() {
    std::lock_guard lock(mutex_);
    return std::exchange(matches_, {});
}

void FullTextScan::run() {
    try {
        const qint64 start = nanosNow();
        if (request_.useIndex && matchable_) {
            std::optional<std::vector<qint64>> found;
            try {
                found = textindex::find(request_, [this] { return cancelled(); });
            } catch (const DbError &) {
                // A damaged index, or a library error the scan meets and reports itself.
            }
            if (found || cancelled()) {
                {
                    std::lock_guard lock(mutex_);
                    stats_.planNanos = nanosNow() - start;
                    stats_.byIndex = found.has_value();
                    if (found) matches_ = std::move(*found);
                    finished_ = true;
                }
                wake_();
                return;
            }
        }
        plan();
        stats_.planNanos = nanosNow() - start;
        std::vector<std::jthread> helpers;
        for (int i = 1; i < threadCount(request_.threads); ++i)
            helpers.emplace_back([this] { work(); });
        work();
    } catch (...) {
        fail(std::current_exception());
    }
    // The helpers have ended here (a jthread joins when it goes).
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    wake_();
}

void FullTextScan::plan() {
    const ScanScope &scope = request_.scope;
    const int threads = threadCount(request_.threads);
    SqliteReader catalogue(request_.catalogue.path, request_.catalogue.key);
    if (request_.byVolume) {
        SqliteRows rows(catalogue, fulltext::volumesSql(scope, request_.nofodao));
        while (rows.step() && !cancelled())
            volumes_.emplace_back(rows.integer(0), rows.integer(1));
        const size_t n = volumes_.size();
        for (size_t begin = 0; begin < n; begin += kVolumesPerPart) {
            auto part = std::make_unique<Part>();
            part->kind = Part::Volumes;
            part->begin = begin;
            part->end = std::min(n, begin + kVolumesPerPart);
            // After each chapter a line when the next chapter's id (the last one's, after the
            // last) is a multiple of 10000.
            for (size_t i = part->begin; i < part->end; ++i) {
                const qint64 next = volumes_[i + 1 < n ? i + 1 : n - 1].first;
                if (next % 10000 == 0) part->linesAfter << progressLine(QString::number(next));
            }
            parts_.push_back(std::move(part));
        }
    } else {
        std::vector<std::pair<int, QString>> tables; // number, sub-category
        {
            SqliteRows rows(catalogue, fulltext::bodyTablesSql(scope, request_.nofodao));
            const int id = rows.columnIndex(QStringLiteral("id"));
            const int fl2 = rows.columnIndex(QStringLiteral("fl2"));
            while (rows.step())
                tables.emplace_back(int(rows.integer(id)), rows.text(fl2));
        }
        if (!tables.empty()) {
            SqliteReader first(request_.first.path, request_.first.key);
            std::vector<std::pair<qint64, qint64>> spans;
            double total = 0;
            for (const auto &table : tables) {
                spans.push_back(idSpan(first, schema::bodyTableName(table.first)));
                total += double(std::max<qint64>(0, spans.back().second - spans.back().first + 1));
            }
            const double wanted = double(kPartsPerThread * threads);
            for (size_t t = 0; t < tables.size(); ++t) {
                const auto [low, high] = spans[t];
                const qint64 span = high - low + 1;
                const qint64 pieces =
                    span <= 0 || total <= 0
                        ? 1
                        : std::clamp<qint64>(qint64(wanted * double(span) / total + 0.5), 1, span);
                const QString name = schema::bodyTableName(tables[t].first);
                const qint64 step = span <= 0 ? 0 : (span + pieces - 1) / pieces;
                for (qint64 p = 0; p < pieces; ++p) {
                    auto part = std::make_unique<Part>();
                    part->table = name;
                    part->sql = fulltext::withIdRange(name, fulltext::bodyRowsCondition(scope),
                                                      QStringLiteral("id"), low + p * step,
                                                      std::min(high, low + (p + 1) * step - 1));
                    if (p == pieces - 1) part->linesAfter << progressLine(tables[t].second);
                    parts_.push_back(std::move(part));
                }
            }
        }
    }
    // The second text database after either method, in id ranges.
    auto second = std::make_unique<SqliteReader>(request_.second.path, request_.second.key);
    const auto [low, high] = idSpan(*second, QStringLiteral("wx"));
    {
        std::lock_guard lock(mutex_);
        spareSecond_ = std::move(second);
    }
    const qint64 span = high - low + 1;
    const qint64 pieces = span <= 0 ? 1 : std::min<qint64>(span, 4 * threads);
    const qint64 step = span <= 0 ? 0 : (span + pieces - 1) / pieces;
    for (qint64 p = 0; p < pieces; ++p) {
        auto part = std::make_unique<Part>();
        part->second = true;
        part->table = QStringLiteral("wx");
        part->sql = fulltext::withIdRange(part->table, fulltext::secondRowsCondition(scope),
                                          QStringLiteral("id"), low + p * step,
                                          std::min(high, low + (p + 1) * step - 1));
        parts_.push_back(std::move(part));
    }
}

void FullTextScan::work() {
    try {
        ScanThread thread;
        for (;;) {
            const size_t i = nextPart_.fetch_add(1);
            if (i >= parts_.size() || cancelled()) return;
            if (request_.beforePart) request_.beforePart();
            readPart(*parts_[i], thread);
            if (cancelled()) return;
            partDone(i);
        }
    } catch (...) {
        fail(std::current_exception());
    }
}

void FullTextScan::readPart(Part &part, ScanThread &thread) {
    if (!matchable_) return; // matches nothing; the parts still count
    const int db = part.second ? 1 : 0;
    Stats &stats = part.stats;
    // Tests one body: the time before it went to the engine, the rest to the test.
    qint64 clock = nanosNow();
    const auto test = [&](std::string_view body) {
        const qint64 read = nanosNow();
        const bool found = finder_.foundIn(body);
        const qint64 matched = nanosNow();
        stats.readNanos[db] += read - clock;
        stats.matchNanos[db] += matched - read;
        ++stats.rows[db];
        stats.bytes[db] += qint64(body.size());
        stats.largestBody = std::max(stats.largestBody, qint64(body.size()));
        clock = matched;
        return found;
    };
    if (part.kind == Part::Volumes) {
        if (!thread.first)
            thread.first = std::make_unique<SqliteReader>(request_.first.path, request_.first.key);
        // Still a statement per chapter, but the part's statements share one read of the
        // file's state: on their own, taking the lock, looking for a journal and reading the
        // file's header again for each chapter took as long as reading all the bodies.
        const SqliteReadTransaction oneRead(*thread.first);
        for (size_t i = part.begin; i < part.end && !cancelled(); ++i) {
            const auto [id, table] = volumes_[i];
            auto &statement = thread.volumeBodies[table];
            if (!statement)
                statement =
                    std::make_unique<SqliteRows>(*thread.first, fulltext::volumeBodySql(table));
            statement->bind(1, id);
            if (statement->step() && test(statement->bytes(1))) part.matches.push_back(id);
            statement->reset();
        }
        return;
    }
    std::unique_ptr<SqliteReader> &reader = part.second ? thread.second : thread.first;
    const DatabaseFile &file = part.second ? request_.second : request_.first;
    if (!reader && part.second) {
        std::lock_guard lock(mutex_);
        reader = std::move(spareSecond_);
    }
    if (!reader) reader = std::make_unique<SqliteReader>(file.path, file.key);
    // The ids from the table's pages, each body read from its row piece by piece: reading
    // stops at the first occurrence, so a common needle reads the start of most bodies only.
    SqliteRows rows(*reader, part.sql);
    SqliteValueReader body(*reader, part.table, QStringLiteral("body"));
    qint64 readNanos = 0;
    const SubstringFinder::ReadPiece read = [&](char *to, size_t count, int64_t offset) {
        const qint64 start = nanosNow();
        body.read(to, qint64(count), offset);
        readNanos += nanosNow() - start;
    };
    while (rows.step() && !cancelled()) {
        const qint64 id = rows.integer(0);
        const qint64 size = body.open(id);
        readNanos = 0;
        const qint64 start = nanosNow();
        const bool found = finder_.foundInPieces(size, read, thread.piece);
        const qint64 end = nanosNow();
        stats.readNanos[db] += start - clock + readNanos;
        stats.matchNanos[db] += end - start - readNanos;
        clock = end;
        ++stats.rows[db];
        stats.bytes[db] += size;
        stats.largestBody = std::max(stats.largestBody, size);
        if (found) part.matches.push_back(id);
    }
}

void FullTextScan::partDone(size_t index) {
    bool news = false;
    {
        std::lock_guard lock(mutex_);
        parts_[index]->done = true;
        while (handedOver_ < parts_.size() && parts_[handedOver_]->done) {
            Part &part = *parts_[handedOver_];
            matches_.insert(matches_.end(), part.matches.begin(), part.matches.end());
            part.matches = {};
            for (int db = 0; db < 2; ++db) {
                stats_.rows[db] += part.stats.rows[db];
                stats_.bytes[db] += part.stats.bytes[db];
                stats_.readNanos[db] += part.stats.readNanos[db];
                stats_.matchNanos[db] += part.stats.matchNanos[db];
            }
            stats_.largestBody = std::max(stats_.largestBody, part.stats.largestBody);
            news = news || !part.linesAfter.isEmpty();
            progress_ += std::exchange(part.linesAfter, {});
            ++handedOver_;
        }
    }
    if (news) wake_();
}

void FullTextScan::fail(std::exception_ptr error) {
    {
        std::lock_guard lock(mutex_);
        if (!error_) error_ = error;
    }
    cancel();
    wake_();
}
