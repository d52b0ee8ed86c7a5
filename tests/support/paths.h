// Paths in the project's folder and in the build folder under test. Only paths.cpp is
// compiled with the two folders' names, so that every other test source compiles alike in any
// clone and build folder, and a fresh clone takes them from the compiler cache.
#pragma once

#include <QString>

// `relative` in the project's folder ("style", "data/").
QString sourcePath(const QString &relative);
// `relative` in the build folder ("kelvaro", "test-cache/jet").
QString buildPath(const QString &relative);
