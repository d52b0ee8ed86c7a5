// Title, author and chapter-title searches.
#include "app/Unit2.h"
#include "dictionary/chinesetext.h"
#include "platform/richedit.h"
#include "search/searchsql.h"
#include "tools/chineseconversion.h"
#include "web/urlencoding.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScopeGuard>
#include <optional>

namespace {

const QString kNotChinese = QStringLiteral("请输入汉字再检索？");

// The common start: the input box with the selection (or the last search) as its proposal.
// Nothing when the user cancels or enters nothing; a warning and nothing when the text holds
// no Chinese character.
std::optional<QString> askSearchText(TForm2 &f, const QString &caption, const QString &prompt) {
    QString proposal = f.rc->SelText();
    if (proposal.isEmpty()) proposal = f.soci;
    const std::optional<QString> typed = f.dialogs.input(caption, prompt, proposal);
    if (!typed || typed->isEmpty()) return std::nullopt;
    if (!isChineseText(*typed)) {
        f.dialogs.message(MessageKind::Warning, kNotChinese);
        return std::nullopt;
    }
    return typed;
}

// The online edition sends author and chapter-title searches to the website's search page.
void openSearchPage(TForm2 &f, const QString &text, const QString &kind) {
    f.shell.open(QStringLiteral("Open"), f.config.productSite + QStringLiteral("/so.php?key=") +
                                             encodeSearchText(text) + QStringLiteral("&t=") + kind +
                                             QStringLiteral("&"));
}

// A search's two result tables, refilled in one write: the tree never shows one table of a
// search with the other of the last. False when the window was closed meanwhile.
bool refillResults(TForm2 &f, const QString &sql, const QString &table, const QString &followSql,
                   const QString &followTable) {
    return f.writeResults([&] {
        f.chaxun(sql, table);
        f.chaxun(followSql, followTable);
    });
}

} // namespace

bool TForm2::writeResults(const std::function<void()> &write) {
    // One transaction: each page is written and synced once, and a failure rolls back and
    // leaves the previous result whole. A large result takes the best part of a second, so
    // the window's own events (painting, closing) are let through every ~15 ms; input is held
    // back until the commit, so nothing else runs on the catalogue or its shared query
    // meanwhile. Closing the window stops the write and rolls it back.
    DbSession &catalogue = ac1.session();
    QElapsedTimer sincePump;
    sincePump.start();
    catalogue.setProgressHandler([this, &sincePump] {
        if (sincePump.elapsed() >= 15) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sincePump.restart();
        }
        return closing_;
    });
    const auto noHandler = qScopeGuard([&catalogue] { catalogue.setProgressHandler({}); });
    try {
        inTransaction(catalogue, [&] {
            write();
            // chaxun swallows the interruption: the half-written tables must not be committed.
            if (closing_) throw DbError(QStringLiteral("interrupted"));
        });
    } catch (const DbError &) {
        if (closing_) return false;
        throw;
    }
    return !closing_;
}

void TForm2::chaxun(const QString &sql, const QString &table) {
    // A failing statement leaves its table as far as it got (emptied at least); the caller
    // is not told, and the result tree then shows what the tables hold.
    guarded(OnError::Silent, [&] {
        q.Connection = &ac1;
        q.SQL.Clear();
        q.SQL.Add(QStringLiteral("delete from ") + table);
        q.ExecSQL();
        q.SQL.Clear();
        q.SQL.Add(sql);
        q.ExecSQL();
    });
    q.Close();
}

void TForm2::X1Click() {
    if (searchRunning()) return;
    const std::optional<QString> text =
        askSearchText(*this, QStringLiteral("输入要查询作品名称"), QStringLiteral("作品:"));
    if (!text) return;
    rc->SetFocus();
    const QString traditional = zhuanfan(*text);
    jiase.clear();
    soci = *text;
    if (!refillResults(*this, searchsql::titleSearch(trimSpaces(*text), traditional, nofodao),
                       QStringLiteral("tmpwxlb"), searchsql::kChaptersOfFoundBooks,
                       QStringLiteral("tmpzjlist")))
        return; // the window closed: the program is ending
    loadtree();
}

void TForm2::Y1Click() {
    if (searchRunning()) return;
    const std::optional<QString> text =
        askSearchText(*this, QStringLiteral("输入要查询编纂者姓名"), QStringLiteral("编纂者:"));
    if (!text) return;
    soci = *text;
    if (onlineedition) {
        openSearchPage(*this, *text, QStringLiteral("2"));
        return;
    }
    rc->SetFocus();
    jiase.clear();
    if (!refillResults(*this, searchsql::authorSearch(*text, nofodao), QStringLiteral("tmpwxlb"),
                       searchsql::kChaptersOfFoundBooks, QStringLiteral("tmpzjlist")))
        return;
    loadtree();
}

void TForm2::Z1Click() {
    if (searchRunning()) return;
    const std::optional<QString> text =
        askSearchText(*this, QStringLiteral("输入要查询卷章节标题"), QStringLiteral("卷章节:"));
    if (!text) return;
    soci = *text;
    if (onlineedition) {
        openSearchPage(*this, *text, QStringLiteral("3"));
        return;
    }
    rc->SetFocus();
    jiase.clear();
    if (!refillResults(*this, searchsql::chapterTitleSearch(*text, nofodao),
                       QStringLiteral("tmpzjlist"), searchsql::kBooksOfFoundChapters,
                       QStringLiteral("tmpwxlb")))
        return;
    loadtree();
}

void TForm2::N16Click() {
    X1Click();
}
void TForm2::N17Click() {
    Y1Click();
}
void TForm2::N18Click() {
    Z1Click();
}
