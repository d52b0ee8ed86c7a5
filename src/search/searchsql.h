// The statements of the title, author and chapter-title searches. Text from the user stands
// between single quotes with its quotes doubled, so it can never change what a statement
// does; "%" and "_" in it keep their LIKE meaning (any run of characters, any one character).
#pragma once

#include <QString>

namespace searchsql {

// Books whose title holds the typed text (`trimmed`) or its traditional form; with nofodao
// only books below 50000.
QString titleSearch(const QString &trimmed, const QString &traditional, bool nofodao);
// Books whose compiler or author holds the text, used as typed.
QString authorSearch(const QString &text, bool nofodao);
// Chapters whose title holds the text, used as typed; with nofodao only chapters below 810000.
QString chapterTitleSearch(const QString &text, bool nofodao);

// Every chapter of the books found, into tmpzjlist.
inline const QString kChaptersOfFoundBooks =
    QStringLiteral("replace into tmpzjlist select zjlist.* from zjlist,tmpwxlb where "
                   "zjlist.bid=tmpwxlb.id");
// The books of the chapters found, into tmpwxlb: each book once. (A join of the chapters
// with wxlb gives the same rows, but replaces a book once for every chapter found in it,
// some 280,000 times for a common character.)
inline const QString kBooksOfFoundChapters = QStringLiteral(
    "replace into tmpwxlb select wxlb.* from wxlb where wxlb.id in (select bid from tmpzjlist)");

} // namespace searchsql
