#include "bookmarks/bookmarkrules.h"

#include "catalogue/nodedata.h"
#include "platform/treeview.h"

namespace bookmarks {

qint64 markTime(const QDateTime &clock) {
    // The clock's reading taken as if it were UTC: no time-zone conversion.
    static const qint64 epochDay = QDate(1970, 1, 1).toJulianDay();
    return (clock.date().toJulianDay() - epochDay) * 86400 +
           clock.time().msecsSinceStartOfDay() / 1000;
}

QString markCopyStatement(const QString &table, int chapterId, int caret, qint64 time) {
    return QStringLiteral("replace into ") + table + QStringLiteral(" select zjlist.*,wxlb.a1,") +
           QString::number(caret) + QLatin1Char(',') + QString::number(time) +
           QStringLiteral(" from wxlb,zjlist where zjlist.id='") + QString::number(chapterId) +
           QStringLiteral("' and wxlb.id=zjlist.bid limit 1");
}

QString markDeleteStatement(int chapterId) {
    return QStringLiteral("delete from  bookmark  where id='") + QString::number(chapterId) +
           QStringLiteral("' ");
}

QString markClearStatement(const QString &table) {
    return QStringLiteral("delete from  ") + table + QLatin1Char(' ');
}

QString markListStatement() {
    return QStringLiteral("select * from bookmark order by t desc ");
}

QString markCaption(const QString &shu, const QString &zj) {
    return QStringLiteral("《") + shu + QStringLiteral("》 - ") + zj;
}

QString markItemName(int chapterId) {
    return QStringLiteral("bookmark") + QString::number(chapterId);
}

QString lastReadItemName(const QString &storedId) {
    return QStringLiteral("lastsee") + storedId;
}

QString menuText(const QString &caption) {
    return QString(caption).replace(QLatin1Char('&'), QLatin1String("&&"));
}

std::optional<MarkRequest> markRequest(const QString &itemName) {
    QString id = itemName;
    id.remove(QStringLiteral("bookmark")).remove(QStringLiteral("lastsee"));
    // Digits only: a sign, blanks or anything else in an edited settings file names no row.
    if (id.isEmpty() || id.size() > 10) return std::nullopt;
    for (const QChar c : id)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const int chapterId = id.toInt(&ok);
    if (!ok) return std::nullopt;
    const QString table =
        itemName.contains(QStringLiteral("lastsee")) ? kLastReadTable : kBookmarkTable;
    return MarkRequest{table, chapterId};
}

QString markRowStatement(const MarkRequest &request) {
    return QStringLiteral("select * from ") + request.table + QStringLiteral(" where id=") +
           QString::number(request.chapterId) + QStringLiteral(" limit 1 ");
}

TTreeNode *findSubcategory(const TTreeView &tree, const QString &name) {
    // Sub-categories are the children of the roots, so the first of them in depth-first order
    // is the first in root order and, within a root, in child order: books and chapters loaded
    // below them need not be walked.
    for (int i = 0; i < tree.RootCount(); ++i) {
        const TTreeNode *section = tree.Root(i);
        for (int j = 0; j < section->Count(); ++j)
            if (section->Item(j)->Text() == name) return section->Item(j);
    }
    return nullptr;
}

TTreeNode *findBook(const TTreeNode *subcategory, int bid, int chapterId) {
    for (int i = 0; i < subcategory->Count(); ++i) {
        TTreeNode *book = subcategory->Item(i);
        const tnodedata *data = nodedata(book);
        if (data && data->id == (book->HasChildren() ? bid : chapterId)) return book;
    }
    return nullptr;
}

TTreeNode *findChapter(const TTreeNode *book, int chapterId) {
    for (int i = 0; i < book->Count(); ++i) {
        const tnodedata *data = nodedata(book->Item(i));
        if (data && data->id == chapterId) return book->Item(i);
    }
    return nullptr;
}

} // namespace bookmarks
