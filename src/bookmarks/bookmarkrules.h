// The rules of bookmarks and the last-read position: their statements, their menu items, and
// finding a bookmarked chapter in the catalogue tree. Values in, values out; the handlers in
// bookmarks.cpp and lastread.cpp read the window, call these and write the results back.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

class TTreeNode;
class TTreeView;

namespace bookmarks {

// Every bookmark, one row per chapter; and the single row of the chapter read last.
inline const QString kBookmarkTable = QStringLiteral("bookmark");
inline const QString kLastReadTable = QStringLiteral("bookmark2");

// The time stored with a row: seconds since 1970-01-01 00:00 of the clock as it reads where
// the program runs, without any time-zone conversion.
qint64 markTime(const QDateTime &clock);

// Copies the chapter's catalogue row, its book's title, the caret and the time into `table`,
// replacing the chapter's earlier row; writes nothing when the catalogue has no such chapter.
QString markCopyStatement(const QString &table, int chapterId, int caret, qint64 time);
// Deletes the bookmark of one chapter.
QString markDeleteStatement(int chapterId);
// Empties `table`.
QString markClearStatement(const QString &table);
// All bookmarks, newest first.
QString markListStatement();

// A bookmark's menu item: 《book》 - chapter, named after the chapter it opens.
QString markCaption(const QString &shu, const QString &zj);
QString markItemName(int chapterId);
// The item that opens the chapter read last; `storedId` is the settings file's text.
QString lastReadItemName(const QString &storedId);
// Menu text that shows `caption` as it is (an "&" would otherwise mark a shortcut key).
QString menuText(const QString &caption);

// What an item's name asks for: the row of `table` for one chapter.
struct MarkRequest {
    QString table;
    int chapterId = 0;
};
// The name less every "bookmark" and "lastsee" is the chapter id; a name that contains
// "lastsee" reads the last-read table. Nothing when what remains is no chapter id (an edited
// settings file, say), so no text of the name ever reaches a statement.
std::optional<MarkRequest> markRequest(const QString &itemName);
QString markRowStatement(const MarkRequest &request);

// The first sub-category node (level 1) captioned exactly `name`, in the tree's depth-first
// order; null when there is none.
TTreeNode *findSubcategory(const TTreeView &tree, const QString &name);
// The first child of a sub-category that is the bookmarked book: a book with children by its
// book id, a one-chapter book (a leaf, which carries its chapter's id) by the chapter id.
TTreeNode *findBook(const TTreeNode *subcategory, int bid, int chapterId);
// The first child of a book that is the chapter; null when the book no longer has it.
TTreeNode *findChapter(const TTreeNode *book, int chapterId);

} // namespace bookmarks
