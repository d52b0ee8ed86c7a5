/*
 * Lets a test program run itself again as a child process that runs one registered function
 * instead of the tests. ChildEntry objects fill a name-to-function table during static
 * initialisation. startChild passes the entry name and the newline-joined arguments through
 * environment variables, and runRequestedChild reads them back and runs that entry. waitForLine
 * then reads the child's standard output line by line until an expected marker line appears.
 */
#include "support/child.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <csignal>
#include <sys/prctl.h>

namespace {

const char *const kChildVariable = "KELVARO_TEST_CHILD";
const char *const kArgumentsVariable = "KELVARO_TEST_CHILD_ARGUMENTS";

// A function-local static, so registrations made by static initialisers in other translation units
// find the table already built, whatever order those units initialise in.
QHash<QString, ChildEntry::Function> &entries() {
    static QHash<QString, ChildEntry::Function> all;
    return all;
}

} // namespace

ChildEntry::ChildEntry(const char *name, Function function) {
    entries().insert(QString::fromUtf8(name), function);
}

std::optional<int> runRequestedChild() {
    const QString name = qEnvironmentVariable(kChildVariable);
    if (name.isEmpty()) return std::nullopt;
    const ChildEntry::Function function = entries().value(name);
    // A name that is set but not registered gives exit code 2 rather than running the tests.
    if (!function) return 2;
    const QString arguments = qEnvironmentVariable(kArgumentsVariable);
    // An empty variable means no arguments, because splitting an empty string would give one empty
    // argument; an argument that itself holds a newline arrives as two.
    return function(arguments.isEmpty() ? QStringList() : arguments.split(QLatin1Char('\n')));
}

std::unique_ptr<QProcess> startChild(const QString &name, const QString &folder,
                                     const QStringList &arguments) {
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), name);
    env.insert(QString::fromLatin1(kArgumentsVariable), arguments.join(QLatin1Char('\n')));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child->setProcessEnvironment(env);
    child->setWorkingDirectory(folder);
    child->setProcessChannelMode(QProcess::SeparateChannels);
    // Runs in the forked child before exec: the kernel sends it SIGKILL when its parent goes away,
    // so a test that dies leaves no child running.
    child->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    child->start(QCoreApplication::applicationFilePath(), {});
    return child;
}

bool waitForLine(QProcess &child, const QString &line, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray seen;
    while (!deadline.hasExpired()) {
        if (child.canReadLine() ||
            child.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            while (child.canReadLine())
                if (QString::fromUtf8(child.readLine()).trimmed() == line) return true;
        } else if (child.state() == QProcess::NotRunning) {
            return false;
        }
    }
    return false;
}
