/*
 * Checks the pure helpers in the bookmarks namespace: the SQL texts built for the bookmark and
 * last-read tables, the conversion of a clock reading to seconds, menu captions and item names,
 * the parsing of an item name back into a table and a chapter id, and the lookups of sub-category,
 * book and chapter nodes in a tree. Most tests loop over a case table under SCOPED_TRACE, so a
 * failure names its case. The tree tests build a TTreeView by hand, and addNode attaches the
 * tnodedata record whose id the lookups compare.
 */
#include "bookmarks/bookmarkrules.h"
#include "catalogue/nodedata.h"
#include "platform/treeview.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace bookmarks;

namespace {

// The texts are compared character for character, including the doubled and trailing spaces, so
// any reformatting of a builder fails here; the last-read cases show the table name bookmark2 and
// a time of -1 passed through unchanged.
TEST(BookmarkRulesTest, StatementsAreTheProgramsOwnTexts) {
    const struct {
        QString made, expected;
    } cases[] = {
        {markCopyStatement(kBookmarkTable, 12345, 120, 1709280000),
         "replace into bookmark select zjlist.*,wxlb.a1,120,1709280000 from wxlb,zjlist where "
         "zjlist.id='12345' and wxlb.id=zjlist.bid limit 1"},
        {markCopyStatement(kLastReadTable, 7, 0, -1),
         "replace into bookmark2 select zjlist.*,wxlb.a1,0,-1 from wxlb,zjlist where "
         "zjlist.id='7' and wxlb.id=zjlist.bid limit 1"},
        {markDeleteStatement(12345), "delete from  bookmark  where id='12345' "},
        {markClearStatement(kBookmarkTable), "delete from  bookmark "},
        {markClearStatement(kLastReadTable), "delete from  bookmark2 "},
        {markListStatement(), "select * from bookmark order by t desc "},
        {markRowStatement({kBookmarkTable, 12345}),
         "select * from bookmark where id=12345 limit 1 "},
        {markRowStatement({kLastReadTable, 9}), "select * from bookmark2 where id=9 limit 1 "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.made, c.expected);
}

// markTime counts seconds from the wall-clock fields as if they were UTC, so the zone does not
// matter: 2024-03-01 08:00 gives 1709251200 + 8 × 3600 = 1709280000 in any zone. Milliseconds are
// dropped rather than rounded, so 23:59:59.999 gives 951868799, and one second before the epoch
// gives -1.
TEST(BookmarkRulesTest, TimesAreTheLocalClockReadAsIfItWereUtc) {
    const struct {
        QDateTime clock;
        qint64 seconds;
    } cases[] = {
        {QDateTime(QDate(1970, 1, 1), QTime(0, 0)), 0},
        {QDateTime(QDate(2024, 3, 1), QTime(8, 0)), 1709280000},
        // Eight hours east of UTC the reading counts, not the moment: 08:00 there is 00:00 UTC.
        {QDateTime(QDate(2024, 3, 1), QTime(8, 0), QTimeZone("Asia/Shanghai")), 1709280000},
        {QDateTime(QDate(2000, 2, 29), QTime(23, 59, 59, 999)), 951868799},
        {QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59)), -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.clock.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(markTime(c.clock), c.seconds);
    }
}

// The captions keep quotes and "%1" as they are. menuText doubles each "&" so that Qt shows it
// literally instead of taking it as a shortcut mark: "&" becomes "&&" and "&&" becomes "&&&&".
TEST(BookmarkRulesTest, CaptionsNamesAndMenuTexts) {
    EXPECT_EQ(markCaption("甲", "卷一"), "《甲》 - 卷一");
    EXPECT_EQ(markCaption("他's 100%", "卷'一 %1"), "《他's 100%》 - 卷'一 %1");
    EXPECT_EQ(markCaption("", ""), "《》 - ");
    EXPECT_EQ(markItemName(12345), "bookmark12345");
    EXPECT_EQ(lastReadItemName("12345"), "lastsee12345");
    EXPECT_EQ(lastReadItemName(""), "lastsee");
    EXPECT_EQ(menuText("《A&B》 - 卷&&一"), "《A&&B》 - 卷&&&&一");
}

// markRequest removes every known prefix, so both mixed names yield 7, and "lastsee" anywhere
// selects the last-read table. What remains must be ASCII digits that fit an int; leading zeros
// are accepted. Spaces, signs, SQL text, eleven digits and full-width digits all give nullopt.
TEST(BookmarkRulesTest, AnItemNameNamesATableAndAChapterOrNothing) {
    const struct {
        QString name;
        std::optional<QString> table;
        int id;
    } cases[] = {
        {"bookmark12345", kBookmarkTable, 12345},
        {"lastsee12345", kLastReadTable, 12345},
        {"lastseebookmark7", kLastReadTable, 7}, // every prefix is removed
        {"bookmarklastsee7", kLastReadTable, 7},
        {"bookmark007", kBookmarkTable, 7},
        {"lastsee", std::nullopt, 0}, // no chapter stored yet
        {"bookmark", std::nullopt, 0},
        {"lastsee12 or 1=1", std::nullopt, 0}, // an edited settings file changes no statement
        {"lastsee1;delete from bookmark", std::nullopt, 0},
        {"lastsee 12", std::nullopt, 0},
        {"lastsee-5", std::nullopt, 0},
        {"lastsee99999999999", std::nullopt, 0},
        {"lastsee１２", std::nullopt, 0}, // full-width digits
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const std::optional<MarkRequest> request = markRequest(c.name);
        // ASSERT ends the case when presence differs, before *c.table could be read from an empty
        // optional.
        ASSERT_EQ(request.has_value(), c.table.has_value());
        if (!request) continue;
        EXPECT_EQ(request->table, *c.table);
        EXPECT_EQ(request->chapterId, c.id);
    }
}

// A node with a record, as the tree's loads make them.
TTreeNode *addNode(TTreeView &tree, TTreeNode *parent, const QString &text, int id) {
    TTreeNode *node = tree.Add(parent, text);
    // Each node owns its own record, which is moved into it; the id is what the lookups compare.
    auto data = std::make_unique<tnodedata>();
    data->id = id;
    data->caption = text;
    node->SetData(std::move(data));
    return node;
}

// findSubcategory matches only second-level nodes by exact text and returns the first in tree
// order. So "总集" finds the node under 甲部, the book node "小说" one level deeper is passed over, a
// top-level section is never returned, and partial or padded text finds nothing.
TEST(BookmarkRulesTest, SubcategoriesAreFoundByExactTextAtTheirLevelFirstInTreeOrder) {
    TTreeView tree;
    TTreeNode *a = tree.Add(nullptr, "甲部");
    TTreeNode *ax = tree.Add(a, "别集");
    TTreeNode *ay = tree.Add(a, "总集");
    addNode(tree, ay, "小说", 1); // a book captioned like a later sub-category
    TTreeNode *b = tree.Add(nullptr, "乙部");
    TTreeNode *by = tree.Add(b, "总集");
    TTreeNode *bz = tree.Add(b, "小说");
    tree.Add(nullptr, "丙部");
    const struct {
        QString name;
        TTreeNode *found;
    } cases[] = {
        {"别集", ax},      {"总集", ay}, // the first of two in tree order
        {"小说", bz},                    // not the book of that name, which is no sub-category
        {"丙部", nullptr},               // sections are not sub-categories
        {"别", nullptr},   {"别集 ", nullptr}, {"", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(findSubcategory(tree, c.name), c.found);
    }
    // by is the second "总集" node, the one the "总集" case must not return.
    EXPECT_NE(by, nullptr);
}

// A child of the sub-category that has children matches as a book by its record id. A leaf matches
// by the chapter id, and nodes without a record never match. In order, the children are the
// record-less node, leaf41, book7, book41 and leaf7, so {7,41} hits leaf41 first, {41,99} skips
// leaf41 because a leaf's 41 is a chapter id, and {7,7} stops at book7 before leaf7.
TEST(BookmarkRulesTest, BooksMatchByBookIdWithChildrenAndByChapterIdAsLeaves) {
    TTreeView tree;
    TTreeNode *sub = tree.Add(tree.Add(nullptr, "集部"), "别集");
    tree.Add(sub, "loading.."); // no record: never a match
    TTreeNode *leaf41 = addNode(tree, sub, "一卷书", 41);
    TTreeNode *book7 = addNode(tree, sub, "七", 7);
    tree.Add(book7, "loading..");
    TTreeNode *book41 = addNode(tree, sub, "四十一", 41);
    tree.Add(book41, "loading..");
    TTreeNode *leaf7 = addNode(tree, sub, "又一卷书", 7);
    const struct {
        int bid, chapter;
        TTreeNode *found;
    } cases[] = {
        {7, 41, leaf41},  // a one-chapter book by its chapter
        {41, 99, book41}, // the leaf with id 41 is a chapter id, not this book
        {7, 7, book7},    // the first match in order
        {99, 7, leaf7},   {8, 8, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bid << "/" << c.chapter);
        EXPECT_EQ(findBook(sub, c.bid, c.chapter), c.found);
    }

    // findChapter returns the first child with the chapter id. It finds nothing for the book's own
    // id, and nothing under a leaf.
    TTreeNode *book = addNode(tree, sub, "书", 5);
    tree.Add(book, "loading..");
    TTreeNode *first6 = addNode(tree, book, "卷六", 6);
    addNode(tree, book, "卷六又", 6);
    EXPECT_EQ(findChapter(book, 6), first6);
    EXPECT_EQ(findChapter(book, 5), nullptr);
    EXPECT_EQ(findChapter(leaf7, 7), nullptr);
}

} // namespace
