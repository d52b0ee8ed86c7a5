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
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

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
    useBuiltInSkin();
    // The application's name, but no display name: Qt would append a display name to every
    // window title ("… — Kelvaro"), and each window's caption is already complete.
    app.setApplicationName(QStringLiteral("Kelvaro"));
    // The desktop entry and its icon, for the window system and the task bar.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.kelvaro.Kelvaro"));
    QGuiApplication::setWindowIcon(programIcon());
    installChineseTranslations(app);
}

void installChineseTranslations(QApplication &app) {
    // Qt's own Chinese texts for its standard dialogs and buttons, whatever the desktop's
    // language: the program speaks Chinese throughout.
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

QStringList missingLibraryFiles(const QString &folder, bool onlineedition) {
    // The online edition keeps only the catalogue here; the offline one reads every chapter
    // from the two text databases as well.
    QStringList needed{QStringLiteral("wxlb.dbx")};
    if (!onlineedition) needed << QStringLiteral("kelva.dbx") << QStringLiteral("kelva2.dbx");
    QStringList missing;
    for (const QString &name : needed)
        if (!QFileInfo(QDir(folder).filePath(name)).isFile()) missing << name;
    return missing;
}

QString noLibraryMessage(const QString &folder, const QStringList &missing) {
    return QStringLiteral(
               "没有找到Kelvaro的图书库。\r\n\r\nKelvaro在这个文件夹里查找图书库：\r\n") +
           QDir::toNativeSeparators(folder) + QStringLiteral("\r\n\r\n缺少的文件：") +
           missing.join(QStringLiteral("、")) +
           QStringLiteral("\r\n\r\n请在图书库所在的文件夹中启动Kelvaro。scripts/run.sh "
                          "会建立示例图书库（默认在 ~/.local/share/Kelvaro/library）并在那里启动"
                          "Kelvaro。");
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
    // Without its library files the program would show an empty catalogue and one error after
    // another: say what is missing and where, and end.
    const QString folder = QDir::currentPath();
    if (const QStringList missing = missingLibraryFiles(folder, onlineedition);
        !missing.isEmpty()) {
        dialogs.message(MessageKind::Error, noLibraryMessage(folder, missing));
        return 1;
    }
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
