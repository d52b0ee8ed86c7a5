// Checking a library folder: every file reads back whole, and every chapter of the catalogue
// has its body where the reader looks for it, and no more. The importer checks what it wrote
// before moving it into place; `kelvaro-import --check` checks any library.
#pragma once

#include "dataaccess/import/importerror.h"
#include "dataaccess/import/librarywriter.h"

#include <vector>

namespace libraryimport {

struct CheckedFile {
    QString name;
    qint64 milliseconds = 0; // the whole check of the file
};

// Checks the four database files of the library in `dir`. With `written`, the numbers of
// books, of chapters in each body table and in the second text file, and of dictionary rows
// must also be those written. Throws ImportError naming the file and what is wrong.
std::vector<CheckedFile> checkLibrary(const QString &dir, const LibraryKeys &keys,
                                      const LibraryCounts *written = nullptr,
                                      const ImportProgress &progress = {});

} // namespace libraryimport
