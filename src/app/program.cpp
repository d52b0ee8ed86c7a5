#include "app/program.h"

#include "app/Unit3.h"
#include "app/libraryfolder.h"
#include "app/skins.h"
#include "platform/fonts.h"
#include "platform/termination.h"
#include "search/gaojiso.h"
#include "tools/fanjian.h"
#include "tools/ftts.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

QIcon programIcon() {
    QIcon built;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        built.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    // The installed theme's copy when there is one, so the window and the menu agree.
    return QIcon::fromTheme(QStringLiteral("example.kelvaro.Kelvaro"), built);
}

void prepareApplication(QApplication &app) {
    // The resources live in the app library, which is static: register them explicitly.
    Q_INIT_RESOURCE(kelvaro);
    Q_INIT_RESOURCE(icons);
    app.setStyle(QStringLiteral("Fusion"));
    installFontFallbacks();
    applySkinSheet(builtInSkinSheet());
    app.setApplicationName(QStringLiteral("Kelvaro"));
    // The desktop entry and its icon, for the window system and the task bar.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.kelvaro.Kelvaro"));
    QGuiApplication::setWindowIcon(programIcon());
    app.setApplicationDisplayName(QString());
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kelvaro"));
}

KelvaroWindows createWindows(const FormOptions &options) {
    KelvaroWindows w;
    w.Form2 = std::make_unique<TForm2>(options);
    w.Form3 = new TForm3(w.Form2.get());
    w.ffjzh = new Tffjzh(w.Form2.get(), w.Form2.get());
    w.tts = new Ttts(w.Form2.get(), w.Form2.get());
    w.gjso = new Tgjso(w.Form2.get(), w.Form2.get());
    w.Form2->Form3 = w.Form3;
    w.Form2->ffjzh = w.ffjzh;
    w.Form2->tts = w.tts;
    w.Form2->gjso = w.gjso;
    return w;
}

int runKelvaro(int argc, char **argv, bool onlineedition) {
    QApplication app(argc, argv);
    prepareApplication(app);
    // Started from the desktop's menu, the working directory is the home folder: the entry
    // names the library folder instead. A folder not there yet is made, so the program can
    // say that no library is in it.
    if (const std::optional<QString> folder =
            libraryFolderArgument(app.arguments(), LibraryEnvironment::current())) {
        QDir().mkpath(*folder);
        QDir::setCurrent(*folder);
    }
    QtDialogs dialogs;
    QtShell shell;
    FormOptions options;
    options.onlineedition = onlineedition;
    options.dialogs = &dialogs;
    options.shell = &shell;
    if (onlineedition) {
        // The server is configuration built into the program; these two let the online edition
        // be pointed at another server (a local one, for example) without a rebuild.
        const QString host = qEnvironmentVariable("KELVARO_SERVER_HOST");
        if (!host.isEmpty()) options.config.serverHost = host;
        bool ok = false;
        const int port = qEnvironmentVariableIntValue("KELVARO_SERVER_PORT", &ok);
        if (ok && port > 0 && port <= 65535) options.config.serverPort = port;
    }
    KelvaroWindows windows = createWindows(options);
    dialogs.setParent(windows.Form2.get());
    return runWindows(windows);
}

int runWindows(KelvaroWindows &windows) {
    const TerminationSignals ending;
    windows.Form2->show();
    // A signal that came during start-up ends the program before its loop would begin.
    const int code = ending.received() ? 0 : QApplication::exec();
    windows = {}; // the exit work, still under the signal handling
    return code;
}
