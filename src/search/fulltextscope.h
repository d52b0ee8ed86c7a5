// What a full-text search reads: the scope chosen in the search dialog turned into the
// statements of the two scan methods. Plain functions, so that anything else that must find
// exactly the chapters the scan finds (an index, a test's oracle) reads the same rows.
//
// The scopes, as the scans read them:
// - all books: every body table listed in fldb (with nofodao, only tables below 50000), or
//   by volume every chapter of zjlist (with nofodao, only ids below 800000); the whole of the
//   second text database (no nofodao bound there);
// - a section: the body tables (chapters) whose fl1 is the section; second database rows by
//   their own fl1;
// - a sub-category: the first fldb row of that fl2 only (by volume: every chapter whose fl2
//   it is); second database rows by their own fl2;
// - a book: the rows whose bid is the book, in the first body table of its sub-category (by
//   volume: every chapter of the book); second database rows by their own bid.
// nofodao bounds only the whole-library scope of the first text database.
#pragma once

#include <QString>

enum class ScanScopeKind { AllBooks, Section, Subcategory, Book };

struct ScanScope {
    ScanScopeKind kind = ScanScopeKind::AllBooks;
    QString section;     // fl1, for Section
    QString subcategory; // fl2, for Subcategory and Book
    QString bookId;      // the book's id in decimal, for Book
};

namespace fulltext {

// By category, on the catalogue: the body tables to read, with columns id, fl1 and fl2, in the
// order to read them.
QString bodyTablesSql(const ScanScope &scope, bool nofodao);
// The condition on a body table's rows of the first text database ("" for every row).
QString bodyRowsCondition(const ScanScope &scope);

// By volume, on the catalogue: the chapters to look up, columns id and fldb, in this order.
QString volumesSql(const ScanScope &scope, bool nofodao);
// The body of one chapter in its body table `fldb`, columns id and body; the chapter id is
// bound as parameter 1.
QString volumeBodySql(qint64 fldb);

// The condition on the rows of the second text database's table wx ("" for every row).
QString secondRowsCondition(const ScanScope &scope);

// The lowest and the highest id of `table` (null for an empty table), by two look-ups at the
// ends of the id order.
QString idSpanSql(const QString &table);

// The rows of `table` that meet `condition` ("" for all) with ids from `low` to `high` (both
// included): a part of a whole-table scan, whose rows come in the order they have in the whole
// (a table is read in id order).
QString withIdRange(const QString &table, const QString &condition, const QString &columns,
                    qint64 low, qint64 high);

} // namespace fulltext
