// Font fallbacks, so Chinese (CJK Extension B included) never shows as boxes and the font
// names the program was designed with map to installed fonts.
#pragma once

#include <QFont>
#include <QString>

void installFontFallbacks();
// The installed family that stands in for a family name the settings may hold, spelt as the
// font database spells it.
QString resolveFontFamily(const QString &family);
// The font with the name its family gives to its weight and slant ("Bold", "Regular"). The
// font dialog finds a font's style by that name; without one it makes the name up from the
// weight, in the language Qt speaks ("粗体"), finds nothing and takes the family's first style.
QFont withStyleName(QFont font);
