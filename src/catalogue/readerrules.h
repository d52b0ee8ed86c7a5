// The reader's rules: what a click on a tree node opens, where a chapter's text is read from
// and with which statement, the book header and the chapter caption, the online edition's
// cache file and the web address of what the reader shows. Values in, values out; the
// handlers in reader.cpp read the window, call these and write the results back.
#pragma once

#include <QString>
#include <optional>

namespace reader {

// Which tree asked: the `n` of chazz, chanr and chanrlw.
enum class Tree { Catalogue = 1, Results = 2 };

// What a click on a node opens: first a book header (of the book whose id the node holds, or
// of the book of the chapter whose id it holds), then the chapter's text.
struct NodeOpening {
    int header = 0; // chazz's n: 1 book id, 2 chapter id, 0 no header
    bool chapter = false;
};
NodeOpening nodeOpening(Tree tree, int level, bool hasChildren);

// chazz's statement: the book `id` (n = 1) or the book of chapter `id` (n = 2).
QString bookHeaderSql(int n, int id);
// The title; U+3000 and the author when there is one; " [note]" when there is one.
QString bookHeader(const QString &a1, const QString &a2, const QString &a3);
// A chapter's frame caption: book title, U+3000, chapter title.
QString chapterCaption(const QString &book, const QString &chapter);

// The connection that holds a chapter's text.
enum class ChapterStore {
    FirstTextDatabase,  // ac2: the table "wx" + zjlist.fldb
    SecondTextDatabase, // ac4: the table wx
    Server,             // mysqla: wxhao or wx5
};
struct ChapterSource {
    ChapterStore store;
    QString sql;
};
// Every twentieth chapter below 810000 is in the second text database; any other needs its
// zjlist.fldb first (fldbSql on the catalogue), which names its table in the first.
bool inSecondTextDatabase(int id);
QString fldbSql(int id);
ChapterSource offlineChapterSource(int id, const QString &fldb);
ChapterSource onlineChapterSource(int id);
// The online edition's cache file of a chapter, relative to the working directory.
QString chapterCachePath(int id);

// A book's page: the site, "/roll/go.php?ver=3&f=", the book id and its zmf as stored.
QString bookAddress(const QString &site, const QString &bookId, const QString &zmf);
// Only chapters up to 810000 are looked up in the zmf table (zmfSql) for their suffix.
bool chapterHasZmf(int id);
QString zmfSql(int id);
// A chapter's page; `z` is its zmf row's z, none when it has no row or is not looked up.
QString chapterAddress(const QString &site, int id, const std::optional<QString> &z);

} // namespace reader
