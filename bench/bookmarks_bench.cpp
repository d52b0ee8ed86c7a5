// Opening a bookmark into a sub-category of 10,000 books and a book of 2,000 chapters, on the
// full-size library; the goal is under 100 ms. The baseline, measured in the same run, is the
// same way taken by hand: expanding the sub-category and the book, clicking the chapter and
// putting the caret back. Also opening the bookmark again once the tree has loaded both.
//
// The full-size library (kelvaro-import --generate) is read from $KELVARO_FULLSIZE
// (default /work/fullsize). Its catalogue is copied, and in the copy 10,000 books are moved
// into 集部 / 别集 and one of them, the last the sub-category lists, is given exactly 2,000
// chapters; the text files are used in place, read-only.
#include "app/program.h"
#include "bookmarks/bookmarkrules.h"
#include "catalogue/nodedata.h"
#include "platform/richedit.h"
#include "platform/treeview.h"
#include "support/library.h"
#include "support/shownform.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace bookmarks;

namespace {

constexpr int kBooks = 10'000;
constexpr int kChapters = 2'000;

QString fullsizeFolder() {
    const QString folder = qEnvironmentVariable("KELVARO_FULLSIZE");
    return folder.isEmpty() ? QStringLiteral("/work/fullsize") : folder;
}

struct Library {
    QTemporaryDir dir;
    QString error;
    int bookId = 0;
    int chapterId = 0;
    int caret = 0;

    Library() {
        const QDir source(fullsizeFolder());
        if (!QFile::exists(source.filePath("wxlb.dbx"))) {
            error = "no full-size library in " + source.path();
            return;
        }
        QDir::setCurrent(dir.path());
        if (!QFile::copy(source.filePath("wxlb.dbx"), "wxlb.dbx")) {
            error = "cannot copy the catalogue";
            return;
        }
        for (const char *name : {"kelva.dbx", "kelva2.dbx", "kxzd.dbx"})
            QFile::link(source.filePath(name), name);
        try {
            prepare();
        } catch (const std::exception &e) {
            error = e.what();
        }
    }

    void prepare() {
        auto catalogue = openSqlite("wxlb.dbx", Configuration().key1());
        // The book: one with more than 2,000 chapters, cut to 2,000 (the rest go to another).
        bookId = scalar(*catalogue, "select bid from zjlist group by bid having count(*) > 2000 "
                                    "order by count(*) limit 1")
                     .toInt();
        const int other = scalar(*catalogue, QStringLiteral("select min(id) from wxlb where "
                                                            "id <> %1 and cnt > 1")
                                                 .arg(bookId))
                              .toInt();
        if (bookId == 0 || other == 0) throw std::runtime_error("no book of 2,000 chapters");
        const QString b = QString::number(bookId);
        catalogue->session().execute(
            "begin;"
            "update zjlist set bid=" +
            QString::number(other) + " where bid=" + b +
            " and id not in (select id from zjlist where bid=" + b +
            " order by id limit 2000);"
            "update wxlb set cnt=2000 where id=" +
            b +
            ";"
            // 10,000 books in one sub-category; the book is the one with the highest id, so
            // the sub-category lists it last.
            "update wxlb set fl1='集部', fl2='别集' where id in (select id from wxlb where id < " +
            b + " order by id desc limit 9999) or id=" + b +
            ";"
            "update zjlist set fl1='集部', fl2='别集' where bid=" +
            b +
            ";"
            "delete from bookmark; commit;");
        if (scalar(*catalogue, "select count(*) from wxlb where fl2='别集'").toInt() != kBooks ||
            scalar(*catalogue, "select count(*) from zjlist where bid=" + b).toInt() != kChapters)
            throw std::runtime_error("the library could not be arranged");
        // The bookmark: the book's last chapter, the caret in the middle of its text.
        chapterId = scalar(*catalogue, "select max(id) from zjlist where bid=" + b).toInt();
    }
};

Library &library() {
    return libraryOnce<Library>();
}

using Form = FormOn<Library>;

TTreeNode *subcategory(TForm2 &f) {
    return findSubcategory(*f.TreeViewa, QStringLiteral("别集"));
}

// The sub-category as at start: collapsed, nothing loaded.
void unload(TForm2 &f) {
    TTreeNode *sub = subcategory(f);
    sub->Collapse(true);
    sub->DeleteChildren();
    f.TreeViewa->Add(sub, QStringLiteral("loading..."));
    f.TreeViewa->SetSelected(sub->Parent());
    QApplication::processEvents();
}

// Adds the bookmark the way the user does and returns its item.
QAction *bookmark(TForm2 &f) {
    f.chanr(1, library().chapterId);
    library().caret = f.rc->TextLength() / 2;
    f.rc->Select(library().caret, 0);
    f.N90Click();
    for (QAction *item : f.openbm->actions())
        if (item->objectName() == markItemName(library().chapterId)) return item;
    return nullptr;
}

bool opened(TForm2 &f) {
    const tnodedata *data = nodedata(f.TreeViewa->Selected());
    return data && data->id == library().chapterId && f.curchapterid == library().chapterId &&
           f.rc->SelStart() == library().caret && subcategory(f)->Count() == kBooks;
}

bool ready(benchmark::State &state) {
    if (!library().error.isEmpty()) {
        state.SkipWithError(library().error.toStdString().c_str());
        return false;
    }
    return true;
}

void BM_OpenBookmark(benchmark::State &state) {
    if (!ready(state)) return;
    Form form;
    TForm2 &f = form.f;
    QAction *item = bookmark(f);
    if (!item) return state.SkipWithError("no bookmark item");
    const bool loaded = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        if (loaded)
            f.TreeViewa->SetSelected(subcategory(f)->Parent()); // elsewhere, tree loaded
        else
            unload(f);
        state.ResumeTiming();
        item->trigger();
        QApplication::processEvents(); // laid out and painted
    }
    if (!opened(f)) state.SkipWithError("the bookmark did not open its chapter");
}
BENCHMARK(BM_OpenBookmark)
    ->ArgName("loaded")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Baseline: the same way by hand.
void BM_OpenByHand(benchmark::State &state) {
    if (!ready(state)) return;
    Form form;
    TForm2 &f = form.f;
    if (!bookmark(f)) return state.SkipWithError("no bookmark item");
    for (auto _ : state) {
        state.PauseTiming();
        unload(f);
        state.ResumeTiming();
        TTreeNode *sub = subcategory(f);
        sub->Expand();
        TTreeNode *book = findBook(sub, library().bookId, library().chapterId);
        book->Expand();
        f.TreeViewa->SetSelected(findChapter(book, library().chapterId));
        f.TreeViewaClick();
        f.rc->Select(library().caret, 0);
        f.rc->ScrollCaret();
        QApplication::processEvents();
    }
    if (!opened(f)) state.SkipWithError("the chapter was not opened");
}
BENCHMARK(BM_OpenByHand)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
