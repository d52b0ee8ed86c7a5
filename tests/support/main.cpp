// One test program for the whole suite: a QApplication on the offscreen platform.
#include "app/program.h"
#include "support/child.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // No test reads aloud through the desktop's sound server: a server that does not exist
    // gives the headless path; the playback tests start a private one of their own.
    qputenv("PULSE_SERVER", "unix:/nonexistent/kelvaro-tests-have-no-sound-server");
    QApplication app(argc, argv);
    prepareApplication(app);
    if (const std::optional<int> code = runRequestedChild()) return *code;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
