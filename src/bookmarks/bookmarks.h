// What the bookmark handlers (bookmarks.cpp, lastread.cpp) share.
#pragma once

#include <QString>

class TForm2;

// Runs a statement that returns no rows on the shared query with the catalogue connection.
void execOnCatalogue(TForm2 &form, const QString &sql);
