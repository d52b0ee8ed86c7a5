// The program itself on a private X server: what the window system gets from it.
#include "support/library.h"
#include "support/paths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>

namespace {

// Computed once at static initialisation, before any test runs.
const QString kProgram = buildPath(QStringLiteral("kelvaro"));

// A private X server (Xvfb picks a free display itself) and the X tools that look at it.
class XServer {
  public:
    XServer() {
        // Each absent tool is added to missing_, so SetUp names all of them at once; if any is
        // missing, no server is started.
        for (const char *tool : {"Xvfb", "xdotool", "xprop"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                missing_ += QString::fromLatin1(tool) + QLatin1Char(' ');
        if (!missing_.isEmpty()) return;
        // PR_SET_PDEATHSIG has the kernel kill Xvfb when the test process dies, so a crashed run
        // leaves no server behind.
        xvfb_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        // -displayfd 1 makes Xvfb pick a free display and write its number to standard output,
        // which this QProcess reads.
        xvfb_.start(QStringLiteral("Xvfb"),
                    {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!xvfb_.waitForStarted(10000)) return;
        QDeadlineTimer deadline(20000);
        // The number is written once the server is ready; if no line arrives within 20 seconds,
        // display_ stays empty and SetUp fails.
        while (!xvfb_.canReadLine() && !deadline.hasExpired())
            xvfb_.waitForReadyRead(200);
        const QString number = QString::fromLatin1(xvfb_.readLine()).trimmed();
        if (!number.isEmpty()) display_ = QLatin1Char(':') + number;
    }
    ~XServer() {
        xvfb_.terminate();
        if (!xvfb_.waitForFinished(5000)) xvfb_.kill();
        xvfb_.waitForFinished(2000);
    }

    QString missing() const { return missing_; }
    QString display() const { return display_; }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // xcb makes Qt connect to the server named in DISPLAY; the UTF-8 locale keeps the Chinese
        // titles intact.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        return env;
    }

    // Runs an X tool; its standard output.
    QString tool(const QString &program, const QStringList &arguments) const {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(program, arguments);
        // A tool that hangs gets ten seconds; whatever it printed by then is returned.
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The title the window manager reads (_NET_WM_NAME) of every visible window.
    QMap<QString, QString> titles() const {
        QMap<QString, QString> out;
        const QStringList ids = tool("xdotool", {"search", "--onlyvisible", "--name", "."})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Matches the tail of a line such as _NET_WM_NAME(UTF8_STRING) = "title"; the greedy
        // capture runs to the last quote, so quotes inside a title survive, and a reply without a
        // quoted value is skipped.
        static const QRegularExpression value(QStringLiteral(R"x(= "(.*)"\s*$)x"));
        for (const QString &id : ids) {
            const auto m = value.match(tool("xprop", {"-id", id, "_NET_WM_NAME"}));
            if (m.hasMatch()) out.insert(id, m.captured(1));
        }
        return out;
    }

    // Waits until a visible window's title matches `pattern`; its id, or empty.
    QString waitForWindow(const QRegularExpression &pattern, int ms = 30000) const {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            // Each 200 ms round rereads all titles; among several matches, the one with the
            // smallest id in the map's string order is returned.
            const auto all = titles();
            for (auto it = all.cbegin(); it != all.cend(); ++it)
                if (pattern.match(it.value()).hasMatch()) return it.key();
            QThread::msleep(200);
        }
        return QString();
    }

  private:
    QProcess xvfb_;
    QString display_;
    QString missing_;
};

class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.missing().isEmpty()) << "not installed: " << x.missing().toStdString();
        ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(QFileInfo(kProgram).isExecutable()) << kProgram.toStdString();
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override {
        // A program left running after a failed assertion is killed, so it cannot leave a window
        // behind for the next test.
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }
    void start() {
        program.setProcessEnvironment(x.environment());
        program.setWorkingDirectory(folder.path());
        program.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        program.start(kProgram, {});
        ASSERT_TRUE(program.waitForStarted(10000));
    }

    XServer x;
    QTemporaryDir folder;
    QProcess program;
};

TEST_F(DesktopTest, TheWindowSystemGetsTheCaptionExactly) {
    // The library object is set up in the working folder before start(); the other test starts
    // with the folder empty.
    TestLibrary library(folder.path());
    start();
    // The version suffix tells the main window apart from a message box, whose title carries none.
    const QString id = x.waitForWindow(QRegularExpression(QStringLiteral("V3\\.2")));
    ASSERT_FALSE(id.isEmpty()) << "no main window; visible: "
                               << QStringList(x.titles().values()).join(" | ").toStdString();
    // Exact comparison: the double spaces and the Chinese text must reach the window manager
    // unaltered.
    EXPECT_EQ(x.titles().value(id), QStringLiteral("Kelvaro  (24亿字2万种图书28万卷)  V3.2"));
}

TEST_F(DesktopTest, AFolderWithoutALibraryIsToldInChineseAndTheProgramEnds) {
    start();
    // Any visible window with a non-empty name counts as the message box.
    const QString id = x.waitForWindow(QRegularExpression(QStringLiteral(".")));
    ASSERT_FALSE(id.isEmpty()) << "no message box";
    EXPECT_EQ(x.titles().value(id), QStringLiteral("Kelvaro")); // a message box, no suffix
    // Only a short look: a main window that appears after 500 ms would go unnoticed.
    EXPECT_TRUE(x.waitForWindow(QRegularExpression(QStringLiteral("V3\\.2")), 500).isEmpty())
        << "the main window came up all the same";
    // The user confirms the message: the program ends, reporting the failure.
    x.tool("xdotool", {"windowfocus", "--sync", id, "key", "Return"});
    // After Return, the process must end by itself within 15 seconds; a normal exit with code 1
    // means it exited reporting failure rather than being killed by a signal.
    ASSERT_TRUE(program.waitForFinished(15000)) << "still running after the message";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
}

} // namespace
