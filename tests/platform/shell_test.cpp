/*
 * Checks that QtShell opens a target only for the verbs "Open", "open" and the empty verb, and
 * throws std::invalid_argument for any other verb without opening anything. It also checks that
 * the tests' RecordingShell accepts and refuses the same calls. A URL handler for a private scheme
 * routes QDesktopServices into UrlCatcher, so nothing real is opened.
 */
#include "platform/dialogs.h"
#include "support/scripted.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Receives what the desktop would have opened, so the test opens nothing for real.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public slots:
    // setUrlHandler names this method by string, so it must stay a slot.
    void take(const QUrl &url) { urls << url; }
};

TEST(ShellTest, OpensWithTheOpenOrDefaultVerbAndRefusesOtherVerbs) {
    UrlCatcher catcher;
    // The handler has to be removed again before catcher is destroyed.
    QDesktopServices::setUrlHandler("kelvaro-test", &catcher, "take");
    const struct {
        const char *verb;
        bool opens;
    } cases[] = {{"Open", true},   {"open", true},  {"", true},
                 {"print", false}, {"edit", false}, {"openas", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.verb);
        catcher.urls.clear();
        QtShell shell;
        RecordingShell recording;
        const QString target = "kelvaro-test://site/page";
        if (c.opens) {
            shell.open(c.verb, target);
            ASSERT_EQ(catcher.urls.size(), 1);
            EXPECT_EQ(catcher.urls[0], QUrl(target));
            recording.open(c.verb, target);
            EXPECT_EQ(recording.opened.size(), 1);
        } else {
            EXPECT_THROW(shell.open(c.verb, target), std::invalid_argument);
            EXPECT_TRUE(catcher.urls.isEmpty());
            // The tests' shell refuses the same calls.
            EXPECT_THROW(recording.open(c.verb, target), std::invalid_argument);
        }
    }
    QDesktopServices::unsetUrlHandler("kelvaro-test");
}

} // namespace

#include "shell_test.moc"
