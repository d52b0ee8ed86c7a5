/*
 * Joins `relative` onto folder names the build passes in as macros.
 */
#include "support/paths.h"

QString sourcePath(const QString &relative) {
    return QStringLiteral(KELVARO_SOURCE_DIR "/") + relative;
}

QString buildPath(const QString &relative) {
    return QStringLiteral(KELVARO_BINARY_DIR "/") + relative;
}
