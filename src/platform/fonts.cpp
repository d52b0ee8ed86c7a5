#include "platform/fonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace {
const QStringList kSansCjk = {"Noto Sans CJK SC", "Noto Sans CJK TC", "HanaMinA", "HanaMinB"};
const QStringList kSerifCjk = {"Noto Serif CJK SC", "Noto Serif CJK TC", "HanaMinA", "HanaMinB"};
} // namespace

void installFontFallbacks() {
    // Names of the fonts the windows were designed with, mapped to installed families.
    QFont::insertSubstitutions("Microsoft JhengHei", QStringList{"Noto Sans CJK TC"} + kSansCjk);
    QFont::insertSubstitutions("微软正黑体", QStringList{"Noto Sans CJK TC"} + kSansCjk);
    QFont::insertSubstitutions("新宋体", kSerifCjk);
    QFont::insertSubstitutions("宋体", kSerifCjk);
    QFont::insertSubstitutions("Tahoma", QStringList{"DejaVu Sans"} + kSansCjk);
    QFont font = QApplication::font();
    font.setFamilies(QStringList{"DejaVu Sans"} + kSansCjk);
    QApplication::setFont(font);
}

namespace {
// The family as the font database spells it. Qt matches family names without regard to case
// (and keeps its substitution table in lower case), but the font dialog compares them exactly:
// a name in any other spelling makes it fall back to its first family and style.
QString installedFamily(const QString &name) {
    for (const QString &family : QFontDatabase::families())
        if (family.compare(name, Qt::CaseInsensitive) == 0) return family;
    return QString();
}
} // namespace

QString resolveFontFamily(const QString &family) {
    QStringList candidates{family};
    candidates += QFont::substitutes(family);
    candidates += kSansCjk;
    for (const QString &candidate : candidates)
        if (const QString installed = installedFamily(candidate); !installed.isEmpty())
            return installed;
    return family;
}

QFont withStyleName(QFont font) {
    const QString family = font.families().value(0, font.family());
    const QStringList styles = QFontDatabase::styles(family);
    // The style the font is drawn in, when its family has it by that name...
    if (const QString drawn = QFontInfo(font).styleName(); styles.contains(drawn)) {
        font.setStyleName(drawn);
        return font;
    }
    // ...else the first of the family's styles of the same weight and slant.
    const int points = font.pointSize() > 0 ? font.pointSize() : 12;
    for (const QString &style : styles) {
        const QFont candidate = QFontDatabase::font(family, style, points);
        if (candidate.weight() == font.weight() && candidate.italic() == font.italic()) {
            font.setStyleName(style);
            break;
        }
    }
    return font;
}
