// Bookmarks: adding, deleting and clearing them, the sub-menu "打开书签", and the navigation
// that opens a bookmarked chapter in the catalogue tree (also used by the last-read position).
#include "bookmarks/bookmarks.h"

#include "app/Unit2.h"
#include "bookmarks/bookmarkrules.h"
#include "platform/richedit.h"
#include "platform/treeview.h"

#include <QAction>
#include <QMenu>
#include <exception>
#include <utility>

using namespace bookmarks;

void execOnCatalogue(TForm2 &form, const QString &sql) {
    form.q.Connection = &form.ac1;
    form.q.SQL.Clear();
    form.q.SQL.Add(sql);
    form.q.ExecSQL();
    form.q.Close();
}

// ---- the commands ----

void TForm2::N90Click() {
    if (curchapterid < 1) {
        dialogs.message(MessageKind::Information,
                        QStringLiteral("请打开要加入书签的卷标，再点【添加书签】"));
        return;
    }
    // One statement, so SQLite's own transaction keeps the table whole whatever happens to the
    // program meanwhile: the old row or the new one, never half of either.
    guarded(OnError::Silent, [this] {
        execOnCatalogue(*this, markCopyStatement(kBookmarkTable, curchapterid, rc->SelStart(),
                                                 markTime(clock())));
        setbookmark();
    });
}

void TForm2::N94Click() {
    N90Click();
}

void TForm2::N91Click() {
    if (curchapterid < 1) {
        dialogs.message(MessageKind::Information,
                        QStringLiteral("请打开要删除的书签，再点【删除书签】"));
        return;
    }
    execOnCatalogue(*this, markDeleteStatement(curchapterid));
    setbookmark();
}

void TForm2::N93Click() {
    if (!dialogs.confirm(QStringLiteral("确定要清空所有书签？　"))) return;
    execOnCatalogue(*this, markClearStatement(kBookmarkTable));
    setbookmark();
}

void TForm2::setbookmark() {
    guarded(OnError::Silent, [this] {
        openbm->clear(); // the items belong to the menu and go with it
        q.Connection = &ac1;
        q.SQL.Clear();
        q.SQL.Add(markListStatement());
        q.Open();
        openbm->menuAction()->setVisible(!q.Eof());
        if (!q.Eof()) {
            const TField id = q.FieldByName(QStringLiteral("id"));
            const TField shu = q.FieldByName(QStringLiteral("shu"));
            const TField zj = q.FieldByName(QStringLiteral("zj"));
            for (; !q.Eof(); q.Next()) {
                QAction *item =
                    openbm->addAction(menuText(markCaption(shu.AsString(), zj.AsString())));
                item->setObjectName(markItemName(id.AsInteger()));
                connect(item, &QAction::triggered, this, [this, item] { gotomark(item); });
            }
        }
        q.Close();
    });
}

// ---- opening a bookmark ----

namespace {

// Expands a catalogue node as the user would, loading what it holds, but hands an error of the
// load to the caller instead of the error report: a navigation ends silently where it fails.
void expandRaising(TForm2 &f, TTreeNode *node) {
    std::exception_ptr failure;
    auto reporting = std::exchange(f.TreeViewa->OnExpanding, [&f, &failure](TTreeNode *n) {
        try {
            f.TreeViewaExpanding(n);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    node->Expand();
    f.TreeViewa->OnExpanding = std::move(reporting);
    if (failure) std::rethrow_exception(failure);
}

} // namespace

void TForm2::gotomark(QAction *sender) {
    guarded(OnError::Silent, [this, sender] {
        if (!sender) return;
        const std::optional<MarkRequest> request = markRequest(sender->objectName());
        if (!request) return;
        const int chapterId = request->chapterId;
        q.Connection = &ac1;
        q.SQL.Clear();
        q.SQL.Add(markRowStatement(*request));
        q.Open();
        if (q.Eof()) {
            q.Close();
            return;
        }
        const QString fl2 = q.FieldByName(QStringLiteral("fl2")).AsString();
        const int selsart = q.FieldByName(QStringLiteral("selsart")).AsInteger();
        const int bid = q.FieldByName(QStringLiteral("bid")).AsInteger();
        // Closed now rather than at the end: the expansions below run their own statements on q.
        q.Close();

        // Always the catalogue tree, also while the result tree is in front.
        TTreeNode *sub = findSubcategory(*TreeViewa, fl2);
        if (!sub) return;
        expandRaising(*this, sub);
        TTreeNode *book = findBook(sub, bid, chapterId);
        TTreeNode *target = book ? book : sub;
        // Closes every other book opened in the sub-category (or, without the book, the
        // section's other sub-categories). The parent itself would be opened again below at
        // once, so it stays open: a sub-category of 10,000 books is not laid out twice.
        TreeViewa->CollapseBelow(target->Parent());
        if (target->HasChildren()) {
            expandRaising(*this, target);
            // Among a sub-category's children only the book test above applies: a book id
            // that happens to equal the chapter id is another book.
            if (target == book)
                if (TTreeNode *chapter = findChapter(book, chapterId)) target = chapter;
        }

        // Selecting a node opens its collapsed ancestors. Opening them here, from the top,
        // keeps hold of the target: a sub-category holding one book rebuilds that book's node
        // whenever it opens, so the book and chapter are looked up again below it.
        const int level = target->Level();
        const bool targetOpen = target->Expanded();
        expandRaising(*this, sub->Parent());
        if (level >= 2) {
            expandRaising(*this, sub);
            book = findBook(sub, bid, chapterId);
            target = book ? book : sub;
            if (book && (level == 3 || targetOpen)) {
                expandRaising(*this, book);
                if (level == 3)
                    if (TTreeNode *chapter = findChapter(book, chapterId)) target = chapter;
            }
        }
        TreeViewa->SetSelected(target);
        TreeViewaClick(); // as a click would: header, chapter, or nothing for a sub-category

        rc->Select(selsart, 0);
        rc->ScrollCaret();
        rc->SetFocus();
        if (TreeViewa->Visible()) TreeViewa->setFocus(Qt::OtherFocusReason);
    });
}
