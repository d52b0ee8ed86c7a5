// Writing a file whole or not at all.
#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` to a temporary file beside `path` and renames it to `path` when everything
// is written, so a failure (a folder that cannot be written, a full disk) leaves whatever was
// there before. Throws std::runtime_error with a message for the user on failure.
void saveFileWhole(const QString &path, const QByteArray &bytes);
