// The chapter reader: book headers, chapter texts, the markup pass and red marking. The
// rules (what opens, which table, which statement, which address) are in readerrules.h.
#include "app/Unit2.h"
#include "catalogue/markup.h"
#include "catalogue/nodedata.h"
#include "catalogue/readerrules.h"
#include "platform/richedit.h"
#include "platform/rtf.h"
#include "platform/treeview.h"
#include "platform/widgets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>

namespace {

const QColor kNavy(0, 0, 128);
const QColor kMaroon(128, 0, 0);
const QColor kRed(255, 0, 0);
constexpr int kMarkSize = 16;

// The chapter fetches share one lane of mysqlaWorker: a newer one replaces one still waiting.
const QString kChapterLane = QStringLiteral("chapter");

TTreeView *askingTree(TForm2 &f, int n) {
    return n == 1 ? f.TreeViewa : f.TreeViewb;
}

TUniConnection *connection(TForm2 &f, reader::ChapterStore store) {
    switch (store) {
    case reader::ChapterStore::FirstTextDatabase:
        return &f.ac2;
    case reader::ChapterStore::SecondTextDatabase:
        return &f.ac4;
    case reader::ChapterStore::Server:
        break;
    }
    return &f.mysqla;
}

// Both trees' click: opens the selected node as its tree's rule says. Whatever fails ends the
// click silently, wherever it comes from (a click, a key, a command); what was shown stays.
void openSelectedNode(TForm2 &f, reader::Tree tree) {
    const int n = int(tree);
    f.guarded(OnError::Silent, [&] {
        TTreeNode *node = askingTree(f, n)->Selected();
        const tnodedata *data = nodedata(node);
        if (!data) return;
        const reader::NodeOpening opening =
            reader::nodeOpening(tree, node->Level(), node->HasChildren());
        if (opening.header) f.chazz(opening.header, data->id);
        if (opening.chapter) {
            if (f.onlineedition)
                f.chanr2(n, data->id);
            else
                f.chanr(n, data->id);
        }
    });
}

// The frame caption of a chapter opened from a chapter node; a one-chapter book keeps its
// header as the caption.
void setChapterCaption(TForm2 &f, int n) {
    TTreeNode *node = askingTree(f, n)->Selected();
    if (!node || node->Level() != (n == 1 ? 3 : 1) || !node->Parent()) return;
    const tnodedata *data = nodedata(node);
    f.GroupBox2->setTitle(
        reader::chapterCaption(node->Parent()->Text(), data ? data->caption : node->Text()));
}

// A cache file is used only when it holds a whole document; one cut short is fetched again
// (and written anew) instead of being shown and kept.
bool showCachedChapter(TForm2 &f, const QString &cache) {
    QFile file(cache);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray rtf = file.readAll();
    if (!rtfIsWhole(rtf)) return false;
    return f.guarded(OnError::Silent, [&] { f.rc->LoadRtf(rtf); });
}

QString fetchFailureText(const TForm2 &f) {
    return QStringLiteral("\r\n  网络故障：无法连接服务器，建议下载离线版Kelvaro！\r\n\r\n  "
                          "请到官方网站 ( ") +
           f.config.productHost() +
           QStringLiteral(" ) 下载离线版。\r\n\r\n  或者点击左侧列表重新尝试连接服务器。\r\n\r\n  "
                          "或点击左下角进行联网查看：");
}

// The online-view label alternates navy and maroon and names what the frame shows.
void updateLinkLabel(TForm2 &f) {
    f.lwtxt->setFontColor(f.lwtxt->fontColor() == kNavy ? kMaroon : kNavy);
    f.lwtxt->setText(QStringLiteral("联网:") + f.GroupBox2->title());
}

} // namespace

// ---- opening a node ----

void TForm2::TreeViewaClick() {
    openSelectedNode(*this, reader::Tree::Catalogue);
}

void TForm2::TreeViewbClick() {
    openSelectedNode(*this, reader::Tree::Results);
}

// ---- headers and addresses ----

void TForm2::chazz(int n, int id) {
    if (id <= 0) return;
    q3.Connection = &ac1;
    q3.SQL.Clear();
    q3.SQL.Add(reader::bookHeaderSql(n, id));
    q3.Open();
    if (!q3.Eof()) {
        const QString header = reader::bookHeader(q3.FieldByName(QStringLiteral("a1")).AsString(),
                                                  q3.FieldByName(QStringLiteral("a2")).AsString(),
                                                  q3.FieldByName(QStringLiteral("a3")).AsString());
        const QString bookId = q3.FieldByName(QStringLiteral("id")).AsString();
        const QString zmf = q3.FieldByName(QStringLiteral("zmf")).AsString();
        supersedeChapterFetch();
        rc->SetText(header);
        GroupBox2->setTitle(header);
        updateLinkLabel(*this);
        siteurl = reader::bookAddress(config.productSite, bookId, zmf);
    }
    q3.Close();
}

void TForm2::chazmf(int id) {
    updateLinkLabel(*this);
    std::optional<QString> z;
    if (reader::chapterHasZmf(id)) {
        q3.Connection = &ac1;
        q3.SQL.Clear();
        q3.SQL.Add(reader::zmfSql(id));
        q3.Open();
        if (!q3.Eof()) z = q3.FieldByName(QStringLiteral("z")).AsString();
        q3.Close();
    }
    siteurl = reader::chapterAddress(config.productSite, id, z);
}

// ---- chapters ----

void TForm2::chanr(int n, int id) {
    if (id <= 0) return;
    QString fldb;
    if (!reader::inSecondTextDatabase(id)) {
        q.Connection = &ac1;
        q.SQL.Clear();
        q.SQL.Add(reader::fldbSql(id));
        q.Open();
        if (!q.Eof()) fldb = q.FieldByName(QStringLiteral("fldb")).AsString();
        q.Close();
    }
    const reader::ChapterSource source = reader::offlineChapterSource(id, fldb);
    q3.Connection = connection(*this, source.store);
    q3.SQL.Clear();
    q3.SQL.Add(source.sql);
    q3.Open();
    if (!q3.Eof()) {
        rc->Clear();
        curchapterid = q3.FieldByName(QStringLiteral("id")).AsInteger();
        rc->SetText(q3.FieldByName(QStringLiteral("body")).AsString());
        jialanse();
        if (!jiase.isEmpty()) {
            RearchAndReplace(jiase, jiase);
            if (TreeViewb->Visible()) TreeViewb->setFocus(Qt::OtherFocusReason);
        }
        setChapterCaption(*this, n);
    }
    q3.Close();
    chazmf(id);
}

void TForm2::chanr2(int n, int id) {
    chanrlw(n, id);
}

void TForm2::chanrlw(int n, int id) {
    const int request = supersedeChapterFetch();
    setChapterCaption(*this, n);
    chazmf(id);

    const QString cache = reader::chapterCachePath(id);
    if (showCachedChapter(*this, cache)) {
        curchapterid = id;
        return;
    }

    // The statement runs on mysqlaWorker's thread (after a connect still running there) with
    // its own query and result; the window goes on meanwhile. Only the latest request shows.
    showFetchUnderWay(n);
    mysqlaWorker.open(
        reader::onlineChapterSource(id).sql,
        [this, n, id, request](const BackgroundResult &result) {
            if (request != readerRequest_) return; // the reader was asked for something else
            bool cache = false;
            guarded(OnError::Silent, [&] { cache = showFetchedChapter(n, id, result); });
            if (!cache) {
                endChapterFetch();
                return;
            }
            // Writing the cache file is a turn of its own, so the window answers between
            // showing the text and storing it.
            QTimer::singleShot(0, this, [this, id, request] {
                if (request != readerRequest_) return; // the reader shows something else now
                endChapterFetch();
                cacheShownChapter(id);
            });
        },
        kChapterLane);
}

int TForm2::supersedeChapterFetch() {
    mysqlaWorker.dropWaiting(kChapterLane);
    endChapterFetch();
    return ++readerRequest_;
}

void TForm2::endChapterFetch() {
    fetchCursor_.reset();
    if (fetchStatus) fetchStatus->hide();
}

void TForm2::showFetchUnderWay(int n) {
    const TTreeNode *node = askingTree(*this, n)->Selected();
    fetchStatus->setText(QStringLiteral("正在从服务器载入：") + (node ? node->Text() : QString()));
    fetchStatus->show();
    if (!fetchCursor_) fetchCursor_ = std::make_unique<HourglassCursor>();
}

bool TForm2::showFetchedChapter(int n, int id, const BackgroundResult &result) {
    if (!result.ok) {
        // The user retries by clicking again; nothing is cached.
        QString message = fetchFailureText(*this);
        if (const TTreeNode *node = askingTree(*this, n)->Selected()) message += node->Text();
        rc->SetText(message);
        return false;
    }
    if (result.rows.rows.empty()) return false; // no such chapter: the reader stays
    const QString rowId = result.rows.value(0, QStringLiteral("id"));
    rc->Clear();
    curchapterid = rowId.toInt();
    rc->SetText(result.rows.value(0, QStringLiteral("body")));
    jialanse();
    // The file of chapter `id` receives only the row of chapter `id`.
    return rowId == QString::number(id);
}

void TForm2::cacheShownChapter(int id) {
    // Caching is a bonus: a file that cannot be written costs only the caching.
    const QString cache = reader::chapterCachePath(id);
    guarded(OnError::Silent, [&] {
        QDir().mkpath(QFileInfo(cache).path());
        rc->SaveToFile(cache);
    });
}

// ---- markings ----

void TForm2::jialanse() {
    const MarkupResult result = markupPass(rc->Text());
    if (result.changed) {
        rc->SetText(result.text);
        rc->ColorRanges(result.passages, rc->MarkColor());
    }
    rc->Select(0, 0);
}

void TForm2::RearchAndReplace(const QString &search, const QString &replacement) {
    if (search.isEmpty()) return;
    const HourglassCursor hourglass;
    // Every occurrence, found in the plain text: each search starts after the previous
    // occurrence, as the replacement leaves the text after it unchanged.
    const QString text = rc->Text();
    std::vector<std::pair<int, int>> found;
    for (qsizetype b = text.indexOf(search, 0, Qt::CaseInsensitive); b >= 0;
         b = text.indexOf(search, b + search.size(), Qt::CaseInsensitive))
        found.emplace_back(int(b), int(search.size()));
    if (found.empty()) return;
    QTextCharFormat mark;
    mark.setForeground(kRed);
    mark.setFontPointSize(kMarkSize);
    rc->ReplaceRanges(found, replacement, mark);
    rc->Select(found.front().first, int(replacement.size()));
    rc->ScrollCaret();
    rc->SetFocus();
}
