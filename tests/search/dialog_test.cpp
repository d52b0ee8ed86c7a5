/*
 * Drives the main window's full-text search dialog through widget tests. SetUp builds a small
 * library of five books in two sections. The helpers find nodes in the catalogue tree and in a
 * result tree filled through the temporary tables. shownOffer shows the dialog, reads which scope
 * buttons and books it offers, and hides it again. The tests check that the offered scope follows
 * the selected node of either tree, that the filter box narrows the book list, that the search
 * button checks its text, and the layout, help link and text contrast.
 */
#include "catalogue/nodedata.h"
#include "platform/widgets.h"
#include "search/gaojiso.h"
#include "support/fixture.h"
#include "support/trees.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

namespace {

// What the dialog offers once shown: the visible scope buttons with their captions (the
// checked one marked "*"), the book list and its selection.
struct Offer {
    // Caption of each visible scope button, in r1..r4 order, with "*" in front of the checked one.
    QStringList buttons;
    // Items of the shu combo box, left empty when the box is hidden.
    QStringList books;
    // Current text of shu, which is empty both when the box is hidden and when no item is current.
    QString selected;
    // The defaulted comparison lets EXPECT_EQ compare whole offers field by field.
    bool operator==(const Offer &) const = default;
};

// gtest finds this overload by argument-dependent lookup, so a failed EXPECT_EQ prints the three
// fields instead of raw bytes.
void PrintTo(const Offer &o, std::ostream *os) {
    *os << "buttons " << o.buttons.join(",").toStdString() << " books "
        << o.books.join(",").toStdString() << " selected " << o.selected.toStdString();
}

class SearchDialogTest : public KelvaroTest {
  protected:
    // The chapter count given to each book matches the chapters added below: 多卷书 gets 601–603, 二书
    // 604–605 and 总集书 801–802. The eighth field is 701 for 一卷书 and 901 for 单卷史, which is the id of
    // each book's only chapter, and 0 for every other book.
    void SetUp() override {
        KelvaroTest::SetUp();
        // A fresh library per test, so one test's result tables never reach the next.
        library = std::make_unique<TestLibrary>();
        // 集部/别集, listed by id: 二书, 多卷书, 一卷书 (a one-chapter book).
        library->addBook({12, "二书", "", "", "集部", "别集", 2, 0, ""});
        library->addBook({13, "多卷书", "", "", "集部", "别集", 3, 0, ""});
        library->addBook({14, "一卷书", "", "", "集部", "别集", 1, 701, ""});
        library->addBook({21, "总集书", "", "", "集部", "总集", 2, 0, ""});
        library->addBook({31, "单卷史", "", "", "史部", "正史", 1, 901, ""});
        // Each tuple is chapter id, book id and sub-category. The section is derived from it: 正史
        // chapters go to 史部 and every other to 集部. Titles are "卷" plus the id, such as 卷602, which
        // is what the path helpers look up.
        for (const auto &[id, bid, fl2] :
             std::initializer_list<std::tuple<int, int, const char *>>{{601, 13, "别集"},
                                                                       {602, 13, "别集"},
                                                                       {603, 13, "别集"},
                                                                       {604, 12, "别集"},
                                                                       {605, 12, "别集"},
                                                                       {701, 14, "别集"},
                                                                       {801, 21, "总集"},
                                                                       {802, 21, "总集"},
                                                                       {901, 31, "正史"}})
            library->addChapter(id, bid, QStringLiteral("卷%1").arg(id), 1,
                                QString::fromUtf8(fl2) == "正史" ? "史部" : "集部", fl2);
    }

    // The catalogue node at `path` ("集部/别集/多卷书/卷601"), expanding on the way.
    TTreeNode *catalogueNode(TForm2 &f, const QStringList &path) {
        // Precondition: path is not empty, because path[0] is read unconditionally. If several
        // roots share that text, the last one wins.
        TTreeNode *node = nullptr;
        for (int i = 0; i < f.TreeViewa->RootCount(); ++i)
            if (f.TreeViewa->Root(i)->Text() == path[0]) node = f.TreeViewa->Root(i);
        // Each level is expanded before its children are searched, so they exist. A missing
        // segment makes node null, which ends the loop and returns nullptr.
        for (int i = 1; node && i < path.size(); ++i) {
            node->Expand();
            node = childNode(node, path[i]);
        }
        return node;
    }
    // Fills the result tables with these books and chapters and shows the result tree.
    void showResults(TForm2 &f, const QString &books, const QString &chapters) {
        // The ids are spliced into the SQL as given, so callers pass comma-separated numbers, and
        // "0" matches no row. Both tables are emptied first, so each call replaces the previous
        // result instead of adding to it.
        library->exec("wxlb.dbx", "delete from tmpwxlb; delete from tmpzjlist;"
                                  "insert into tmpwxlb select * from wxlb where id in (" +
                                      books + ");" +
                                      "insert into tmpzjlist select * from zjlist where id in (" +
                                      chapters + ");");
        // Rebuilds TreeViewb from tmpwxlb and tmpzjlist.
        f.loadtree();
    }
    // Returns the first root titled `book`, or, with a chapter given, that root's matching child
    // after expanding it. Returns null if either is absent.
    TTreeNode *resultNode(TForm2 &f, const QString &book, const QString &chapter = {}) {
        for (int i = 0; i < f.TreeViewb->RootCount(); ++i) {
            TTreeNode *node = f.TreeViewb->Root(i);
            if (node->Text() != book) continue;
            if (chapter.isEmpty()) return node;
            node->Expand();
            return childNode(node, chapter);
        }
        return nullptr;
    }

    // The dialog works out its scope when shown, so it is shown and events are processed before
    // anything is read. Hiding it at the end lets the next case show it afresh.
    Offer shownOffer(TForm2 &f) {
        Tgjso &d = *f.gjso;
        d.show();
        QApplication::processEvents();
        Offer offer;
        // The r1..r4 order fixes the order of Offer::buttons.
        for (QRadioButton *b : {d.r1, d.r2, d.r3, d.r4})
            if (b->isVisible()) offer.buttons << (b->isChecked() ? "*" : "") + b->text();
        // A visible book list must come with a visible filter box Edit2 and Label2, with Edit2
        // holding its prompt text. A hidden list must hide Edit2 too.
        if (d.shu->isVisible()) {
            for (int i = 0; i < d.shu->count(); ++i)
                offer.books << d.shu->itemText(i);
            offer.selected = d.shu->currentText();
            EXPECT_TRUE(d.Edit2->isVisible());
            EXPECT_TRUE(d.Label2->isVisible());
            EXPECT_EQ(d.Edit2->text(), "输入查找");
        } else {
            EXPECT_FALSE(d.Edit2->isVisible());
        }
        d.hide();
        return offer;
    }

    std::unique_ptr<TestLibrary> library;
};

// Each case resets both trees: catalogue visible, results hidden, nothing selected. It then
// selects a catalogue node, and optionally fills and selects in the result tree. Traced examples:
// a section offers only 全部书籍 and a checked 当前:集部, with no book list. A sub-category offers four
// buttons with its own checked, lists its books in id order and selects the first. A one-chapter
// book falls back to 二书 from the catalogue, but selects nothing from the result tree.
TEST_F(SearchDialogTest, ScopeFollowsTheSelectedNodeOfEitherTree) {
    const QStringList bieji = {"二书", "多卷书", "一卷书"};
    // The four captions offered whenever the scope reaches a 别集 node, with the sub-category button
    // checked.
    const QStringList allScopes = {"全部书籍", "当前:集部", "*当前:别集", "当前"};
    struct Case {
        const char *name;
        QStringList catalogue; // selected catalogue node ("" for none)
        bool results;          // the result tree shown
        QString resultBook;    // selected result node: a book
        QString resultChapter; // ... or a chapter of it
        Offer offer;
    } cases[] = {
        {"catalogue, a section", {"集部"}, false, {}, {}, {{"全部书籍", "*当前:集部"}, {}, {}}},
        {"catalogue, a sub-category", {"集部", "别集"}, false, {}, {}, {allScopes, bieji, "二书"}},
        {"catalogue, a book with chapters",
         {"集部", "别集", "多卷书"},
         false,
         {},
         {},
         {allScopes, bieji, "多卷书"}},
        {"catalogue, a chapter",
         {"集部", "别集", "多卷书", "卷602"},
         false,
         {},
         {},
         {allScopes, bieji, "多卷书"}},
        {"catalogue, a one-chapter book: the first book",
         {"集部", "别集", "一卷书"},
         false,
         {},
         {},
         {allScopes, bieji, "二书"}},
        {"catalogue, nothing selected: the whole library",
         {},
         false,
         {},
         {},
         {{"*全部书籍"}, {}, {}}},
        {"results, a chapter; a section in the catalogue",
         {"集部"},
         true,
         "多卷书",
         "卷602",
         {allScopes, bieji, "多卷书"}},
        {"results, a book with chapters; nothing in the catalogue",
         {},
         true,
         "二书",
         {},
         {allScopes, bieji, "二书"}},
        {"results, a one-chapter book: no book preselected",
         {"集部"},
         true,
         "一卷书",
         {},
         {allScopes, bieji, ""}},
        {"results, another sub-category's book; a chapter in the catalogue wins",
         {"集部", "别集", "多卷书", "卷601"},
         true,
         "总集书",
         "卷801",
         {{"全部书籍", "当前:集部", "*当前:总集", "当前"}, {"总集书"}, ""}},
        {"results, a one-chapter book elsewhere; a book in the catalogue wins",
         {"集部", "别集", "二书"},
         true,
         "单卷史",
         {},
         {{"全部书籍", "当前:史部", "*当前:正史", "当前"}, {"单卷史"}, ""}},
        {"results, the empty-result node; a section in the catalogue",
         {"史部"},
         true,
         "无检索结果...",
         {},
         {{"全部书籍", "*当前:史部"}, {}, {}}},
        {"results, nothing selected anywhere", {}, true, {}, {}, {{"*全部书籍"}, {}, {}}},
    };
    // One form serves every case, so every piece of state a case depends on is reset at the top of
    // the loop.
    TForm2 &f = makeForm();
    f.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f.TreeViewa->SetVisible(true);
        f.TreeViewb->SetVisible(false);
        f.TreeViewa->SetSelected(nullptr);
        if (!c.catalogue.isEmpty()) {
            TTreeNode *a = catalogueNode(f, c.catalogue);
            ASSERT_NE(a, nullptr);
            f.TreeViewa->SetSelected(a);
        }
        if (c.results) {
            // Filling the tables with no rows leaves only the placeholder root, which resultNode
            // then finds by its text.
            if (c.resultBook == "无检索结果...")
                showResults(f, "0", "0");
            else
                showResults(f, "12,13,14,21,31", "601,602,604,801");
            f.TreeViewb->SetSelected(nullptr);
            if (!c.resultBook.isEmpty()) {
                TTreeNode *b = resultNode(f, c.resultBook, c.resultChapter);
                ASSERT_NE(b, nullptr);
                f.TreeViewb->SetSelected(b);
            }
        }
        EXPECT_EQ(shownOffer(f), c.offer);
    }
    // No case may raise a message box.
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// Selecting 别集 makes the book list visible with its three books.
TEST_F(SearchDialogTest, FilterNarrowsTheBookList) {
    TForm2 &f = makeForm();
    f.show();
    f.TreeViewa->SetSelected(catalogueNode(f, {"集部", "别集"}));
    Tgjso &d = *f.gjso;
    d.show();
    QApplication::processEvents();
    // Clicking the filter box clears its prompt text, and an empty filter keeps the full list.
    d.Edit2Click();
    EXPECT_EQ(d.Edit2->text(), "");
    EXPECT_EQ(d.shu->count(), 3); // emptying the box leaves the list

    const auto books = [&] {
        QStringList out;
        for (int i = 0; i < d.shu->count(); ++i)
            out << d.shu->itemText(i);
        return out;
    };
    // "卷书" matches 多卷书 and 一卷书, and the first match becomes current.
    d.Edit2->setText("卷书");
    EXPECT_EQ(books(), QStringList({"多卷书", "一卷书"}));
    EXPECT_EQ(d.shu->currentText(), "多卷书");
    // "abc" keeps the previous list. "%" later also keeps the previous list, which by then is
    // already empty.
    d.Edit2->setText("abc"); // no Chinese: the list stays
    EXPECT_EQ(books(), QStringList({"多卷书", "一卷书"}));
    // The quote is matched literally, so no title matches and no item is current (index -1).
    d.Edit2->setText("二'书"); // a quote is only text
    EXPECT_TRUE(books().isEmpty());
    EXPECT_EQ(d.shu->currentIndex(), -1);
    d.Edit2->setText("%");
    EXPECT_TRUE(books().isEmpty()); // no Chinese character
    // Only books of the sub-category in scope are candidates, so 总集书, which is filed under 总集, is
    // never listed.
    d.Edit2->setText("总集");       // another sub-category's book is not offered
    EXPECT_TRUE(books().isEmpty());

    // A book scope without a chosen book is refused; the dialog stays open.
    d.Edit1->setText("之");
    // r4 is the book scope. With shu having no current item, the search is refused with a warning.
    d.r4->setChecked(true);
    d.Button1->click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(dialogs.messages[0].text, "请选择检索范围书籍列表再检索？");
    EXPECT_TRUE(d.isVisible());
    // The result stays Rejected, the default of a dialog that was never accepted.
    EXPECT_EQ(d.result(), QDialog::Rejected);
    d.hide();
}

// Blank and whitespace-only text is ignored silently. Text without Chinese gives a warning.
// Chinese with surrounding spaces is accepted, and a supplementary-plane character (U+20000)
// counts as Chinese.
TEST_F(SearchDialogTest, SearchButtonChecksTheTextAndCloses) {
    TForm2 &f = makeForm();
    f.show();
    Tgjso &d = *f.gjso;
    struct Case {
        QString text;
        bool warned;
        bool accepted;
    } cases[] = {
        {"", false, false},      {" \t ", false, false},      {"abc", true, false},
        {" 之乎 ", false, true}, {"\U00020000", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        dialogs.messages.clear();
        d.show();
        QApplication::processEvents();
        // Reset, so that an acceptance from the previous case does not carry over.
        d.setResult(QDialog::Rejected);
        d.Edit1->setText(c.text);
        d.Button1->click();
        EXPECT_EQ(dialogs.messages.size(), c.warned ? 1 : 0);
        if (c.warned) {
            EXPECT_EQ(dialogs.messages[0].text, "请输入汉字再检索？");
        }
        EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted);
        // Acceptance closes the dialog; a refusal leaves it open.
        EXPECT_EQ(d.isVisible(), !c.accepted);
        // The box keeps exactly what was typed; no trimming is written back.
        EXPECT_EQ(d.Edit1->text(), c.text);
        d.hide();
    }
}

TEST_F(SearchDialogTest, LayoutHelpPageAndTheMethodKeptBetweenShowings) {
    TForm2 &f = makeForm();
    f.show();
    Tgjso &d = *f.gjso;
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(d.windowTitle(), "全文检索 (卷章节内容检索)");
    EXPECT_EQ(d.size(), QSize(450, 305));
    // Equal minimum and maximum sizes make the 450×305 window fixed.
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_EQ(d.Label1->text(), "检索内容：");
    EXPECT_EQ(d.Button1->text(), "检索");
    EXPECT_EQ(d.GroupBox1->title(), " 检索范围 ");
    EXPECT_EQ(d.GroupBox2->title(), " 检索方式 ");
    EXPECT_EQ(d.rr1->text(), "逐类扫描 (推荐)");
    EXPECT_EQ(d.rr2->text(), "逐卷扫描 (小内存)");
    EXPECT_EQ(d.Label3->text(), "检索范围会根据所选节点自动变化，可以精确到书内全文检索，查看教程");
    // Every control lies inside the window, and the help text fits on its line.
    for (QWidget *w : d.findChildren<QWidget *>())
        if (w->isVisible()) {
            // Only the bottom-right corner of each visible child is checked, after mapping it into
            // dialog coordinates.
            EXPECT_TRUE(d.rect().contains(w->mapTo(&d, w->rect().bottomRight())))
                << w->objectName().toStdString();
        }
    // The help text's pixel width must not exceed the label's width, so it fits on its line.
    EXPECT_LE(d.Label3->fontMetrics().horizontalAdvance(d.Label3->text()), d.Label3->width());
    // rr1 is the method checked by default.
    EXPECT_TRUE(d.rr1->isChecked());

    // A click on the help label opens the help page through the shell with the verb Open, on a
    // path under productSite.
    d.Label3Click();
    ASSERT_EQ(shell.opened.size(), 1);
    EXPECT_EQ(shell.opened[0].verb, "Open");
    EXPECT_EQ(shell.opened[0].target, config.productSite + "/roll/go2.php?f=gaojiso");

    // The rr2 choice survives hide and show, and byVolume reports it.
    d.rr2->setChecked(true);
    d.hide();
    d.show();
    QApplication::processEvents();
    EXPECT_TRUE(d.rr2->isChecked());
    EXPECT_TRUE(d.byVolume());
    d.hide();
}

} // namespace

namespace {

// sRGB relative luminance: each 8-bit channel is scaled to 0..1, linearised, then weighted. White
// gives 1.0 and black gives 0.0.
double luminance(const QColor &c) {
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}
// The ratio runs from 1 for equal colours to 21 for black on white, since (1 + 0.05) / (0 + 0.05)
// = 21.
double contrast(const QColor &a, const QColor &b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Selecting 别集 shows the book list, so the filter label is visible along with the other labels.
TEST_F(SearchDialogTest, EveryTextReadsWellOnTheDialogInTheBuiltInSkin) {
    TForm2 &f = makeForm();
    f.show();
    f.TreeViewa->SetSelected(catalogueNode(f, {"集部", "别集"}));
    Tgjso &d = *f.gjso;
    d.show();
    QApplication::processEvents();
    const QColor background = d.palette().color(d.backgroundRole());
    int checked = 0;
    for (QWidget *w : d.findChildren<QWidget *>()) {
        if (!w->isVisible() || !(qobject_cast<QLabel *>(w) || qobject_cast<QRadioButton *>(w)))
            continue;
        // Polishing first makes style-sheet palettes take effect before the colours are read.
        w->ensurePolished();
        const QColor text = w->palette().color(w->foregroundRole());
        // 4.5 is the lowest contrast ratio accepted for any label or radio button.
        EXPECT_GE(contrast(text, background), 4.5) << w->objectName().toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, 9); // three labels and six radio buttons
    d.hide();
}

} // namespace
