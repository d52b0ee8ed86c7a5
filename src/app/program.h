// Creating the windows of the program, in their fixed order, for the program entry and tests.
#pragma once

#include "app/Unit2.h"
#include "app/Unit3.h"
#include "search/gaojiso.h"
#include "tools/fanjian.h"
#include "tools/ftts.h"

#include <QStringList>
#include <memory>

class QApplication;
class QIcon;

// The splash and tool windows are children of the main window (so the splash centres on it
// and the tool windows stay in front of it) and go when it goes, after its exit work.
struct KelvaroWindows {
    std::unique_ptr<TForm2> Form2;
    TForm3 *Form3 = nullptr;
    Tffjzh *ffjzh = nullptr;
    Ttts *tts = nullptr;
    Tgjso *gjso = nullptr;
};

// The program's icon: the installed one of the icon theme, else the one built in.
QIcon programIcon();
// Skin, title, fonts and translations of the application: the first steps of the program
// entry.
void prepareApplication(QApplication &app);
// Qt's own Chinese translations of its standard dialogs and buttons.
void installChineseTranslations(QApplication &app);
// The library files of the edition that `folder` lacks; empty when the library is there.
QStringList missingLibraryFiles(const QString &folder, bool onlineedition);
// The start-up message for a folder without a library: what is missing and where Kelvaro looked.
QString noLibraryMessage(const QString &folder, const QStringList &missing);
// TForm2 (which runs FormCreate), then TForm3, Tffjzh, Ttts and Tgjso, all hidden.
KelvaroWindows createWindows(const FormOptions &options);
// Shows the main window and runs the event loop until the program ends, then closes the
// windows, whose exit work (FormDestroy) runs also when the program was ended by a signal
// (SIGTERM at logout or shutdown, SIGHUP, SIGINT). Returns the exit code.
int runWindows(KelvaroWindows &windows);
// The whole program entry of one edition; returns the exit code.
int runKelvaro(int argc, char **argv, bool onlineedition);
