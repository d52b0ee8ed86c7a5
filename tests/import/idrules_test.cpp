/*
 * Tests the ID rules of the library import: the catalogue skeleton's sections and sub-category
 * counts, the numbering of body tables by section and category, the ranges IdAllocator hands out
 * for books and chapters, and which IDs belong in the second text file.
 */
#include "dataaccess/import/idrules.h"
#include "dataaccess/import/importerror.h"
#include "dataaccess/skeleton.h"

#include <gtest/gtest.h>

using namespace libraryimport;

namespace {

TEST(IdRules, SkeletonHasElevenSectionsWith107SubCategories) {
    std::vector<int> sizes;
    for (const auto &[section, list] : catalogueSkeleton())
        sizes.push_back(int(skeletonCategories(section).size()));
    // The eleven counts add up to 107; 经部 lists no sub-categories, and only 道部 and 佛部 count as the
    // Dao and Fo sections.
    EXPECT_EQ(sizes, (std::vector<int>{15, 9, 11, 6, 12, 10, 11, 7, 8, 9, 9}));
    EXPECT_TRUE(skeletonCategories(QStringLiteral("经部")).isEmpty());
    EXPECT_TRUE(isDaoFoSection(QStringLiteral("道部")));
    EXPECT_TRUE(isDaoFoSection(QStringLiteral("佛部")));
    EXPECT_FALSE(isDaoFoSection(QStringLiteral("丛部")));
}

TEST(IdRules, BodyTablesAreNumberedByPlaceInTheirRange) {
    EXPECT_EQ(bodyTableNumber(QStringLiteral("史部"), QStringLiteral("正史")), 1);
    EXPECT_EQ(bodyTableNumber(QStringLiteral("集部"), QStringLiteral("别集")), 26);
    EXPECT_EQ(bodyTableNumber(QStringLiteral("丛部"), QStringLiteral("其他")), 89);
    EXPECT_EQ(bodyTableNumber(QStringLiteral("道部"), QStringLiteral("洞神部")), 50000);
    EXPECT_EQ(bodyTableNumber(QStringLiteral("佛部"), QStringLiteral("藏外")), 50017);
    // A category outside its section's list, such as 别集 under 诗部, numbers 0.
    EXPECT_EQ(bodyTableNumber(QStringLiteral("诗部"), QStringLiteral("别集")), 0);
}

// 佛部 books start at 50000 and other books at 1. Chapters start at 810000 for 佛部 and at 1
// otherwise, and nextChapters returns the first ID of a block of the requested size. Other
// chapters 5 to 799999 fill their range, so one more throws. Once other books reach 49999, the
// next throws while 佛部 keeps counting.
TEST(IdRules, AllocatorKeepsTheRanges) {
    IdAllocator ids;
    const QString other = QStringLiteral("子部"), fo = QStringLiteral("佛部");
    EXPECT_EQ(ids.nextBook(fo), 50000);
    EXPECT_EQ(ids.nextBook(other), 1);
    EXPECT_EQ(ids.nextBook(fo), 50001);
    EXPECT_EQ(ids.nextChapters(other, 3), 1);
    EXPECT_EQ(ids.nextChapters(fo, 2), 810000);
    EXPECT_EQ(ids.nextChapters(other, 1), 4);
    EXPECT_EQ(ids.nextChapters(fo, 1), 810002);
    EXPECT_EQ(ids.nextChapters(other, 799999 - 4), 5);
    EXPECT_THROW(ids.nextChapters(other, 1), ImportError); // 800000 would be past the range
    for (int i = 2; i < 50000; ++i)
        ids.nextBook(other);
    EXPECT_THROW(ids.nextBook(other), ImportError);
    EXPECT_EQ(ids.nextBook(fo), 50002);
}

TEST(IdRules, SecondTextFileHoldsMultiplesOf20Below810000) {
    // True only for multiples of 20 below 810000: 41 is no multiple, and 810000 and 810020 are not
    // below the limit.
    EXPECT_TRUE(inSecondTextFile(20));
    EXPECT_TRUE(inSecondTextFile(809980));
    EXPECT_FALSE(inSecondTextFile(810000));
    EXPECT_FALSE(inSecondTextFile(41));
    EXPECT_FALSE(inSecondTextFile(810020));
}

} // namespace
