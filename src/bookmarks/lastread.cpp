// The chapter read last: stored when the program ends, reopened by "末次浏览".
#include "app/Unit2.h"
#include "app/settings.h"
#include "bookmarks/bookmarkrules.h"
#include "bookmarks/bookmarks.h"
#include "platform/richedit.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <memory>

using namespace bookmarks;

namespace {
const QString kLastReadKey = QStringLiteral("最后浏览");
const QString kLastSearchKey = QStringLiteral("最后检索");
} // namespace

void TForm2::lastseeClick() {
    guarded(OnError::Silent, [this] {
        const QString stored = ini().ReadString(kSettingsSection, kLastReadKey, QString());
        const QString name = lastReadItemName(stored);
        QMenu *group = menu(QStringLiteral("N89"));
        // An invisible item of the bookmark menu, performed like a bookmark and gone after.
        const auto item = std::make_unique<QAction>(name, group);
        item->setObjectName(name);
        item->setVisible(false);
        connect(item.get(), &QAction::triggered, this, [this, raw = item.get()] { gotomark(raw); });
        group->addAction(item.get());
        item->trigger();
    });
}

void TForm2::savelastread() {
    if (curchapterid > 0) {
        // Emptied and filled in one transaction, so a program ended in between never leaves
        // the settings key naming a row that is gone.
        execOnCatalogue(*this, QStringLiteral("savepoint lastread;"));
        try {
            execOnCatalogue(*this, markClearStatement(kLastReadTable));
            execOnCatalogue(*this, markCopyStatement(kLastReadTable, curchapterid, rc->SelStart(),
                                                     markTime(clock())));
            execOnCatalogue(*this, QStringLiteral("release lastread;"));
        } catch (...) {
            guarded(OnError::Silent, [this] {
                execOnCatalogue(*this, QStringLiteral("rollback to lastread; release lastread;"));
            });
            throw;
        }
        writeini(kLastReadKey, QString::number(curchapterid));
    }
    if (!soci.isEmpty()) writeini(kLastSearchKey, soci);
}

void TForm2::watchSessionEnd() {
    // Logging out or shutting down, the desktop asks running programs to save first and may
    // end them without a normal exit afterwards.
    if (!qGuiApp) return;
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            [this] { guarded(OnError::Silent, [this] { savelastread(); }); });
}
