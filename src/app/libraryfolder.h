// Where the program reads its library: the working directory, unless the command line names
// another folder.
//   --library FOLDER   the library in FOLDER
//   --user-library     the user's library folder, the one the run command builds: the folder
//                      $KELVARO_LIBRARY names, else $XDG_DATA_HOME/Kelvaro/library, else
//                      ~/.local/share/Kelvaro/library (what the desktop entry starts)
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct LibraryEnvironment {
    QString kelvaroLibrary; // $KELVARO_LIBRARY
    QString xdgDataHome;    // $XDG_DATA_HOME
    QString home;           // the home folder
    static LibraryEnvironment current();
};

QString userLibraryFolder(const LibraryEnvironment &env);

// The folder the arguments name (the last option wins); nothing when they name none.
std::optional<QString> libraryFolderArgument(const QStringList &arguments,
                                             const LibraryEnvironment &env);
