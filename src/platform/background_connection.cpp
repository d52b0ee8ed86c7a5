/*
 * Runs the connects and statements of one TUniConnection, one at a time, on a worker thread that
 * the first post starts, and hands each outcome back through a Waker on the owner's thread. post
 * queues a Job under lock_. work pops jobs in order, runs them, queues an Outcome and wakes the
 * receiver. deliver takes every ready outcome and calls its done. asked_ and connectsAsked_ rise
 * when a job is asked for and fall in deliver or dropWaiting, so busy() and connecting() stay true
 * until the callback has run.
 */
#include "platform/background_connection.h"

#include "platform/guard.h"

QString FetchedRows::value(size_t row, const QString &name) const {
    if (row >= rows.size()) return QString();
    // The first column whose name matches wins; QStringList::value gives an empty string when the
    // row is shorter than the field list.
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0) return rows[row].value(i);
    return QString();
}

BackgroundConnection::BackgroundConnection(TUniConnection &connection)
    : connection_(connection), receiver_(std::make_unique<Waker>([this] { deliver(); })) {}

BackgroundConnection::~BackgroundConnection() {
    stop();
}

void BackgroundConnection::connect(Done done) {
    ++connectsAsked_;
    post({true, QString(), QString(), std::move(done), false});
}

void BackgroundConnection::open(const QString &sql, Done done, const QString &lane) {
    post({false, sql, lane, std::move(done), false});
}

void BackgroundConnection::dropWaiting(const QString &lane) {
    if (lane.isEmpty()) return;
    std::lock_guard lock(lock_);
    const auto before = waiting_.size();
    // Only statements are dropped, never a connect. A job the worker has already taken is no
    // longer in waiting_, so it still delivers.
    std::erase_if(waiting_, [&](const Job &j) { return !j.connect && j.lane == lane; });
    // The dropped jobs never reach deliver, so their share of asked_ is taken back here, or busy()
    // would stay true for ever.
    asked_ -= int(before - waiting_.size());
}

void BackgroundConnection::post(Job job) {
    if (stopped_) return;
    // Done before counting and outside lock_, which dropWaiting takes itself.
    if (!job.connect) dropWaiting(job.lane);
    ++asked_;
    {
        std::lock_guard lock(lock_);
        if (job.connect)
            ++connectsInFlight_;
        else
            job.afterConnect = connectsInFlight_ > 0;
        waiting_.push_back(std::move(job));
    }
    wake_.notify_one();
    if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
}

void BackgroundConnection::work() {
    const ScopedCancelToken cancellable(cancel_);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(lock_);
            wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (stopping_) return;
            job = std::move(waiting_.front());
            waiting_.pop_front();
        }
        BackgroundResult result = run(job);
        {
            std::lock_guard lock(lock_);
            // After stop() the result is dropped and no done runs.
            if (stopping_) return;
            if (job.connect) --connectsInFlight_;
            outcomes_.push_back({job.connect, std::move(job.done), std::move(result)});
        }
        // A wake-up call only: the outcome itself crosses under lock_. The receiver outlives
        // this thread (stop() joins it first).
        receiver_->wake();
    }
}

BackgroundResult BackgroundConnection::run(const Job &job) {
    BackgroundResult result;
    try {
        if (job.connect) {
            connection_.Connect();
            failed_.reset();
        } else if (job.afterConnect && failed_) {
            throw DbError(*failed_);
        } else {
            const std::unique_ptr<DbCursor> cursor = connection_.session().open(job.sql);
            result.rows.fields = cursor->fieldNames();
            const int columns = int(result.rows.fields.size());
            for (; !cursor->eof(); cursor->next()) {
                QStringList row;
                for (int i = 0; i < columns; ++i)
                    row << cursor->text(i);
                result.rows.rows.push_back(std::move(row));
            }
        }
        result.ok = true;
    } catch (...) {
        result.error = errorText(std::current_exception());
        if (job.connect) failed_ = result.error;
    }
    return result;
}

void BackgroundConnection::deliver() {
    std::deque<Outcome> ready;
    {
        std::lock_guard lock(lock_);
        ready.swap(outcomes_);
    }
    for (Outcome &outcome : ready) {
        // A done that calls stop() ends the loop; the remaining outcomes are never delivered.
        if (stopped_) return;
        --asked_;
        if (outcome.connect) --connectsAsked_;
        // The callers guard their own work; nothing may cross the event loop from here.
        try {
            if (outcome.done) outcome.done(outcome.result);
        } catch (...) {
        }
    }
}

void BackgroundConnection::stop() {
    if (stopped_) return;
    stopped_ = true;
    {
        std::lock_guard lock(lock_);
        stopping_ = true;
        waiting_.clear();
        outcomes_.clear();
    }
    cancel_.cancel();
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    // What was waiting or running will never be delivered, so the counters start again from zero.
    asked_ = connectsAsked_ = 0;
}
