#include "platform/termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[3] = {SIGTERM, SIGHUP, SIGINT};

// The writing end of the socket pair; the handler can do no more than write to it.
volatile sig_atomic_t signalFd = -1;

extern "C" void onTerminationSignal(int signal) {
    const int savedErrno = errno;
    const char byte = char(signal);
    if (signalFd >= 0 && write(signalFd, &byte, 1) < 0) {
        // Nothing to be done: the pipe is full, so a signal is already on its way.
    }
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0) {
        fds_[0] = fds_[1] = -1;
        return; // the signals keep their default: ending the program without its exit work
    }
    signalFd = fds_[1];
    notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the next signal of the kind has its default effect.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &action, &previous_[i]);
}

TerminationSignals::~TerminationSignals() {
    if (fds_[0] < 0) return;
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &previous_[i], nullptr);
    signalFd = -1;
    delete notifier_;
    close(fds_[0]);
    close(fds_[1]);
}

void TerminationSignals::readSignal() {
    char byte = 0;
    while (read(fds_[0], &byte, 1) == 1)
        if (!received_) received_ = static_cast<unsigned char>(byte);
    // exit, not quit: a window cannot refuse, and modal dialogs' loops end too. Before the
    // main loop runs this does nothing; the owner checks received() before starting it.
    if (received_) QCoreApplication::exit(0);
}
