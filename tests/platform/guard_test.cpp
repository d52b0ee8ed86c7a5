/*
 * Checks that runGuarded turns any thrown value into a false result instead of letting it escape,
 * and that OnError decides whether a message is shown. Report shows the error's own text, or
 * "Unknown error" for a non-standard throw, while Silent shows nothing. The one exception is a
 * damaged-file DbError, which is shown even under Silent, in the words of the supplied describe
 * function. ScriptedDialogs records each message in order, so its count after each call tells
 * which calls reported. The last test runs a form's menu command through guarded after the table
 * that command reads has been dropped.
 */
#include "platform/guard.h"
#include "support/fixture.h"
#include "support/scripted.h"

#include <QAction>

namespace {

TEST(GuardTest, ReportingShowsOneMessageWithTheErrorsTextAndSilentShowsNothing) {
    ScriptedDialogs dialogs;
    EXPECT_FALSE(
        runGuarded(dialogs, OnError::Report, [] { throw DbError("no such table: wx99"); }));
    // So far only the Report call has run, and its message is the DbError text unchanged.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs.messages[0].text, "no such table: wx99");

    EXPECT_FALSE(runGuarded(dialogs, OnError::Silent, [] { throw std::runtime_error("dropped"); }));
    // A thrown int has no text, so Report falls back to "Unknown error". With the silent drop and
    // the successful call adding nothing, the total at the next check is two.
    EXPECT_FALSE(runGuarded(dialogs, OnError::Report, [] { throw 42; }));
    EXPECT_TRUE(runGuarded(dialogs, OnError::Report, [] {}));
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1].text, "Unknown error");
}

TEST(GuardTest, ADamagedFileIsShownEvenBySilentHandlersInTheGivenWords) {
    ScriptedDialogs dialogs;
    const auto describe = [](std::exception_ptr error) { return "described: " + errorText(error); };
    EXPECT_FALSE(runGuarded(
        dialogs, OnError::Silent,
        [] {
            throw DbError("database disk image is malformed", DbError::Kind::DamagedFile,
                          "/lib/kelva.dbx");
        },
        describe));
    // An ordinary DbError stays silent even when describe is given, so only the damaged-file call
    // adds a message.
    EXPECT_FALSE(runGuarded(
        dialogs, OnError::Silent, [] { throw DbError("no such table: wx99"); }, describe));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, "described: database disk image is malformed");
}

class HandlerGuardTest : public KelvaroTest {};

TEST_F(HandlerGuardTest, AnErrorInAMenuCommandNeverLeavesTheEventLoopHandler) {
    TestLibrary library;
    TForm2 &f = makeForm();
    // The results command reads the catalogue; without its table the command fails and
    // the failure is reported once, from inside the menu's own handler.
    library.exec("wxlb.dbx", "drop table tmpwxlb");
    // guarded must catch the failure of loadtree itself. The one message then reaches the
    // fixture's dialogs and names the missing table.
    EXPECT_NO_THROW(f.guarded(OnError::Report, [&] { f.loadtree(); }));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains("tmpwxlb"));
}

} // namespace
