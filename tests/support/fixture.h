// Base fixture: every test runs in its own temporary folder (its working directory, where the
// library files live) with scripted dialogs and a recording shell.
#pragma once

#include "app/program.h"
#include "app/skins.h"
#include "platform/skinfile.h"
#include "support/library.h"
#include "support/paths.h"
#include "support/scripted.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class KelvaroTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        previousDir = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override {
        windows = {};
        // A skin chosen in one test must not colour the next.
        StyleManager &styles = StyleManager::instance();
        if (styles.activeStyle() != kBuiltInSkin || styles.styleNames().size() > 1) {
            styles.forgetAllBut(kBuiltInSkin);
            useBuiltInSkin();
        }
        QDir::setCurrent(previousDir);
    }

    // The shipped skin files, in the test's folder where the program looks for them.
    void installSkinFiles() {
        const QDir shipped(sourcePath(QStringLiteral("style")));
        QDir(dir.path()).mkpath(QStringLiteral("style"));
        for (const QString &name : shipped.entryList({QStringLiteral("*.vsf")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped.filePath(name), file(QStringLiteral("style/") + name)));
    }

    // Whether the window's keyboard focus is in `widget` (or in a part of it).
    static bool keyboardIn(const QWidget &window, const QWidget *widget) {
        const QWidget *focus = window.focusWidget();
        return focus && (focus == widget || widget->isAncestorOf(focus));
    }

    QString file(const QString &name) const { return QDir(dir.path()).filePath(name); }
    QString settingsPath() const { return file(QStringLiteral("Kelvaro.ini")); }

    FormOptions options(bool online = false) {
        FormOptions o;
        o.onlineedition = online;
        o.config = config;
        o.settingsPath = settingsPath();
        o.dialogs = &dialogs;
        o.shell = &shell;
        return o;
    }
    // Creates the windows in the program's order; the main window is not shown.
    TForm2 &makeForm(bool online = false) {
        windows = createWindows(options(online));
        return *windows.Form2;
    }

    QTemporaryDir dir;
    QString previousDir;
    Configuration config;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    KelvaroWindows windows;
};
