// What the reader is told of a failure. A damaged library file is named, with the way to mend
// it; any other error shows its own text.
#pragma once

#include <QString>
#include <exception>

// The message for the library file `file` (absolute path) that the engine cannot read, in
// the engine's words `engineText`.
QString damagedLibraryFileText(const QString &file, const QString &engineText);

// The text of `error` as shown in the program's error report.
QString libraryErrorText(std::exception_ptr error);
