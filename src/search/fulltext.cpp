// Full-text search: the scan over the chapter bodies, its progress in the result tree, and
// the result tables written from the ids found.
#include "app/Unit2.h"
#include "catalogue/nodedata.h"
#include "dictionary/chinesetext.h"
#include "platform/richedit.h"
#include "platform/treeview.h"
#include "platform/waker.h"
#include "platform/widgets.h"
#include "search/fulltextscan.h"
#include "search/gaojiso.h"
#include "search/searchsql.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <algorithm>

namespace {

// The first progress line says how to cancel (in the few characters the pane shows); the
// status strip says it at length while the scan runs.
const QString kScanning = QStringLiteral("检索中稍等，Esc取消...");
const QString kScanningStatus =
    QStringLiteral("全文检索中，数据多请稍等……按 Esc 键或单击左侧检索进度可取消，原检索结果保留");
const QString kWriting = QStringLiteral("正在生成数据...");
// The searches that would replace the result tables and tree under a running scan.
const char *const kSearchCommands[] = {"X1", "Y1", "Z1", "N31", "N16", "N17", "N18", "N19"};

void letMessagesRun() {
    QCoreApplication::processEvents();
}

void addProgressNode(TTreeView *tree, const QString &text) {
    auto data = std::make_unique<tnodedata>();
    data->id = 0;
    data->caption = text;
    data->cnt = 0;
    data->ff = 1;
    tree->Add(nullptr, text)->SetData(std::move(data));
}

DatabaseFile fileOf(const TUniConnection &connection) {
    return {connection.Database, connection.SpecificOptions.value(QStringLiteral("EncryptionKey"))};
}

} // namespace

// A full-text scan in progress, from the dialog's OK to the result tree: the other searches
// are switched off, Escape or a click on the result tree cancels, and the scan's threads
// report through queued calls to the window's event loop, which runs meanwhile.
class FullTextRun : public QObject {
  public:
    FullTextRun(TForm2 &f, FullTextRequest request)
        : f_(f), scan_(std::move(request), [this] { waker_.wake(); }) {
        for (const char *name : kSearchCommands)
            if (QAction *item = f_.action(QString::fromLatin1(name))) {
                disabled_ << item;
                item->setEnabled(false);
            }
        qApp->installEventFilter(this);
        clicks_ = connect(f_.TreeViewb, &TTreeView::Click, this, [this] { cancel(); });
    }
    ~FullTextRun() override {
        qApp->removeEventFilter(this);
        disconnect(clicks_);
        for (QAction *item : disabled_)
            item->setEnabled(true);
    }

    void cancel() {
        cancelled_ = true;
        scan_.cancel();
        loop_.quit();
    }
    // Scans, showing progress lines as they come; false when cancelled or the program is
    // closing (the scan is then abandoned). A database error ends the scan and is thrown.
    bool run() {
        scan_.start();
        for (;;) {
            for (const QString &line : scan_.takeProgress()) {
                // At most 30 lines stand at once.
                if (f_.TreeViewb->RootCount() > 29) f_.TreeViewb->Clear();
                addProgressNode(f_.TreeViewb, line);
            }
            if (scan_.finished() || cancelled_) break;
            // Returns at the scan's next news, or at once when the program is quitting.
            if (loop_.exec() < 0) {
                quitting_ = true;
                return false;
            }
        }
        if (cancelled_) return false;
        if (const std::exception_ptr error = scan_.error()) std::rethrow_exception(error);
        return true;
    }
    bool quitting() const { return quitting_; }
    std::vector<qint64> matches() { return scan_.takeMatches(); }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
            !QApplication::activeModalWidget()) {
            cancel();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    TForm2 &f_;
    QEventLoop loop_;
    Waker waker_{[this] { loop_.quit(); }}; // the scan's threads wake the loop through it
    QList<QAction *> disabled_;
    QMetaObject::Connection clicks_;
    bool quitting_ = false;
    bool cancelled_ = false;
    FullTextScan scan_; // last: its threads end before the loop and waker they use go
};

void TForm2::cancelFullText() {
    if (fullText_) fullText_->cancel();
}

void TForm2::N31Click() {
    if (searchRunning()) return;
    if (onlineedition) {
        dialogs.message(MessageKind::Warning,
                        QStringLiteral("联网版本地没有数据库，无法进行全文检索！\r\n\r\n"
                                       "离线版可以进行全文检索，请从官网下载离线版。"));
        shell.open(QStringLiteral("Open"), config.productSite + QStringLiteral("/"));
        return;
    }
    QString proposal = rc->SelText();
    if (proposal.isEmpty()) proposal = soci;
    gjso->Edit1->setText(proposal);
    if (gjso->exec() != QDialog::Accepted) return;

    const QString text = trimSpaces(gjso->Edit1->text());
    const QString previousJiase = jiase;
    jiase = text;
    soci = text;
    rc->SetFocus();
    TreeViewb->Clear();
    TreeViewb->SetVisible(true);
    TreeViewa->SetVisible(false);
    addProgressNode(TreeViewb, kScanning);
    TreeViewb->Root(0)->SetHint(kScanningStatus);
    const QString previousStatus = lwtxt->text();
    lwtxt->setText(kScanningStatus);

    FullTextRequest request;
    request.text = text;
    request.scope = gjso->scope();
    request.byVolume = gjso->byVolume();
    request.nofodao = nofodao;
    request.catalogue = fileOf(ac1);
    request.first = fileOf(ac2);
    request.second = fileOf(ac4);
    request.beforePart = fullTextBeforePart;
    FullTextRun run(*this, std::move(request));
    fullText_ = &run;
    const auto done = qScopeGuard([this] { fullText_ = nullptr; });
    letMessagesRun();
    // Until this search's result is written, a failure, a cancel or the window closing leaves
    // the previous search's marking and count, as the result tables keep its rows.
    auto keepPrevious = qScopeGuard([&] {
        jiase = previousJiase;
        lwtxt->setText(previousStatus);
    });
    if (!run.run()) {
        if (!run.quitting() && !closing_) loadtree();
        return;
    }
    const std::vector<qint64> matches = run.matches();

    addProgressNode(TreeViewb, kWriting);
    letMessagesRun();
    if (!writeFullTextResult(matches)) return; // the window closed: the program is ending
    keepPrevious.dismiss();
    // A catalogue command run meanwhile may have cleared the marking: it is this search's.
    jiase = text;
    loadtree();
    TUniQuery count(&ac1);
    count.SQL.Add(QStringLiteral("select count(id) as cnt from tmpzjlist"));
    count.Open();
    siteurl = config.productSite + QStringLiteral("/");
    lwtxt->setText(QStringLiteral("检索结果 ") +
                   count.FieldByName(QStringLiteral("cnt")).AsString() + QStringLiteral(" 卷"));
    count.Close();
}

bool TForm2::writeFullTextResult(const std::vector<qint64> &ids) {
    // The ids through one bound statement; in ascending order each id lands after the last
    // (the table holds the same rows).
    return writeResults([&] {
        DbSession &catalogue = ac1.session();
        catalogue.execute(QStringLiteral("delete from tmpid"));
        std::vector<qint64> ascending = ids;
        std::sort(ascending.begin(), ascending.end());
        catalogue.executeForEach(QStringLiteral("replace INTO tmpid(id) VALUES (?1);"), ascending);
        chaxun(QStringLiteral("replace into tmpzjlist select zjlist.* from zjlist,tmpid where "
                              "tmpid.id=zjlist.id"),
               QStringLiteral("tmpzjlist"));
        chaxun(searchsql::kBooksOfFoundChapters, QStringLiteral("tmpwxlb"));
    });
}

void TForm2::N78Click() {
    const bool on = !ticked(QStringLiteral("N78"));
    tick(action(QStringLiteral("N78")), on);
    nofodao = on;
    writeini(QStringLiteral("不查佛道"), on ? QStringLiteral("1") : QStringLiteral("0"));
    dialogs.message(MessageKind::Information,
                    QStringLiteral("勾上【不检索佛道部分】菜单，表示检索时不再查找佛道数据库。"
                                   "\r\n\r\n默认有勾不检索；去掉勾，表示检索佛道数据库。"));
}

void TForm2::N19Click() {
    N31Click();
}
