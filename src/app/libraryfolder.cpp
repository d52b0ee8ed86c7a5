/*
 * Works out which library folder the command line asks for. LibraryEnvironment::current reads the
 * three environment values once, and userLibraryFolder builds the user's folder from them.
 * libraryFolderArgument scans the arguments and calls userLibraryFolder for --user-library, so
 * callers may pass any environment.
 */
#include "app/libraryfolder.h"

#include <QDir>

LibraryEnvironment LibraryEnvironment::current() {
    return {qEnvironmentVariable("KELVARO_LIBRARY"), qEnvironmentVariable("XDG_DATA_HOME"),
            QDir::homePath()};
}

QString userLibraryFolder(const LibraryEnvironment &env) {
    // A set KELVARO_LIBRARY wins even when it is relative; it is only tidied.
    if (!env.kelvaroLibrary.isEmpty()) return QDir::cleanPath(env.kelvaroLibrary);
    // A relative XDG_DATA_HOME is no valid setting and is ignored, as the XDG rules say.
    const QString data = QDir::isAbsolutePath(env.xdgDataHome)
                             ? env.xdgDataHome
                             : QDir(env.home).filePath(QStringLiteral(".local/share"));
    return QDir::cleanPath(QDir(data).filePath(QStringLiteral("Kelvaro/library")));
}

std::optional<QString> libraryFolderArgument(const QStringList &arguments,
                                             const LibraryEnvironment &env) {
    std::optional<QString> folder;
    // Index 0 is skipped. A trailing "--library" with no folder after it is ignored.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--user-library")) {
            folder = userLibraryFolder(env);
        } else if (a == QLatin1String("--library") && i + 1 < arguments.size()) {
            folder = QDir::cleanPath(arguments[++i]);
        } else if (a.startsWith(QLatin1String("--library="))) {
            // mid(10) drops the ten characters of "--library=", so "--library=/a/b/../c" gives
            // "/a/c".
            folder = QDir::cleanPath(a.mid(10));
        }
    }
    return folder;
}
