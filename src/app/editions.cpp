// The background connect of the online edition: mysqla connects on mysqlaWorker's thread; its
// outcome, "OK" or "Not", comes back to the user-interface thread, which alone writes the
// splash's state text `st`. The splash's timer reads that text every 400 ms.
#include "app/Unit2.h"
#include "app/Unit3.h"

#include <QLabel>

void TForm2::MySQLConnect() {
    if (serverConnectRunning()) return; // the running connect reports for both
    if (Form3) Form3->st->setText(QString());
    mysqlaWorker.connect([this](const BackgroundResult &result) {
        // The failure's own message is not shown.
        if (Form3) Form3->st->setText(result.ok ? QStringLiteral("OK") : QStringLiteral("Not"));
    });
}
