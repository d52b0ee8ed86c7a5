// Ending the program from outside — SIGTERM when the desktop logs out or the machine shuts
// down, SIGHUP when its terminal goes, SIGINT for Ctrl+C — ends the event loop the way the
// close button does, so the program's exit work still runs.
#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;

// While one lives, those three signals end every running event loop of the application. A
// second signal of the same kind, should the exit work hang, ends the program at once.
class TerminationSignals : public QObject {
    Q_OBJECT
  public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // The signal that ended the loop; 0 while none has arrived.
    int received() const { return received_; }

  private:
    void readSignal();

    int fds_[2] = {-1, -1};
    QSocketNotifier *notifier_ = nullptr;
    struct sigaction previous_[3] = {};
    int received_ = 0;
};
