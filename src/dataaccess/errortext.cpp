/*
 * Builds the message for a caught failure: a damaged library file gets its own text naming it and
 * the re-import command, and every other error goes to errorText.
 */
#include "dataaccess/errortext.h"

#include "platform/dataaccess.h"
#include "platform/guard.h"

#include <QFileInfo>

QString damagedLibraryFileText(const QString &file, const QString &engineText) {
    // Every library file is written whole by the importer, so importing again mends it.
    return QStringLiteral("书库文件已损坏，无法读取：\n%1\n（%2）\n\n"
                          "重新导入书库即可修复：\nkelvaro-import --replace 书库来源文件夹 %3")
        .arg(file, engineText, QFileInfo(file).absolutePath());
}

QString libraryErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const DbError &e) {
        if (e.kind() == DbError::Kind::DamagedFile)
            return damagedLibraryFileText(e.file(), e.message());
    } catch (...) {
    }
    return errorText(error);
}
