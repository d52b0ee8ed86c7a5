// Statements of one connection, run one at a time on a thread of their own in the order they
// were asked for. Each outcome comes back on the thread that asked, through its event loop,
// so a slow, stopped or silent server never holds that thread up.
//
// Each statement owns its query and its result: a result is a value read whole on the worker
// (no cursor is shared), handed over under a lock of ours.
#pragma once

#include "platform/dataaccess.h"
#include "platform/netwait.h"
#include "platform/waker.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Every row of one statement.
struct FetchedRows {
    QStringList fields;
    std::vector<QStringList> rows;
    // The value of column `name` (any case) of row `row`; empty when there is none.
    QString value(size_t row, const QString &name) const;
};

struct BackgroundResult {
    bool ok = false;
    QString error; // the failure's message when not ok
    FetchedRows rows;
};

class BackgroundConnection {
  public:
    using Done = std::function<void(const BackgroundResult &)>;

    // `connection` must outlive this object; while this object's thread runs, nothing else
    // may use it. Outcomes are handed back on the thread that creates this object.
    explicit BackgroundConnection(TUniConnection &connection);
    ~BackgroundConnection();
    BackgroundConnection(const BackgroundConnection &) = delete;
    BackgroundConnection &operator=(const BackgroundConnection &) = delete;

    // Connects the connection (ok, or the failure's message).
    void connect(Done done);
    // Opens `sql` and reads every row. A statement asked for while a connect waits or runs
    // takes that connect's outcome: after a failed connect it fails at once, with the same
    // message, instead of connecting a second time. A statement of the same non-empty `lane`
    // that has not started yet is dropped, without its `done`: this one replaces it.
    void open(const QString &sql, Done done, const QString &lane = QString());

    // Drops the statements of `lane` that have not started yet, without their `done`.
    void dropWaiting(const QString &lane);

    // True from connect() until its outcome has been handed back.
    bool connecting() const { return connectsAsked_ > 0; }
    // True while a statement or connect has not been handed back.
    bool busy() const { return asked_ > 0; }

    // Cancels what runs (its waits on the network end at once), drops what waits and ends the
    // thread; no `done` runs afterwards. The connection is left as the thread left it.
    void stop();

  private:
    struct Job {
        bool connect = false;
        QString sql;
        QString lane;
        Done done;
        bool afterConnect = false; // asked for while a connect was waiting or running
    };
    struct Outcome {
        bool connect = false;
        Done done;
        BackgroundResult result;
    };

    void post(Job job);
    void work();
    BackgroundResult run(const Job &job);
    void deliver();

    TUniConnection &connection_;
    std::unique_ptr<Waker> receiver_; // lives on the owner's thread; the worker wakes it
    CancelToken cancel_;
    std::thread thread_;

    // Shared with the thread, under lock_.
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Job> waiting_;
    std::deque<Outcome> outcomes_;
    bool stopping_ = false;
    int connectsInFlight_ = 0; // connects waiting or running on the thread

    // The thread only: the failure of the last connect it ran.
    std::optional<QString> failed_;

    // The owner's thread only.
    int connectsAsked_ = 0;
    int asked_ = 0;
    bool stopped_ = false;
};
