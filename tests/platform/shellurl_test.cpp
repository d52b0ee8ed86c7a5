/*
 * Checks that shellUrl keeps already encoded URLs unchanged to the trailing '&', encodes a space
 * as %20, and leaves mailto and ftp as given. It turns a file's name within the given folder, or
 * its full path, into a file URL, and takes an unknown bare name as a web host.
 */
#include "platform/dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

TEST(ShellUrl, AddressesFilesAndTypedNames) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The file is empty, but its name is not ASCII, so its file URL must carry percent-encoded
    // bytes.
    const QString log = QDir(folder.path()).filePath("新版更新日志.txt");
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const struct {
        QString target;
        QString url;
    } cases[] = {
        {"https://disk.test/so.php?q=%E5%8F%B2+a%26b&t=1&p=0&",
         "https://disk.test/so.php?q=%E5%8F%B2+a%26b&t=1&p=0&"},
        {"http://example.org/a b", "http://example.org/a%20b"},
        {"mailto:service@kelvaro.example", "mailto:service@kelvaro.example"},
        {"ftp://files.example.org/x", "ftp://files.example.org/x"},
        // A file beside the library, named as the change-log command names it.
        {"新版更新日志.txt", QString::fromLatin1(QUrl::fromLocalFile(log).toEncoded())},
        {log, QString::fromLatin1(QUrl::fromLocalFile(log).toEncoded())},
        // Not there: read as typed into a browser.
        {"www.example.org", "http://www.example.org"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        EXPECT_EQ(QString::fromLatin1(shellUrl(c.target, folder.path()).toEncoded()), c.url);
    }
}

} // namespace
