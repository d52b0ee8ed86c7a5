// A wake-up call from a worker thread to an object's own thread.
#pragma once

#include <QObject>
#include <functional>

// wake() may be called from any thread; onWake then runs on the thread the Waker lives on,
// from its event loop, once for each call. The call carries nothing: what the worker hands
// over crosses under a lock of its own.
//
// The call is a queued invocation of a named slot, so the event that carries it is made,
// delivered and freed inside Qt; a queued lambda would be a slot object built on the worker
// and read on the receiving thread, a hand-over ThreadSanitizer cannot see through Qt.
class Waker : public QObject {
    Q_OBJECT
  public:
    explicit Waker(std::function<void()> onWake, QObject *parent = nullptr);

    void wake();

  private Q_SLOTS:
    void woken();

  private:
    std::function<void()> onWake_;
};
