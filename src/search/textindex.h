// The full-text index: for each of the two text databases, in which chapters each character
// and each pair of consecutive characters occurs. It answers a full-text search with exactly
// the chapters the scan finds, in the scan's order: a needle of one or two characters from its
// list alone; a longer one from the chapters that hold all its pairs, whose bodies are then
// tested the way the scan tests them. Characters are those of the bodies' UTF-8: a byte that
// is no part of a well-formed character counts as a character of its own that no needle holds,
// so a needle's bytes occur in a body exactly when its characters do.
//
// The index is one file in the library folder, keyed like kelva2.dbx (what it says about
// kelva2.dbx's chapters is no easier to read than that file). It records the size and time of
// the two text files it was built from; when either differs it is not used, and the search
// scans as it would without an index.
#pragma once

#include "dataaccess/import/importerror.h"
#include "search/fulltextscan.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace textindex {

// The index's file name in the library folder.
extern const char *const kFileName;

// The index beside a text database (in the folder of `textDatabasePath`).
QString pathBeside(const QString &textDatabasePath);

struct BuildOptions {
    // About how much memory a batch of chapters' grams may take (with the room to sort them)
    // before it goes to a temporary file of its own in the index's folder; the lists are
    // merged from those files at the end. The next batch fills while one is written, so the
    // build takes up to one and a half times this.
    qint64 memoryBudget = qint64(900) << 20;
};

// What a build did, for the importer's summary and benchmarks.
struct BuildStats {
    qint64 chapters[2] = {}; // bodies indexed: of kelva.dbx, of kelva2.dbx
    qint64 bytes[2] = {};    // their size
    qint64 grams = 0;        // lists written
    int batches = 0;         // temporary files the lists were collected into
    qint64 indexBytes = 0;   // the index file's size
};

// Builds the index of `first` (kelva.dbx) and `second` (kelva2.dbx) into `indexPath`, keyed
// like `second`. Written into a temporary file beside it and moved into place when complete;
// an index already there is replaced. Throws DbError or ImportError (also from `progress`).
BuildStats build(const DatabaseFile &first, const DatabaseFile &second, const QString &indexPath,
                 const libraryimport::ImportProgress &progress = {},
                 const BuildOptions &options = {});

// Whether the index at `indexPath` was built from the two text files as they are now.
bool isFresh(const QString &indexPath, const DatabaseFile &first, const DatabaseFile &second);

// The chapters the full-text scan of `request` finds, in its order, answered from the index
// beside `request.first`; nullopt when there is no fresh index, when the index cannot answer
// without reading more bodies than the scan would, or when `cancelled` turns true meanwhile.
// Errors of the library's files throw (DbError); the scan would meet them as well.
std::optional<std::vector<qint64>> find(const FullTextRequest &request,
                                        const std::function<bool()> &cancelled = {});

// Drops the open index and the handles kept for it (for tests that replace files).
void forgetOpenIndex();

} // namespace textindex
