/*
 * Writes bytes to a path through QSaveFile, turning each failing step into a std::runtime_error.
 */
#include "platform/savefile.h"

#include <QSaveFile>

#include <stdexcept>

void saveFileWhole(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    const auto fail = [&](const char *what) {
        return std::runtime_error(QStringLiteral("%1“%2”：%3")
                                      .arg(QString::fromUtf8(what), path, file.errorString())
                                      .toStdString());
    };
    if (!file.open(QIODevice::WriteOnly)) throw fail("无法创建文件");
    // A short write also fails; the uncommitted temporary file is then discarded, leaving the old
    // file.
    if (file.write(bytes) != bytes.size()) throw fail("无法写入文件");
    if (!file.commit()) throw fail("无法保存文件");
}
