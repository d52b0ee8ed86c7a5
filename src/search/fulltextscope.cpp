/*
 * Turns a ScanScope into the SQL text that the two scan methods run. It produces the catalogue
 * statements that list body tables or chapters, the row conditions for the first and second text
 * databases, and the id-span and id-range statements that cut one table into parts. Every
 * user-given name enters a statement only through quoted(). The functions that return a condition
 * give an empty string for every row, and withIdRange then leaves that condition out.
 */
#include "search/fulltextscope.h"

#include "dataaccess/sqltext.h"

namespace fulltext {

namespace {
// Makes an SQL string literal by putting the sqlText form of the text between single quotes.
QString quoted(const QString &text) {
    return QLatin1Char('\'') + sqlText(text) + QLatin1Char('\'');
}
} // namespace

QString bodyTablesSql(const ScanScope &scope, bool nofodao) {
    switch (scope.kind) {
    case ScanScopeKind::Section:
        return QStringLiteral("SELECT * FROM fldb where  fl1=") + quoted(scope.section);
    case ScanScopeKind::Subcategory:
    // A book reads the same single fldb row as its sub-category; bodyRowsCondition then narrows
    // that table's rows to the book.
    case ScanScopeKind::Book:
        return QStringLiteral("SELECT * FROM fldb where  fl2=") + quoted(scope.subcategory) +
               QStringLiteral(" limit 1");
    case ScanScopeKind::AllBooks:
        break;
    }
    // Reached only for AllBooks, so nofodao bounds no other scope.
    return nofodao ? QStringLiteral("SELECT * FROM fldb where id<50000")
                   : QStringLiteral("SELECT * FROM fldb ");
}

QString bodyRowsCondition(const ScanScope &scope) {
    return scope.kind == ScanScopeKind::Book ? QStringLiteral("bid=") + quoted(scope.bookId)
                                             : QString();
}

QString volumesSql(const ScanScope &scope, bool nofodao) {
    switch (scope.kind) {
    case ScanScopeKind::Section:
        return QStringLiteral("SELECT id,fldb FROM zjlist  where  fl1=") + quoted(scope.section) +
               QStringLiteral(" ");
    case ScanScopeKind::Subcategory:
        return QStringLiteral("SELECT id,fldb FROM zjlist where  fl2=") +
               quoted(scope.subcategory) + QStringLiteral(" ");
    case ScanScopeKind::Book:
        return QStringLiteral("SELECT id,fldb FROM zjlist where  bid=") + quoted(scope.bookId) +
               QStringLiteral(" ");
    case ScanScopeKind::AllBooks:
        break;
    }
    return nofodao ? QStringLiteral("SELECT id,fldb FROM zjlist where id<800000 ")
                   : QStringLiteral("SELECT id,fldb FROM zjlist ");
}

QString volumeBodySql(qint64 fldb) {
    // The table name comes from the number: fldb 12 gives "SELECT id,body FROM wx12 where id=?1
    // limit 1".
    return QStringLiteral("SELECT id,body FROM wx%1 where id=?1 limit 1").arg(fldb);
}

QString secondRowsCondition(const ScanScope &scope) {
    switch (scope.kind) {
    case ScanScopeKind::Section:
        return QStringLiteral("fl1=") + quoted(scope.section);
    case ScanScopeKind::Subcategory:
        return QStringLiteral("fl2=") + quoted(scope.subcategory);
    case ScanScopeKind::Book:
        return QStringLiteral("bid=") + quoted(scope.bookId);
    case ScanScopeKind::AllBooks:
        break;
    }
    // AllBooks has no condition here, so every row of wx is read; this function has no nofodao
    // bound.
    return QString();
}

QString idSpanSql(const QString &table) {
    // Both in one aggregate ("min(id),max(id)") would read every row of the table: the engine
    // looks up only a lone min or max.
    return QStringLiteral("SELECT (SELECT min(id) FROM %1),(SELECT max(id) FROM %1)").arg(table);
}

// For table wx, condition "bid='7'", columns "id,body", low 100 and high 199, the result is
// "SELECT id,body FROM wx where (bid='7') and id>=100 and id<=199". The parentheses keep an or
// inside the condition from binding to the range.
QString withIdRange(const QString &table, const QString &condition, const QString &columns,
                    qint64 low, qint64 high) {
    const QString range = QStringLiteral("id>=%1 and id<=%2").arg(low).arg(high);
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table +
           QStringLiteral(" where ") +
           (condition.isEmpty() ? range
                                : QLatin1Char('(') + condition + QStringLiteral(") and ") + range);
}

} // namespace fulltext
