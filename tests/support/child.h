// Tests that need a real separate process (ended by a signal, killed mid-write) run part of
// themselves as a child: this test program started again with the name of a registered entry
// in KELVARO_TEST_CHILD, which then runs in place of the tests, in the folder it was given.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// Registers `entry` under `name`; use at namespace scope: `const ChildEntry x("name", &fn);`.
// The entry gets the arguments given to startChild and returns the exit code.
struct ChildEntry {
    using Function = int (*)(const QStringList &arguments);
    ChildEntry(const char *name, Function function);
};

// Called by the test program's main: runs the entry the environment names, if any.
std::optional<int> runRequestedChild();

// Starts this test program as the child `name` in `folder`; it dies with the test program.
std::unique_ptr<QProcess> startChild(const QString &name, const QString &folder,
                                     const QStringList &arguments = {});
// Waits until the child has written `line` as a line of its own on its standard output.
bool waitForLine(QProcess &child, const QString &line, int timeoutMs = 30000);
