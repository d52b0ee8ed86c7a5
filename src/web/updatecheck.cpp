// The background check for a newer version.
#include "app/Unit2.h"
#include "platform/httpget.h"
#include "web/versioncheck.h"
#include "web/weblinks.h"

#include <QTimer>

// Twenty seconds after start, once: the request goes out on a thread of its own.
void TForm2::Timer1Timer() {
    Timer1->stop();
    versionFetch_ =
        std::make_unique<HttpGet>(versioncheck::versionAddress(config.productSite).toStdString(),
                                  versioncheck::kTimeout, versioncheck::kMaxAnswer);
    Timer3->start();
}

// Eight seconds later: the answer, if one came, is looked at once; a newer version is told.
void TForm2::Timer3Timer() {
    Timer3->stop();
    const std::optional<HttpGet::Result> result =
        versionFetch_ ? versionFetch_->result() : std::nullopt;
    latestversion = result ? versioncheck::fetchedText(result->ok, result->body) : QString();
    if (!versioncheck::announcesNewer(latestversion, weblinks::kVersionNumber)) return;
    dialogs.message(MessageKind::Information,
                    QStringLiteral("Kelvaro发现最新版本，请到官方网站升级！"));
    shell.open(QStringLiteral("Open"), config.productSite + QStringLiteral("/"));
}
