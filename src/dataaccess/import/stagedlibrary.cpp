/*
 * Builds a library in a hidden temporary folder beside its target and moves it into place once it
 * has been written and checked. The target is checked when a StagedLibrary is created and again in
 * commit, since the folder can change while the build runs. completeLibrary fixes the order of the
 * last steps: finish the writer, check the files, add the notice, then commit.
 */
#include "dataaccess/import/stagedlibrary.h"

#include "dataaccess/import/importerror.h"
#include "dataaccess/import/librarycheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace libraryimport {

const QStringList &libraryFileNames() {
    // The catalogue last: it is what the program opens first.
    static const QStringList names = {kTextFile, kSecondTextFile, kKangxiFile, kNoticeFile,
                                      kCatalogueFile};
    return names;
}

namespace {
// NOTICE.txt on its own does not make a folder a library.
bool holdsLibraryFile(const QDir &dir) {
    for (const QString &name : libraryFileNames())
        if (name != kNoticeFile && QFileInfo::exists(dir.filePath(name))) return true;
    return false;
}

// Goes through the file system's 8-bit name encoding, so std::filesystem sees the same name that
// Qt uses.
std::filesystem::path fsPath(const QString &path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}
} // namespace

// A missing target, or a folder without library files, always passes.
void checkLibraryTarget(const QString &target, bool replace) {
    const QFileInfo info(target);
    if (info.exists() && !info.isDir())
        throw ImportError(target, 0, QStringLiteral("exists and is not a folder"));
    if (info.isDir() && !replace && holdsLibraryFile(QDir(target)))
        throw ImportError(target, 0,
                          QStringLiteral("already holds a library (--replace writes over it)"));
}

StagedLibrary::StagedLibrary(const QString &target, bool replace)
    : target_(QFileInfo(target).absoluteFilePath()), replace_(replace) {
    checkLibraryTarget(target_, replace_);
    const QFileInfo info(target_);
    const QString parent = info.absolutePath();
    if (!QDir().mkpath(parent))
        throw ImportError(parent, 0, QStringLiteral("cannot create the folder"));
    // The temporary folder sits in the target's parent, so commit's renames stay within one
    // folder. For example, a target "lib" gets a name like ".lib.importing-" followed by six
    // random characters.
    temp_ = std::make_unique<QTemporaryDir>(
        QDir(parent).filePath(QStringLiteral(".%1.importing-XXXXXX").arg(info.fileName())));
    if (!temp_->isValid())
        throw ImportError(
            parent, 0,
            QStringLiteral("cannot create a temporary folder: %1").arg(temp_->errorString()));
}

StagedLibrary::~StagedLibrary() = default;

void StagedLibrary::commit() {
    // Checked again, because the target may have been created or filled during the build.
    checkLibraryTarget(target_, replace_);
    const QDir staged(temp_->path());
    std::error_code error;
    const QFileInfo info(target_);
    // Hidden and system entries count, so a folder holding only a hidden file takes the
    // file-by-file path below.
    if (!info.exists() || QDir(target_).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                QDir::Hidden | QDir::System)) {
        // rename() replaces an empty folder in one step.
        std::filesystem::rename(fsPath(staged.path()), fsPath(target_), error);
        if (error)
            throw ImportError(target_, 0,
                              QStringLiteral("cannot move the library into place: %1")
                                  .arg(QString::fromStdString(error.message())));
        // The temporary path no longer exists, so the destructor is told to leave it alone.
        temp_->setAutoRemove(false);
        // Temporary folders are private to their owner; a library folder is an ordinary one.
        QFile::setPermissions(target_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                           QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
        return;
    }
    const QDir target(target_);
    // Files are moved in libraryFileNames order, with the catalogue last. When the new library
    // lacks a file, such as a missing notice, its old copy is removed. The emptied temporary
    // folder is still removed by its destructor.
    for (const QString &name : libraryFileNames()) {
        const QString from = staged.filePath(name), to = target.filePath(name);
        if (QFileInfo::exists(from)) {
            std::filesystem::rename(fsPath(from), fsPath(to), error);
            if (error)
                throw ImportError(to, 0,
                                  QStringLiteral("cannot move into place: %1")
                                      .arg(QString::fromStdString(error.message())));
        } else if (QFileInfo::exists(to) && !QFile::remove(to)) {
            throw ImportError(to, 0, QStringLiteral("cannot remove the old copy"));
        }
    }
}

LibraryCounts completeLibrary(LibraryWriter &writer, StagedLibrary &staged, const QString &origin,
                              bool vacuum, const ImportProgress &progress) {
    // finish closes the files first, so the check reads them exactly as they will be moved.
    writer.finish(vacuum, progress);
    try {
        checkLibrary(staged.dir(), writer.keys(), &writer.counts(), progress);
    } catch (const ImportError &e) {
        // Named as in the library: the temporary folder is gone when the user reads this.
        throw ImportError(
            QDir(staged.target()).filePath(QFileInfo(e.file()).fileName()), 0,
            QStringLiteral("the written file failed its check (%1)").arg(e.message()));
    }
    // The notice is optional and is copied only after the check passes.
    const QString notice = QDir(origin).filePath(kNoticeFile);
    if (QFileInfo::exists(notice) && !QFile::copy(notice, QDir(staged.dir()).filePath(kNoticeFile)))
        throw ImportError(notice, 0, QStringLiteral("cannot copy into the library"));
    staged.commit();
    return writer.counts();
}

} // namespace libraryimport
