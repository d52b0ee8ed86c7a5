#include "catalogue/readerrules.h"

namespace reader {

namespace {

const QString kTitleSeparator = QStringLiteral("　"); // U+3000
// Chapters above it (the Taoist and Buddhist sections) have their own server table and no
// zmf row; the second text database holds only chapters below it.
constexpr int kChapterBoundary = 810000;

QString oneRowById(const QString &table, int id) {
    return QStringLiteral("select * from ") + table + QStringLiteral(" where id='") +
           QString::number(id) + QStringLiteral("' limit 1");
}

} // namespace

NodeOpening nodeOpening(Tree tree, int level, bool hasChildren) {
    // A book node with children shows its header; one without is a one-chapter book whose id
    // is its chapter's, so it shows its header through the chapter and then the chapter.
    const int bookLevel = tree == Tree::Catalogue ? 2 : 0;
    NodeOpening opening;
    if (level == bookLevel) opening.header = hasChildren ? 1 : 2;
    if (tree == Tree::Catalogue)
        opening.chapter = level == 3 || (level == bookLevel && !hasChildren);
    else
        opening.chapter = !hasChildren; // chapters, one-chapter books, the empty-result node
    return opening;
}

QString bookHeaderSql(int n, int id) {
    if (n == 1) return oneRowById(QStringLiteral("wxlb"), id);
    return QStringLiteral(
               "select wxlb.* from wxlb,zjlist where wxlb.id=zjlist.bid and zjlist.id='") +
           QString::number(id) + QStringLiteral("' limit 1");
}

QString bookHeader(const QString &a1, const QString &a2, const QString &a3) {
    QString suffix;
    if (!a2.isEmpty()) suffix = QStringLiteral(" [") + a2 + QStringLiteral("]");
    if (!a3.isEmpty()) suffix = kTitleSeparator + a3 + suffix;
    return a1 + suffix;
}

QString chapterCaption(const QString &book, const QString &chapter) {
    return book + kTitleSeparator + chapter;
}

bool inSecondTextDatabase(int id) {
    return id < kChapterBoundary && id % 20 == 0;
}

QString fldbSql(int id) {
    return oneRowById(QStringLiteral("zjlist"), id);
}

ChapterSource offlineChapterSource(int id, const QString &fldb) {
    if (inSecondTextDatabase(id))
        return {ChapterStore::SecondTextDatabase, oneRowById(QStringLiteral("wx"), id)};
    return {ChapterStore::FirstTextDatabase, oneRowById(QStringLiteral("wx") + fldb, id)};
}

ChapterSource onlineChapterSource(int id) {
    const QString table = id <= kChapterBoundary ? QStringLiteral("wxhao") : QStringLiteral("wx5");
    return {ChapterStore::Server, oneRowById(table, id)};
}

QString chapterCachePath(int id) {
    return QStringLiteral("data/") + QString::number(id) + QStringLiteral(".dbx");
}

QString bookAddress(const QString &site, const QString &bookId, const QString &zmf) {
    return site + QStringLiteral("/roll/go.php?ver=3&f=") + bookId + zmf;
}

bool chapterHasZmf(int id) {
    return id <= kChapterBoundary;
}

QString zmfSql(int id) {
    return oneRowById(QStringLiteral("zmf"), id);
}

QString chapterAddress(const QString &site, int id, const std::optional<QString> &z) {
    QString address = site + QStringLiteral("/roll/go.php?ver=3&t=") + QString::number(id);
    if (z) address += QStringLiteral("_") + *z;
    return address;
}

} // namespace reader
