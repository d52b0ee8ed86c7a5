/*
 * Starts a pulseaudio child process with a null sink and a private unix socket, and waits until
 * pactl can reach it. The constructor, waitUntilSinkIsLive() and every pactl probe use
 * environment(). That environment points HOME, the XDG folders and PULSE_SERVER into the temporary
 * folder and drops the session bus address, so nothing touches the desktop's own sound setup. A
 * failed start throws std::runtime_error with the server's output, and the destructor terminates
 * the server, killing it after 5 s.
 */
#include "support/pulse_server.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>

namespace {

[[noreturn]] void fail(const QString &why) {
    throw std::runtime_error(why.toStdString());
}

} // namespace

PulseServer::PulseServer() {
    if (!folder_.isValid()) fail(QStringLiteral("no temporary folder for the sound server"));
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty())
        fail(QStringLiteral("pulseaudio not found: the playback tests need package pulseaudio"));
    // Both folders must exist before the server starts, because HOME and XDG_RUNTIME_DIR point at
    // them.
    QDir(folder_.path()).mkpath(QStringLiteral("home"));
    QDir(folder_.path()).mkpath(QStringLiteral("run"));
    server_.setProcessEnvironment(environment());
    server_.setProcessChannelMode(QProcess::MergedChannels);
    // The server dies with the test program, so a crashed run leaves none behind.
    server_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    const QString socket = folder_.filePath(QStringLiteral("run/native"));
    // -n skips the default configuration. The two -L options load only the null sink and the
    // socket, with anonymous auth so that no cookie is needed.
    server_.start(program, {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                            "--disable-shm=yes", "--log-target=stderr", "-L",
                            "module-null-sink sink_name=kelvaro_test_sink", "-L",
                            "module-native-protocol-unix auth-anonymous=1 socket=" + socket});
    if (!server_.waitForStarted(10000)) fail(QStringLiteral("pulseaudio did not start"));
    // Polls up to 500 times, 20 ms apart, and stops early if the server exits. A socket file alone
    // is not enough, so a successful pactl info confirms the server answers.
    for (int i = 0; i < 500; ++i) {
        if (QFile::exists(socket)) {
            QProcess probe;
            probe.setProcessEnvironment(environment());
            probe.start(QStringLiteral("pactl"), {QStringLiteral("info")});
            if (probe.waitForFinished(5000) && probe.exitCode() == 0) return;
        }
        if (server_.state() != QProcess::Running) break;
        QThread::msleep(20);
    }
    // The merged channels put pulseaudio's stderr log into this text.
    const QString log = QString::fromLocal8Bit(server_.readAll());
    server_.kill();
    server_.waitForFinished(2000);
    fail(QStringLiteral("pulseaudio did not come up:\n") + log);
}

PulseServer::~PulseServer() {
    server_.terminate();
    if (!server_.waitForFinished(5000)) {
        server_.kill();
        server_.waitForFinished(2000);
    }
}

bool PulseServer::waitUntilSinkIsLive() const {
    // Matches the first "Latency: N usec" line in the output; anything under 100000 µs (0.1 s)
    // counts as live. 100 tries 50 ms apart give the 5 s limit.
    static const QRegularExpression latency(QStringLiteral("\\n\\s*Latency: (\\d+) usec"));
    for (int i = 0; i < 100; ++i) {
        QProcess probe;
        probe.setProcessEnvironment(environment());
        probe.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sinks")});
        if (probe.waitForFinished(5000)) {
            const QRegularExpressionMatch m =
                latency.match(QString::fromUtf8(probe.readAllStandardOutput()));
            if (m.hasMatch() && m.captured(1).toLongLong() < 100000) return true;
        }
        QThread::msleep(50);
    }
    return false;
}

QString PulseServer::address() const {
    return QStringLiteral("unix:") + folder_.filePath(QStringLiteral("run/native"));
}

QProcessEnvironment PulseServer::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), folder_.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("PULSE_SERVER"), address());
    // Removing this variable keeps the server and pactl off the desktop's session bus.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}
