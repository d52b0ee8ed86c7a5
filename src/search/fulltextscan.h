// The full-text scan: reads every chapter body in scope from the two text databases, on
// threads of its own, and lists the chapters whose body contains the text.
//
// The result is exactly that of reading the rows one after another: the ids come table by
// table and row by row (by volume: chapter by chapter in catalogue order), then those of the
// second text database; the progress lines come in the same order. Underneath, the rows are
// cut into parts that the threads read at the same time, each on a read-only handle of its
// own; a part's ids and lines are handed over once it and every part before it are done.
// Memory stays at about one chapter body per thread besides the list of matching ids.
#pragma once

#include "search/fulltextscope.h"
#include "search/substring.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class SqliteReader;

struct DatabaseFile {
    QString path;
    QString key; // page-encryption key; empty for none
};

struct FullTextRequest {
    QString text; // what to find: a plain, case-sensitive substring test on each body
    ScanScope scope;
    bool byVolume = false; // one lookup per chapter instead of whole body tables
    bool nofodao = true;
    DatabaseFile catalogue, first, second;
    int threads = 0; // 0: as many as the machine has cores, at most four
    // Answer from the library's full-text index when it is there and fresh (same result).
    bool useIndex = true;
    // For tests: runs on a scan thread before each part of the scan is read.
    std::function<void()> beforePart;
};

class FullTextScan {
  public:
    // `wake` runs on a scan thread whenever there is news for the owner (progress lines, the
    // end); it must only post a notification to the owner's thread.
    FullTextScan(FullTextRequest request, std::function<void()> wake);
    FullTextScan(const FullTextScan &) = delete;
    FullTextScan &operator=(const FullTextScan &) = delete;
    // Cancels a scan still running and waits for its threads (a row at most).
    ~FullTextScan();

    void start();
    // Stops at the next row; the scan then finishes without its result.
    void cancel();
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    bool finished() const;
    // Progress lines that became due since the last call, in order.
    QStringList takeProgress();
    // Once finished: the error that ended the scan (null if none).
    std::exception_ptr error() const;
    // Once finished: the matching chapter ids, in the order found.
    std::vector<qint64> takeMatches();

    // What a finished scan read and where its threads spent their time (for benchmarks).
    // Index 0 is the first text database, 1 the second.
    struct Stats {
        qint64 rows[2] = {};       // bodies tested
        qint64 bytes[2] = {};      // their size in bytes
        qint64 readNanos[2] = {};  // in the engine: page reads, decryption, rows, overflow pages
        qint64 matchNanos[2] = {}; // in the substring test
        qint64 largestBody = 0;
        qint64 planNanos = 0; // listing the tables or chapters and cutting them into parts
        bool byIndex = false; // answered from the full-text index: nothing else was read
    };
    Stats stats() const;

    struct Part;

  private:
    void run();
    void plan();
    void work();
    void readPart(Part &part, struct ScanThread &thread);
    void partDone(size_t index);
    void fail(std::exception_ptr error);

    const FullTextRequest request_;
    const std::function<void()> wake_;
    const SubstringFinder finder_;
    const bool matchable_; // false for a text with a lone surrogate, which matches no text
    std::atomic<bool> cancelled_{false};
    std::atomic<size_t> nextPart_{0};
    std::vector<std::unique_ptr<Part>> parts_;
    std::vector<std::pair<qint64, qint64>> volumes_; // by volume: (chapter id, body table)

    mutable std::mutex mutex_; // guards what follows
    size_t handedOver_ = 0;    // parts whose ids and lines are in matches_ / progress_
    std::vector<qint64> matches_;
    QStringList progress_;
    Stats stats_;
    std::exception_ptr error_;
    bool finished_ = false;
    // The planner's handle of the second text database, for the first thread that needs one:
    // opening an encrypted file costs a key derivation.
    std::unique_ptr<SqliteReader> spareSecond_;

    std::jthread thread_;
};
