// Skins: "Cyan Night" is built in, the others are read from style/<name>.vsf on first use
// (the format: docs/skins.md).
#pragma once

#include <QString>
#include <QStringList>

inline const QString kBuiltInSkin = QStringLiteral("Cyan Night");

// The skin names of the menu, in order.
QStringList skinNames();
// File of a skin: "style/" + the name without blanks + ".vsf", against the working directory.
QString skinFilePath(const QString &name);
// Makes the built-in skin known to the style manager and switches to it.
void useBuiltInSkin();
