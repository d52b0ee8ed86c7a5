/*
 * Checks the pure rules of catalogue/readerrules: what a click on a tree node opens, which store
 * and SQL a chapter's text is read with in the offline and online editions, how book headers and
 * chapter captions are joined, and the web addresses of books and chapters. Each test walks a
 * table of cases under SCOPED_TRACE, so a failing row identifies itself. The functions under test
 * take plain values and share no state.
 */
#include "catalogue/readerrules.h"

#include <gtest/gtest.h>

using namespace reader;

namespace {

// Every expected address is this base followed directly by the path, so the address functions must
// insert nothing between them.
const QString kSite = "http://site.example";

TEST(ReaderRulesTest, WhatAClickOpensDependsOnTheTreeTheLevelAndTheChildren) {
    // In the rows, header is 1 for a book with children, 2 (with chapter set) for a childless book
    // or result book, and 0 for every other row.
    const struct {
        Tree tree;
        int level;
        bool hasChildren;
        int header;
        bool chapter;
    } cases[] = {
        {Tree::Catalogue, 0, true, 0, false},  // section
        {Tree::Catalogue, 1, true, 0, false},  // sub-category
        {Tree::Catalogue, 1, false, 0, false}, // sub-category without books
        {Tree::Catalogue, 2, true, 1, false},  // book: its header
        {Tree::Catalogue, 2, false, 2, true},  // one-chapter book: header, then the chapter
        {Tree::Catalogue, 3, false, 0, true},  // chapter
        {Tree::Results, 0, true, 1, false},    // result book
        {Tree::Results, 0, false, 2, true},    // one-chapter result book, the empty-result node
        {Tree::Results, 1, false, 0, true},    // result chapter
    };
    for (const auto &c : cases) {
        // The tree is cast to int so the enum can be streamed into the trace message.
        SCOPED_TRACE(testing::Message() << "tree " << int(c.tree) << " level " << c.level
                                        << " children " << c.hasChildren);
        const NodeOpening opening = nodeOpening(c.tree, c.level, c.hasChildren);
        EXPECT_EQ(opening.header, c.header);
        EXPECT_EQ(opening.chapter, c.chapter);
    }
}

TEST(ReaderRulesTest, ChapterSourcesOfBothEditions) {
    // Worked numbers: 809980 is 40499 × 20 and below 810000, so it goes to the second database.
    // 810000 is a multiple of 20 but not below the limit, so it needs its fldb "3" and reads wx3.
    const struct {
        bool online;
        int id;
        const char *fldb;
        bool needsFldb;
        ChapterStore store;
        const char *sql;
    } cases[] = {
        // Offline: below 810000 and a multiple of 20 in the second text database, the others
        // in the table their fldb names in the first.
        {false, 40, "", false, ChapterStore::SecondTextDatabase,
         "select * from wx where id='40' limit 1"},
        {false, 809980, "", false, ChapterStore::SecondTextDatabase,
         "select * from wx where id='809980' limit 1"},
        {false, 41, "12", true, ChapterStore::FirstTextDatabase,
         "select * from wx12 where id='41' limit 1"},
        {false, 810000, "3", true, ChapterStore::FirstTextDatabase,
         "select * from wx3 where id='810000' limit 1"},
        {false, 810020, "5", true, ChapterStore::FirstTextDatabase,
         "select * from wx5 where id='810020' limit 1"},
        {false, 7, "", true, ChapterStore::FirstTextDatabase,
         "select * from wx where id='7' limit 1"}, // no zjlist row: the plain table
        // Online: up to 810000 from wxhao, above from wx5; chapter 0 is asked for too.
        {true, 810000, "", false, ChapterStore::Server,
         "select * from wxhao where id='810000' limit 1"},
        {true, 810001, "", false, ChapterStore::Server,
         "select * from wx5 where id='810001' limit 1"},
        {true, 40, "", false, ChapterStore::Server, "select * from wxhao where id='40' limit 1"},
        {true, 0, "", false, ChapterStore::Server, "select * from wxhao where id='0' limit 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.online ? "online " : "offline ") << c.id);
        const ChapterSource source =
            c.online ? onlineChapterSource(c.id) : offlineChapterSource(c.id, c.fldb);
        EXPECT_EQ(source.store, c.store);
        EXPECT_EQ(source.sql, QString::fromUtf8(c.sql));
        // Only the offline edition splits the text databases, so inSecondTextDatabase is checked
        // only there; its negation must equal needsFldb.
        if (!c.online) {
            EXPECT_EQ(!inSecondTextDatabase(c.id), c.needsFldb);
        }
    }
    // A chapter's fldb is looked up in zjlist by the chapter id. The cache path keeps id 0 as it
    // is.
    EXPECT_EQ(fldbSql(41), "select * from zjlist where id='41' limit 1");
    EXPECT_EQ(chapterCachePath(810001), "data/810001.dbx");
    EXPECT_EQ(chapterCachePath(0), "data/0.dbx");
}

TEST(ReaderRulesTest, BookHeadersAndChapterCaptions) {
    // The second argument goes in brackets after a space, and the third goes after U+3000. Each
    // part is left out when empty, with no trailing separator.
    const struct {
        const char *a1, *a2, *a3, *header;
    } cases[] = {
        {"甲", "丙", "乙", "甲\u3000乙 [丙]"}, // title, U+3000, author, space, [note]
        {"甲", "", "", "甲"},                  // no trailing space
        {"甲", "", "乙", "甲\u3000乙"},
        {"甲", "丙", "", "甲 [丙]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(
            bookHeader(QString::fromUtf8(c.a1), QString::fromUtf8(c.a2), QString::fromUtf8(c.a3)),
            QString::fromUtf8(c.header));
    }
    EXPECT_EQ(chapterCaption("甲", "卷一"), QString::fromUtf8("甲\u3000卷一"));
    // With 1, the id is a wxlb row id. With 2, it is a zjlist id whose book is reached through
    // zjlist.bid.
    EXPECT_EQ(bookHeaderSql(1, 11), "select * from wxlb where id='11' limit 1");
    EXPECT_EQ(bookHeaderSql(2, 901), "select wxlb.* from wxlb,zjlist where wxlb.id=zjlist.bid "
                                     "and zjlist.id='901' limit 1");
}

TEST(ReaderRulesTest, AddressesOfBooksAndChapters) {
    // The third argument is appended right after the id, so an empty one leaves a bare id.
    EXPECT_EQ(bookAddress(kSite, "11", "_x"), kSite + "/roll/go.php?ver=3&f=11_x");
    EXPECT_EQ(bookAddress(kSite, "12", ""), kSite + "/roll/go.php?ver=3&f=12");
    const struct {
        int id;
        bool looksUp;
        std::optional<QString> z;
        const char *path;
    } cases[] = {
        {810000, true, "7", "/roll/go.php?ver=3&t=810000_7"},
        {810000, true, std::nullopt, "/roll/go.php?ver=3&t=810000"}, // no zmf row
        {41, true, "", "/roll/go.php?ver=3&t=41_"},                  // a row with an empty z
        {810001, false, std::nullopt, "/roll/go.php?ver=3&t=810001"},
    };
    // A present z, even an empty one, adds an underscore and z, while nullopt leaves the bare id.
    // looksUp expects 810000 and 41 to consult zmf and 810001 not to.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(chapterHasZmf(c.id), c.looksUp);
        EXPECT_EQ(chapterAddress(kSite, c.id, c.z), kSite + c.path);
    }
    EXPECT_EQ(zmfSql(810000), "select * from zmf where id='810000' limit 1");
}

} // namespace
