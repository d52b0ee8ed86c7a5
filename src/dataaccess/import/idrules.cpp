/*
 * Assigns the numbers an imported library is built on: body table numbers taken from the catalogue
 * skeleton, and book and chapter ids from separate counters, one set for 道部 and 佛部 and one for
 * every other section.
 */
#include "dataaccess/import/idrules.h"

#include "dataaccess/import/importerror.h"
#include "dataaccess/skeleton.h"

#include <limits>

namespace libraryimport {

// Numbers each category in skeleton order, 道部 and 佛部 counting from kFirstDaoFoBodyTable and all
// others from kFirstBodyTable. For example, if the first other section lists "a|b", then b gets
// kFirstBodyTable + 1. Returns 0 for a pair the skeleton does not hold.
int bodyTableNumber(const QString &section, const QString &category) {
    int other = kFirstBodyTable, daoFo = kFirstDaoFoBodyTable;
    for (const auto &[name, list] : catalogueSkeleton()) {
        const bool special = isDaoFoSection(name);
        for (const QString &entry : list.split(QLatin1Char('|'))) {
            int &next = special ? daoFo : other;
            if (name == section && entry == category) return next;
            ++next;
        }
    }
    return 0;
}

int IdAllocator::nextBook(const QString &section) {
    if (isDaoFoSection(section)) {
        if (daoFoBook_ == std::numeric_limits<int>::max())
            throw ImportError(QStringLiteral("too many books in 道部 and 佛部"));
        return daoFoBook_++;
    }
    if (book_ >= kFirstDaoFoBook)
        throw ImportError(QStringLiteral("too many books outside 道部 and 佛部 (their ids must "
                                         "stay below %1)")
                              .arg(kFirstDaoFoBook));
    return book_++;
}

int IdAllocator::nextChapters(const QString &section, int count) {
    if (isDaoFoSection(section)) {
        // Checks the last id of the run: 3 chapters starting at id 10 take ids 10 to 12.
        if (daoFoChapter_ + count - 1 > std::numeric_limits<int>::max())
            throw ImportError(QStringLiteral("too many chapters in 道部 and 佛部"));
        const int first = int(daoFoChapter_);
        daoFoChapter_ += count;
        return first;
    }
    if (qint64(chapter_) + count - 1 > kLastChapter)
        throw ImportError(QStringLiteral("too many chapters outside 道部 and 佛部 (their ids must "
                                         "stay below %1)")
                              .arg(kLastChapter + 1));
    const int first = chapter_;
    chapter_ += count;
    return first;
}

} // namespace libraryimport
