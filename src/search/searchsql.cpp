/*
 * Builds the replace into statements that fill tmpwxlb with books and tmpzjlist with chapters. The
 * user text goes through sqlText between % signs, so it matches anywhere in the column.
 */
#include "search/searchsql.h"

#include "dataaccess/sqltext.h"

namespace searchsql {

// Both title forms share one parenthesised or, so the nofodao bound applies to either.
QString titleSearch(const QString &trimmed, const QString &traditional, bool nofodao) {
    return QStringLiteral("replace into tmpwxlb select * from wxlb where ( a1 like '%") +
           sqlText(trimmed) + QStringLiteral("%' or a1 like '%") + sqlText(traditional) +
           (nofodao ? QStringLiteral("%' ) and id<50000") : QStringLiteral("%' ) "));
}

// The id bound comes before the like test here; the and gives the same rows in either order.
QString authorSearch(const QString &text, bool nofodao) {
    return (nofodao ? QStringLiteral("replace into tmpwxlb select * from wxlb where id<50000 and "
                                     "a3 like '%")
                    : QStringLiteral("replace into tmpwxlb select * from wxlb where a3 like '%")) +
           sqlText(text) + QStringLiteral("%'");
}

QString chapterTitleSearch(const QString &text, bool nofodao) {
    return (nofodao ? QStringLiteral("replace into tmpzjlist select * from zjlist where "
                                     "id<810000 and zj like '%")
                    : QStringLiteral("replace into tmpzjlist select * from zjlist where zj like "
                                     "'%")) +
           sqlText(text) + QStringLiteral("%'");
}

} // namespace searchsql
